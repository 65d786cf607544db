/*
 * Lets the user pick or type the date pattern for the account now on the cheque face, named by
 * FaceLink::accountKey. The editable combo offers ChequeDate's patterns and starts at its default,
 * which Form_Load replaces with the account's stored pattern. Change stores the pattern for that
 * account, reloads the face account so the new pattern shows, and closes. The dialog deletes
 * itself on close and drops itself from the Forms registry, so the next openModal builds a fresh
 * one.
 */
#include "masters/frmDate.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "kit/FaceLink.h"
#include "kit/Forms.h"
#include "kit/WindowSetup.h"
#include "data/Db.h"
#include "masters/ChequeDate.h"
#include "kit/DialogTwips.h"
#include "ui/Dialogs.h"

frmDate::frmDate(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDate"));
    setWindowTitle(QStringLiteral("Change Date Format"));
    setWindowFlags(WindowSetup::fixedDialogFlags());
    // Paired with closeEvent removing the registry entry, so Forms keeps no pointer to a deleted
    // dialog.
    setAttribute(Qt::WA_DeleteOnClose, true);
    setFixedSize(DialogTwips::size(5310, 960));

    Label10 = DialogTwips::label(this, "Label10", "Date Format", 120, 180, 1215, 255);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    tahoma.setBold(true);
    Label10->setFont(tahoma);

    Combo1 = DialogTwips::make<QComboBox>(this, "Combo1", 1380, 135, 2415, 315);
    Combo1->setEditable(true);
    // Typed patterns are used as they stand but never added to the list.
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->addItems(ChequeDate::offered());
    // The default stays unless Form_Load finds the account's own pattern.
    Combo1->setEditText(ChequeDate::kDefault);

    Command1 = DialogTwips::make<QPushButton>(this, "Command1", 3900, 120, 1215, 345, QStringLiteral("Change"));
    QFont small(QStringLiteral("Tahoma"));
    small.setPointSizeF(6.75);
    small.setBold(true);
    Command1->setFont(small);
    // Command1 is the default button, so Return in the combo runs Change.
    Command1->setAutoDefault(false);
    Command1->setDefault(true);

    // The cancel button lies outside the window: Esc is its only way in.
    Command2 = DialogTwips::make<QPushButton>(this, "Command2", 6000, 2000, 1215, 345, QStringLiteral("Cancel"));
    Command2->setAutoDefault(false);

    lbl1 = DialogTwips::label(this, "lbl1", "The date format could not be changed.", 0, 0, 0, 0);
    lbl1->hide();

    Picture1 = DialogTwips::make<QFrame>(this, "Picture1", 0, 600, 5310, 360);
    Picture1->setAutoFillBackground(true);

    connect(Command1, &QPushButton::clicked, this, &frmDate::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmDate::Command2_Click);

    // Centres the dialog on its own screen's free area.
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    Form_Load();
}

void frmDate::openModal(QWidget* owner)
{
    frmDate* w = Forms::get<frmDate>();
    // With no owner the dialog keeps its current parent.
    if (owner)
        w->setParent(owner, w->windowFlags());
    // exec blocks until close hides the dialog.
    w->exec();
}

void frmDate::Form_Load()
{
    prepareWindow(this);
    const int key = FaceLink::accountKey();
    // No account on the face: after the message the dialog still opens, showing the default
    // pattern.
    if (key == 0) {
        MsgBox(QStringLiteral("First Select a bank and try again"), QMessageBox::Ok, QMessageBox::NoIcon,
               QString(), this);
        return;
    }
    // No row, an empty pattern or no database: the default pattern stays.
    if (auto p = ChequeDate::accountPattern(Db::main(), key))
        Combo1->setEditText(*p);
}

void frmDate::Form_Activate()
{
    // Paints the button in the window's colour on each activation.
    QPalette p = Command1->palette();
    p.setColor(QPalette::Button, palette().color(QPalette::Window));
    Command1->setPalette(p);
}

void frmDate::Command1_Click()
{
    const QString pattern = Combo1->currentText();
    QString error;
    // A blank pattern would print no date at all.
    bool ok = !pattern.trimmed().isEmpty();
    if (ok)
        ok = ChequeDate::change(Db::main(), FaceLink::accountKey(), pattern, &error);
    if (!ok) {
        // A blank pattern sets no error text, so only lbl1 shows; a refused change adds the error
        // on a second line.
        MsgBox(error.isEmpty() ? lbl1->text() : lbl1->text() + QLatin1Char('\n') + error, QMessageBox::Ok,
               QMessageBox::NoIcon, QString(), this);
        return;
    }
    // The face is reloaded only when it still shows an account.
    if (FaceLink::accountKey() != 0)
        FaceLink::reloadAccount();
    close();
}

void frmDate::Command2_Click() { close(); }

// Esc and any other reject go through close, so the dialog unloads instead of only hiding.
void frmDate::reject() { Command2_Click(); }

void frmDate::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    // ActivationChange fires on both gaining and losing focus; isActiveWindow keeps only the gain.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void frmDate::closeEvent(QCloseEvent* e)
{
    // Removes the entry only when it is this instance, so a newer dialog registered under the same
    // class name is not dropped.
    if (Forms::registry().value(staticMetaObject.className()) == this)
        Forms::registry().remove(staticMetaObject.className());
    // Closing is unloading: QDialog's own handler would turn it into a reject.
    e->accept();
}
