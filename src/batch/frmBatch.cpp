/*
 * Builds the "Create New Batch." window, where a batch name is picked or typed and the current
 * company's payees are added to or removed from that batch. Loading fills the company combo with
 * the company's own payee names and the batch combo with its stored batch names, then lists the
 * chosen batch's members. Each add or remove goes through BatchStore against the main database and
 * then relists the members through cmbBatch_Click. Failures are worded by three hidden labels, and
 * m_unsure carries the pressed button's caption into every change.
 */
#include "batch/frmBatch.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

#include "kit/Forms.h"
#include "kit/WindowSetup.h"
#include "batch/BatchRun.h"
#include "batch/BatchStore.h"
#include "data/ColumnFit.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "masters/Payees.h"
#include "kit/WindowKit.h"
#include "ui/Autocomplete.h"
#include "ui/Dialogs.h"
#include "kit/ChequeFace.h"

using WindowKit::place;

// Widgets are laid out by place in the same units that px converts. The constructor ends by
// centring on the primary screen and running Form_Load, so both lists are filled before the window
// is first shown.
frmBatch::frmBatch(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBatch"));
    setWindowTitle(QStringLiteral("Create New Batch."));
    setWindowFlags(WindowSetup::fixedDialogFlags());
    setFixedSize(WindowKit::px(7680), WindowKit::px(5925));
    setFont(WindowKit::tahoma(8.25));
    WindowKit::whiteBackground(this);

    auto* l1 = new QLabel(QStringLiteral("Batch Name"), this);
    l1->setObjectName(QStringLiteral("Label1"));
    l1->setFont(WindowKit::tahoma(8.25, true));
    place(l1, 240, 240, 1500, 255);
    cmbBatch = new QComboBox(this);
    cmbBatch->setObjectName(QStringLiteral("cmbBatch"));
    // NoInsert keeps a typed batch name out of the list; the add and the member lookup read it
    // through currentText.
    cmbBatch->setEditable(true);
    cmbBatch->setInsertPolicy(QComboBox::NoInsert);
    place(cmbBatch, 1800, 210, 3600, 315);
    auto* l2 = new QLabel(QStringLiteral("Company Name"), this);
    l2->setObjectName(QStringLiteral("Label2"));
    place(l2, 240, 720, 1500, 255);
    cmbComp = new QComboBox(this);
    cmbComp->setObjectName(QStringLiteral("cmbComp"));
    cmbComp->setEditable(true);
    cmbComp->setInsertPolicy(QComboBox::NoInsert);
    Autocomplete::attach(cmbComp);
    place(cmbComp, 1800, 690, 3600, 315);
    lstComp = new QListWidget(this);
    lstComp->setObjectName(QStringLiteral("lstComp"));
    lstComp->setSortingEnabled(true);
    place(lstComp, 1800, 1170, 3600, 3675);
    Command1 = WindowKit::button(this, QStringLiteral("Command1"), QStringLiteral("&Add"), 5640, 660, 1560, 375);
    Command2 = WindowKit::button(this, QStringLiteral("Command2"), QStringLiteral("&Delete"), 5640, 1170, 1560, 375);
    // A member goes without a question: no key typed while the window
    // blocks the program takes another; Alt+D still reaches it.
    WindowKit::keyProof(Command2);
    Command3 = WindowKit::button(this, QStringLiteral("Command3"), QStringLiteral("Command3"), 5280, 4440, 100, 300);
    Command3->hide();
    Picture1 = WindowKit::bottomBar(this, 7680, 660, 5925);
    Command4 = WindowKit::button(Picture1, QStringLiteral("Command4"), QStringLiteral("&Close"), 5640, 150, 1560, 375);

    // The hidden labels only hold message texts; their %1 and %2 are filled with arg when a
    // message is shown.
    lblDuplicate = WindowKit::hiddenLabel(this, QStringLiteral("lblDuplicate"),
                                          QStringLiteral("%1 is already a member of the batch %2."));
    lblFailed = WindowKit::hiddenLabel(this, QStringLiteral("lblFailed"),
                                       QStringLiteral("The batches could not be read or changed: %1"));
    lblLocked = WindowKit::hiddenLabel(this, QStringLiteral("lblLocked"),
                                       QStringLiteral("Another program is using the database; press %1 again in a "
                                                      "moment."));

    connect(Command1, &QPushButton::clicked, this, &frmBatch::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmBatch::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, [this] { WindowKit::unloadSelf(this); });
    connect(Command4, &QPushButton::clicked, this, [this] { WindowKit::unloadSelf(this); });
    // activated fires only on a user's pick, not on clear or addItems, which is why Form_Load
    // calls cmbBatch_Click itself.
    connect(cmbBatch, &QComboBox::activated, this, &frmBatch::cmbBatch_Click);

    // Without a primary screen the window keeps the position it was created at.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    Form_Load();
}

