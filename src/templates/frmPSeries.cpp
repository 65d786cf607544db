/*
 * Dialog that copies a library template into one of the current company's accounts. Form_Load
 * connects the main database and fills the series and account lists. Picking a series fills its
 * templates and description, picking a template shows its sample picture, and picking an account
 * records its key in bankAuto. Continue checks both choices, calls TemplateLibrary::copyToAccount
 * and shows one message per result; after a copy the cheque face reloads that account. Close and
 * Esc also refresh the account menu.
 */
#include "templates/frmPSeries.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryFile>

#include "kit/FaceLink.h"
#include "kit/Forms.h"
#include "kit/WindowSetup.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "masters/ChequePicture.h"
#include "kit/DialogTwips.h"
#include "kit/WindowKit.h"
#include "templates/ListFill.h"
#include "templates/TemplateLibrary.h"
#include "ui/Dialogs.h"

using WindowKit::tahoma;

frmPSeries::frmPSeries(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPSeries"));
    setWindowTitle(QStringLiteral("Cheque Auto Format "));
    setWindowFlags(WindowSetup::fixedDialogFlags());
    setFixedSize(DialogTwips::size(7050, 6180));
    setFont(tahoma(8.25));

    // Both helpers give the bold Tahoma used by the captions and lists. The lists are left
    // non-editable, so currentText is either empty or one of their items.
    auto boldLabel = [this](const char* name, const QString& caption, int left, int top, int width) {
        QLabel* l = DialogTwips::label(this, name, caption, left, top, width, 255);
        l->setFont(tahoma(8.25, true));
        return l;
    };
    auto list = [this](const char* name, int left, int top, int width) {
        auto* c = DialogTwips::make<QComboBox>(this, name, left, top, width, 315);
        c->setFont(tahoma(8.25, true));
        return c;
    };
    Label1 = boldLabel("Label1", QStringLiteral("Select your Printer Series"), 240, 360, 2895);
    lstP = list("lstP", 2520, 360, 4215);
    lblDesc = DialogTwips::label(this, "lblDesc", QString(), 240, 840, 6495, 1095);
    lblDesc->setFrameShape(QFrame::Box);
    lblDesc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblDesc->setWordWrap(true);
    lblDesc->setTextFormat(Qt::PlainText);
    Label2 = boldLabel("Label2", QStringLiteral("Select your Bank"), 240, 2160, 2895);
    cmbBank = list("cmbBank", 2520, 2160, 2415);
    Label3 = boldLabel("Label3", QStringLiteral("Select Cheque Template"), 240, 2640, 2055);
    cmbChk = list("cmbChk", 2520, 2640, 4215);
    Frame1 = DialogTwips::make<QGroupBox>(this, "Frame1", 240, 3120, 6495, 2295, QStringLiteral("Cheque Image"));
    imgChk = DialogTwips::make<QLabel>(Frame1, "imgChk", 120, 240, 6255, 1935);
    imgChk->setFrameShape(QFrame::Box);
    imgChk->setScaledContents(true);

    Picture1 = WindowKit::bottomBar(this, 7050, 615, 6180);
    Image1 = DialogTwips::label(Picture1, "Image1", QString(), 0, 0, 11040, 105);
    Command1 = WindowKit::button(Picture1, QStringLiteral("Command1"), QStringLiteral("&Continue"), 3360, 160, 1695, 375);
    Command2 = WindowKit::button(Picture1, QStringLiteral("Command2"), QStringLiteral("&Close"), 5160, 160, 1695, 375);
    for (QPushButton* b : {Command1, Command2})
        b->setFont(tahoma(6.75, true));

    auto hidden = [this](const char* name, const QString& text) {
        return WindowKit::hiddenLabel(this, QString::fromLatin1(name), text);
    };
    lblSelect = hidden("lblSelect", QStringLiteral("Select Bank name and a cheque matching format"));
    lblDone = hidden("lblDone", QStringLiteral("Updated Successfully"));
    lblNoTemplate = hidden("lblNoTemplate", QStringLiteral("The chosen cheque format cannot be read: nothing was changed."));
    lblFailed = hidden("lblFailed", QStringLiteral("Nothing was changed; the database refused it: %1"));
    lblOutOfLimits = hidden("lblOutOfLimits",
                            QStringLiteral("The design %1 cannot be copied: %2 lies outside what design mode allows."));

    // activated fires only on a user's choice, not on the setCurrentIndex(-1) after each fill, so
    // these slots run only after a real pick.
    connect(lstP, &QComboBox::activated, this, &frmPSeries::lstP_Click);
    connect(cmbBank, &QComboBox::activated, this, &frmPSeries::cmbBank_Click);
    connect(cmbChk, &QComboBox::activated, this, &frmPSeries::cmbChk_Click);
    connect(Command1, &QPushButton::clicked, this, &frmPSeries::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmPSeries::Command2_Click);
    Form_Load();
}

void frmPSeries::openWindow() { WindowKit::bringForward(Forms::get<frmPSeries>()); }