// Forms::get hands back the single instance. It is reparented to the open cheque window only when
// it is not already that window's child, and the current flags are passed so that it stays a
// dialog. Modality is set before bringForward shows it.
void frmBatch::openWindow()
{
    frmBatch* w = Forms::get<frmBatch>();
    if (QWidget* face = ChequeFace::window(); face && w->parentWidget() != face)
        w->setParent(face, w->windowFlags());
    w->setWindowModality(Qt::ApplicationModal);
    WindowKit::bringForward(w);
}

// connectDb runs before the reads. After AddBatch the batch text is empty, so the final
// cmbBatch_Click only clears the member list.
void frmBatch::Form_Load()
{
    prepareWindow(this);
    MainMod::connectDb();
    addcomp();
    AddBatch();
    cmbBatch_Click();
}

void frmBatch::addcomp()
{
    cmbComp->clear();
    cmbComp->addItems(Payees::ownNames(Db::main(), gCompKey, false));
    // The empty edit text leaves no payee preselected after the refill.
    cmbComp->setEditText(QString());
}

void frmBatch::AddBatch()
{
    cmbBatch->clear();
    QString error;
    cmbBatch->addItems(BatchStore::names(Db::main(), gCompKey, &error));
    cmbBatch->setEditText(QString());
    // The error text is filled only when the read failed; whatever names were returned stay listed
    // beneath the warning.
    if (!error.isEmpty())
        MsgBox(lblFailed->text().arg(error), QMessageBox::Ok, QMessageBox::Warning);
}

// The list is cleared first, so an empty batch name leaves no stale members and makes no query.
void frmBatch::cmbBatch_Click()
{
    lstComp->clear();
    if (cmbBatch->currentText().isEmpty())
        return;
    QString error;
    lstComp->addItems(BatchStore::members(Db::main(), gCompKey, cmbBatch->currentText(), &error));
    if (!error.isEmpty())
        MsgBox(lblFailed->text().arg(error), QMessageBox::Ok, QMessageBox::Warning);
}

// When m_unsure has spoken, its own sentence is shown unchanged. Otherwise the database's reason,
// reworded by lockNamed to name the pressed button, is wrapped in lblFailed.
QString frmBatch::failedText(const QString& error, const QPushButton* pressed) const
{
    // A change cut off says in its own sentence what may have been stored.
    return m_unsure.spoke() ? error : lblFailed->text().arg(lockNamed(error, lblLocked->text(), pressed->text()));
}

void frmBatch::Command1_Click()
{
    // A name too long for its column is named as this window captions it.
    const Schema::FieldNames named(WindowKit::captions(this, {{"batchname", "Label1"}, {"partyname", "Label2"}}));
    QString error;
    // The caption is set before the call, so that a change whose outcome cannot be told is
    // reported under this button.
    m_unsure.button = Command1->text();
    switch (BatchStore::add(Db::main(), gCompKey, cmbBatch->currentText(), cmbComp->currentText(), &error,
                            &m_unsure)) {
    case BatchStore::Added::Empty:
        return;
    case BatchStore::Added::Duplicate:
        // The batch is named in upper case in the message, whatever case was typed.
        MsgBox(lblDuplicate->text().arg(cmbComp->currentText(), cmbBatch->currentText().toUpper()));
        return;
    case BatchStore::Added::Failed:
        MsgBox(failedText(error, Command1), QMessageBox::Ok, QMessageBox::Warning);
        return;
    case BatchStore::Added::Added:
        // Only a real addition relists the members; Empty returns without a word.
        cmbBatch_Click();
        return;
    }
}

// With no selected member nothing is removed, but the list is still reread. After a failure the
// relisting shows what the database actually holds.
void frmBatch::Command2_Click()
{
    const QListWidgetItem* item = lstComp->currentItem();
    QString error;
    m_unsure.button = Command2->text();
    if (item && !BatchStore::remove(Db::main(), gCompKey, cmbBatch->currentText(), item->text(), &error,
                                       &m_unsure))
        MsgBox(failedText(error, Command2), QMessageBox::Ok, QMessageBox::Warning);
    cmbBatch_Click();
}

void frmBatch::keyPressEvent(QKeyEvent* e)
{
    // The cancel key closes the window the same way the Close button does.
    if (WindowKit::isCancelKey(e)) {
        WindowKit::unloadSelf(this);
        return;
    }
    QDialog::keyPressEvent(e);
}