void frmPSeries::Form_Load()
{
    prepareWindow(this);
    // The database is connected before the lists are filled from it. Templates stay empty until a
    // series is picked.
    MainMod::connectDb();
    addList();
    addAcc();
}

void frmPSeries::say(const QString& text) { MsgBox(text, QMessageBox::Ok, QMessageBox::NoIcon, QString(), this); }

void frmPSeries::addList()
{
    // A list that cannot be filled stays empty.
    QStringList names;
    TemplateLibrary::seriesNames(Db::main(), &names);
    ListFill::fill(lstP, names);
}

void frmPSeries::addAcc()
{
    cmbBank->clear();
    // Accounts are limited to gCompKey. Each item stores AccAutokey as its data, which
    // cmbBank_Click copies to bankAuto.
    const auto s = Db::Snapshot::open(
        Db::main(), QStringLiteral("SELECT AccAutokey, AccBank FROM tblAccount WHERE compAutokey = ? ORDER BY AccAutokey"),
        {gCompKey});
    for (int r = 0; r < s.count(); ++r)
        cmbBank->addItem(s.at(r, 1).toString(), s.at(r, 0).toInt());
    cmbBank->setCurrentIndex(-1);
}

void frmPSeries::addFormat()
{
    // Refilling clears the template choice, so Continue asks for one again after the series
    // changes.
    cmbChk->clear();
    QList<TemplateLibrary::Entry> list;
    TemplateLibrary::templatesOf(Db::main(), lstP->currentText(), &list);
    for (const auto& e : list)
        cmbChk->addItem(e.name, e.key);
    cmbChk->setCurrentIndex(-1);
}

void frmPSeries::lstP_Click()
{
    addFormat();
    lblDesc->setText(TemplateLibrary::seriesDescription(Db::main(), lstP->currentText()));
}

// bankAuto changes only here, and it is the account key copyToAccount writes to.
void frmPSeries::cmbBank_Click() { bankAuto = cmbBank->currentData().toInt(); }

void frmPSeries::cmbChk_Click() { showPicture(cmbChk->currentText()); }

void frmPSeries::showPicture(const QString& name)
{
    // Cleared first, so an unusable name, a picture over ChequePicture::kMaxPictureBytes or a
    // failed read leaves the frame empty.
    imgChk->clear();
    const QString path = TemplateLibrary::picturePath(gDbDir, name);
    // QFileInfo reports size 0 for a missing file, so a missing picture passes this check and
    // fails at the download instead.
    if (path.isEmpty() || QFileInfo(path).size() > ChequePicture::kMaxPictureBytes)
        return;
    // Fetched into a file of our own, removed again at once.
    QTemporaryFile local(QDir::tempPath() + QStringLiteral("/quillet-chk-XXXXXX.jpg"));
    if (!local.open())
        return;
    // Only the reserved name is used: the file is closed so that downloadFile writes to that name
    // itself.
    local.close();
    QByteArray bytes;
    QImage image;
    if (MainMod::downloadFile(path, local.fileName()) && ChequePicture::readFile(local.fileName(), &bytes) &&
        image.loadFromData(bytes))
        imgChk->setPixmap(QPixmap::fromImage(image));
}

void frmPSeries::Command1_Click()
{
    // Both indexes must be set and both texts non-empty; otherwise the selection hint is shown.
    if (cmbBank->currentIndex() < 0 || cmbChk->currentIndex() < 0 || cmbBank->currentText().isEmpty() ||
        cmbChk->currentText().isEmpty()) {
        say(lblSelect->text());
        return;
    }
    doFormat();
}

void frmPSeries::doFormat()
{
    QString why;
    // The template key comes from the chosen item's data, and the account key from bankAuto as set
    // by cmbBank_Click.
    switch (TemplateLibrary::copyToAccount(Db::main(), cmbChk->currentData().toInt(), bankAuto, &why)) {
    case TemplateLibrary::CopyResult::Copied:
        say(lblDone->text());
        // The face showing this account takes the copied design and its
        // print settings at once.
        FaceLink::reloadAccountOf(bankAuto);
        break;
    case TemplateLibrary::CopyResult::NoTemplate:
        say(lblNoTemplate->text());
        break;
    case TemplateLibrary::CopyResult::OutOfLimits:
        // The template's name fills %1 and the refused value from why fills %2.
        say(lblOutOfLimits->text().arg(cmbChk->currentText(), why));
        break;
    case TemplateLibrary::CopyResult::Failed:
        say(lblFailed->text().arg(why));
        break;
    }
}

void frmPSeries::Command2_Click()
{
    WindowKit::unloadSelf(this);
    // Runs after unloadSelf. The close box goes through closeEvent instead and skips this refresh.
    FaceLink::refreshAccountMenu();
}

// Esc goes through Close, so it also refreshes the account menu.
void frmPSeries::reject() { Command2_Click(); }

void frmPSeries::closeEvent(QCloseEvent* e)
{
    // The close box only unloads; QDialog would turn it into a reject.
    if (Forms::registry().value(staticMetaObject.className()) == this)
        Forms::registry().remove(staticMetaObject.className());
    e->accept();
}
