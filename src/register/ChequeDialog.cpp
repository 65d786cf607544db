/*
 * A fixed-size dialog for entering a new cheque into the register or editing one already there.
 * The hidden Label4 holds the key of the row being edited; empty means a new cheque. m_loadedKey
 * records which row the boxes were last filled from, so activation and reopening do not overwrite
 * typing. fields() turns every box into text, m_clean keeps that snapshot after each load, open or
 * write, and any difference asks before the window closes. Print Cheque copies the boxes into a
 * driven cheque for the cheque face and unloads the dialog first.
 */
#include "register/ChequeDialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QAbstractItemView>
#include <QPushButton>
#include <QScreen>

#include "kit/FormEvents.h"
#include "kit/LangText.h"
#include "kit/Forms.h"
#include "kit/WindowSetup.h"
#include "data/ColumnFit.h"
#include "data/Db.h"
#include "data/DbFailure.h"
#include "data/Globals.h"
#include "data/Login.h"
#include "data/Lookups.h"
#include "data/MainMod.h"
#include "data/NumberedCheque.h"
#include "kit/DialogTwips.h"
#include "kit/WindowKit.h"
#include "print/frmPrevew.h"
#include "register/RegisterCombo.h"
#include "register/RowRules.h"
#include "register/frmRep.h"
#include "runtime/Numbers.h"
#include "ui/Autocomplete.h"
#include "ui/Dialogs.h"
#include "kit/ChequeFace.h"

using DialogTwips::make;
using WindowKit::tahoma;

namespace {

// Positions in twips: captions start at 240, boxes at 2040, and the button bar along the bottom is
// 660 high.
constexpr int kLabelLeft = 240;
constexpr int kFieldLeft = 2040;
constexpr int kBarHeight = 660;

// The register's catch-all filter entry, dropped when its lists are copied into this dialog's
// combos.
const QString kAll = QStringLiteral("All");

}  // namespace

ChequeDialog::ChequeDialog(const QString& name, const QString& caption, int widthTwips, int heightTwips,
                           const QStringList& statuses, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(caption);
    setWindowFlags(WindowSetup::fixedDialogFlags());
    setFixedSize(DialogTwips::size(widthTwips, heightTwips));
    // Boxes run from kFieldLeft to 240 twips short of the right edge; a 6000-twip-wide dialog
    // gives 6000 - 2040 - 240 = 3720.
    const int fieldWidth = widthTwips - kFieldLeft - 240;

    fieldLabel("lblBank", QStringLiteral("Bank Name"), 240);
    Combo2 = make<QComboBox>(this, "Combo2", kFieldLeft, 210, fieldWidth, 315);
    Combo2->setFont(tahoma(8.25));
    fieldLabel("lblDate", QStringLiteral("Cheque Date"), 660);
    dts = make<QDateEdit>(this, "dts", kFieldLeft, 630, 1800, 315);
    dts->setCalendarPopup(true);
    dts->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    fieldLabel("lblParty", QStringLiteral("Pay Against"), 1080);
    Combo1 = make<QComboBox>(this, "Combo1", kFieldLeft, 1050, fieldWidth, 315);
    // Both combos take free text but never add it to their lists, and typing completes from the
    // entries already there.
    for (QComboBox* c : {Combo1, Combo2}) {
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        Autocomplete::attach(c);
        c->installEventFilter(this);
    }
    fieldLabel("lblCno", QStringLiteral("Cheque Number"), 1500);
    TxtCno = make<QLineEdit>(this, "TxtCno", kFieldLeft, 1470, 1800, 315);
    fieldLabel("lblRef", QStringLiteral("Ref."), 1920);
    txtRef = make<QPlainTextEdit>(this, "txtRef", kFieldLeft, 1890, fieldWidth, 600);
    txtRef->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtRef->setTabChangesFocus(true);
    fieldLabel("lblAmount", QStringLiteral("Amout"), 2640);
    Text1 = make<QLineEdit>(this, "Text1", kFieldLeft, 2610, 1800, 315);
    Text1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Text1->setFont(tahoma(8.25, true));
    fieldLabel("lblStatus", QStringLiteral("Status"), 3060);
    cmbStatus = make<QComboBox>(this, "cmbStatus", kFieldLeft, 3030, 1800, 315);
    cmbStatus->addItems(statuses);
    // Their focus-out, and Enter on cmbStatus, are handled in eventFilter.
    for (QWidget* w : std::initializer_list<QWidget*>{TxtCno, Text1, cmbStatus})
        w->installEventFilter(this);

    // Label3 sits 360 twips above the button bar and shows what the last add stored (see added).
    Label3 = make<QLabel>(this, "Label3", kLabelLeft, heightTwips - kBarHeight - 360, fieldWidth, 255);
    Label3->setFont(tahoma(8.25, true));
    QPalette grey = Label3->palette();
    grey.setColor(QPalette::WindowText, QColor(0x40, 0x40, 0x40));
    Label3->setPalette(grey);
    // Label4 is never shown: its text is the key of the row being edited, and it is empty for a
    // new cheque.
    Label4 = DialogTwips::hiddenLabel(this, "Label4", QString());
    // These messages live in hidden labels and are read back with text() wherever they are asked
    // or shown.
    lblUnsaved = DialogTwips::hiddenLabel(
        this, "lblUnsaved", QStringLiteral("The cheque holds changes that are not saved. Discard them and close?"));
    lblInRegister = DialogTwips::hiddenLabel(
        this, "lblInRegister",
        QStringLiteral("%1 is in the register already under this number. Store this cheque beside it as another "
                       "cheque? Cancel stores nothing: a correction of that cheque is made in the register."));
    lblInRegisterAs = DialogTwips::hiddenLabel(
        this, "lblInRegisterAs",
        QStringLiteral("%1 is in the register already: an earlier Save of this window stored it, its answer lost. "
                       "Store this cheque, %2, beside it as another cheque? Cancel stores nothing: a correction of "
                       "that cheque is made in the register."));
    lblStoreAnother = DialogTwips::hiddenLabel(this, "lblStoreAnother", QStringLiteral("Store another cheque"));
    lblStoreCancel = DialogTwips::hiddenLabel(this, "lblStoreCancel", QStringLiteral("Cancel"));

    Picture1 = make<QWidget>(this, "Picture1", 0, heightTwips - kBarHeight, widthTwips, kBarHeight);
    Picture1->setAutoFillBackground(true);
    QPalette bar = Picture1->palette();
    bar.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    Picture1->setPalette(bar);
    const int right = widthTwips - 240;
    // Buttons are laid right to left from 240 twips short of the edge, each 1455 wide with 60-twip
    // gaps: Close, then Save, then Print Cheque.
    Command2 = make<QPushButton>(Picture1, "Command2", right - 1455, 150, 1455, 375, QStringLiteral("Close"));
    Command1 = make<QPushButton>(Picture1, "Command1", right - 2 * 1455 - 60, 150, 1455, 375, QStringLiteral("&Save"));
    Command4 = make<QPushButton>(Picture1, "Command4", right - 3 * 1455 - 120, 150, 1455, 375,
                                 QStringLiteral("Print Cheque"));
    for (QPushButton* b : {Command1, Command2, Command4}) {
        // No button is a default, so Enter in a box presses nothing; only Enter on cmbStatus
        // saves, through eventFilter.
        b->setAutoDefault(false);
        b->setFont(tahoma(6.75, true));
    }

    connect(Command1, &QPushButton::clicked, this, &ChequeDialog::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &ChequeDialog::Command2_Click);
    connect(Command4, &QPushButton::clicked, this, &ChequeDialog::Command4_Click);
    FormEvents::onActivate(this, [this] { Form_Activate(); });

    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    // The database is connected before adcmb fills the combos and the date box takes the
    // register's today.
    MainMod::connectDb();
    adcmb();
    dts->setDate(frmRep::today());
}

QLabel* ChequeDialog::fieldLabel(const char* name, const QString& caption, int top)
{
    // A caption spans from kLabelLeft to 120 twips before the boxes: 2040 - 240 - 120 = 1680 wide.
    return DialogTwips::label(this, name, caption, kLabelLeft, top, kFieldLeft - kLabelLeft - 120, 255);
}

bool ChequeDialog::editing() const { return !Label4->text().isEmpty(); }

// toInt gives 0 for an empty or non-numeric Label4, so a new cheque reads as key 0.
int ChequeDialog::editedKey() const { return Label4->text().toInt(); }

void ChequeDialog::adcmb()
{
    // The register's filters without "All", wherever "All" sorts.
    frmRep* rep = Forms::existing<frmRep>();
    // Without an open register window the combos stay empty.
    if (!rep)
        return;
    rep->ensureParties();
    for (auto [from, to] : {std::pair{rep->Combo1, Combo1}, std::pair{rep->Combo2, Combo2}}) {
        QStringList names;
        for (int i = 0; i < from->count(); ++i)
            if (from->itemText(i) != kAll)
                names << from->itemText(i);
        // Each list is copied without "All", wherever it sorts, and added in sorted order.
        Register::addSorted(to, names);
    }
    // The edit texts are cleared so no bank or party is picked in advance.
    Combo1->setEditText(QString());
    Combo2->setEditText(QString());
}

void ChequeDialog::Form_Activate()
{
    prepareWindow(this);
    // Only a row not loaded yet: a return from another window keeps what was typed.
    if (editing() && m_loadedKey != editedKey())
        getData();
}

void ChequeDialog::getData()
{
    QString error;
    const auto row = Register::loadCheque(Db::main(), gCompKey, editedKey(), &error);
    // The error is shown, but a row that came back anyway is still loaded.
    if (!error.isEmpty())
        MsgBox(error, QMessageBox::Ok, QMessageBox::Critical, QString(), this);
    if (row) {
        loadRow(*row);
        // The snapshot is taken right after loading, so an untouched row closes without asking.
        m_clean = fields();
        m_loadedKey = editedKey();
        // The row's account and bank text are kept so a reprint can use the row's own account
        // (Command4_Click).
        m_loadedAccKey = row->accKey;
        m_loadedBank = Combo2->currentText();
    }
}

void ChequeDialog::showStatus(const QString& status)
{
    const int i = cmbStatus->findText(status, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A status not in the list falls back to the first entry.
    cmbStatus->setCurrentIndex(i >= 0 ? i : 0);
}

void ChequeDialog::clr()
{
    // Only the number (reset to 0) and the amount are emptied; bank, date, party, reference and
    // status stay for the next cheque.
    TxtCno->setText(QStringLiteral("0"));
    Text1->clear();
}

void ChequeDialog::openNew(bool modal)
{
    // A visible edit is only brought forward, never replaced by a blank new cheque.
    if (editing() && isVisible()) {
        WindowKit::bringForward(this);
        return;
    }
    // Becoming a new-cheque window: forget the row key and release any held answer of an earlier
    // save.
    Label4->clear();
    m_loadedKey = 0;
    m_hold.release();
    // A visible window asked to be modal, while it is not application-modal, is hidden first so
    // the modality is set on a hidden window below.
    if (isVisible() && modal && windowModality() != Qt::ApplicationModal)
        hide();
    // A window reparented for an edit is detached again, so the new-cheque window stands alone.
    if (parentWidget())
        setParent(nullptr, windowFlags());
    // Modality and the clean snapshot are set only when the window opens afresh; a visible one
    // keeps its typing and its modality.
    if (!isVisible()) {
        setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
        m_clean = fields();
    }
    WindowKit::bringForward(this);
}

void ChequeDialog::openEdit(QWidget* owner, int key)
{
    // An edit is owned by the window that asks for it and is never modal; the dialog is hidden
    // before it is moved to that owner.
    if (parentWidget() != owner || windowModality() != Qt::NonModal) {
        hide();
        setParent(owner, windowFlags());
        setWindowModality(Qt::NonModal);
    }
    // The row open already keeps what was typed into it.
    if (!(isVisible() && m_loadedKey == key)) {
        // A different row, or a hidden window, drops the held answer, records the new key and
        // reloads from the register.
        m_hold.release();
        Label4->setText(QString::number(key));
        getData();
    }
    WindowKit::bringForward(this);
}

// Writes are made for the current company and user, with the user's admin standing.
Register::Writer ChequeDialog::writer() const { return {gCompKey, gUserKey, Login::isAdmin(gUserType)}; }

std::optional<Register::ChequeEntry> ChequeDialog::entry(int decimals)
{
    const auto amount = Register::storedAmount(Text1->text(), decimals);
    const auto cno = Register::chequeNumberValue(TxtCno->text());
    // The bank must be filled in, and the amount and the cheque number must parse; party,
    // reference and status may be empty here.
    if (Combo2->currentText().isEmpty() || !amount || !cno) {
        MsgBox(QStringLiteral("Enter valid Details") + QString(31, QLatin1Char(' ')), QMessageBox::Ok,
               QMessageBox::NoIcon, QString(), this);
        return std::nullopt;
    }
    Register::ChequeEntry e;
    e.bank = Combo2->currentText();
    // The account is looked up by the bank's name; 0 means no account carries it, as
    // Combo2_LostFocus relies on.
    e.accKey = GVariables::getAccKey(e.bank);
    e.party = Combo1->currentText();
    e.cdate = dts->date();
    e.amount = *amount;
    e.ref = txtRef->toPlainText();
    e.cno = *cno;
    e.status = cmbStatus->currentText();
    return e;
}

bool ChequeDialog::written(Register::WriteResult r, const QString& error)
{
    switch (r) {
    case Register::WriteResult::Written:
        // Only a completed write refreshes the clean snapshot; every other result keeps the boxes
        // as typed and gives false.
        m_clean = fields();
        return true;
    case Register::WriteResult::Refused:
        MsgBox(QStringLiteral("Access Denied") + QString(27, QLatin1Char(' ')), QMessageBox::Ok, QMessageBox::NoIcon,
               QString(), this);
        return false;
    case Register::WriteResult::NotFound:
    case Register::WriteResult::Failed:
    case Register::WriteResult::Taken:  // asked about by the dialog before it gets here
        // The row may have been deleted meanwhile: say so, keep what was typed.
        // The user's Stop of a wait for another desk is no error.
        MsgBox(error.isEmpty() ? QStringLiteral("The cheque is no longer in the register.") : error, QMessageBox::Ok,
               Db::lockWaitStopped(error) ? QMessageBox::Information : QMessageBox::Critical, QString(), this);
        return false;
    }
    // Reached only for a result outside the cases listed.
    return false;
}

bool ChequeDialog::storeBeside(const QString& stored)
{
    // Enter stores nothing: a second cheque only on the user's word.
    const QList<MsgButton> buttons{{QMessageBox::Yes, lblStoreAnother->text()},
                                   {QMessageBox::Cancel, lblStoreCancel->text()}};
    // This window's own Save found stored under a number the box no longer
    // shows: both numbers named, the stored one and the one to store.
    const qint64 was = NumberedCheque::numberOfRecord(m_hold.answeredRecord);
    const auto box = Register::chequeNumberValue(TxtCno->text());
    // Both numbers are named only when an earlier answer recorded a number above 0 that differs
    // from the box: stored as 120 while the box shows 121 gives lblInRegisterAs; otherwise
    // lblInRegister names only the stored cheque.
    const QString asked = was > 0 && box && *box != was
                              ? lblInRegisterAs->text().arg(stored, NumberedCheque::sixDigits(*box))
                              : lblInRegister->text().arg(stored);
    return MsgBox(asked, buttons, QMessageBox::Cancel, QMessageBox::Question, QString(), this) == QMessageBox::Yes;
}

void ChequeDialog::added(int key, const QString& error, int decimals)
{
    // A negative key means the add failed, and it is reported like a failed write.
    if (key < 0) {
        written(Register::WriteResult::Failed, error);
        return;
    }
    // Stored, and how: a correction saved over what an earlier press stored.
    if (!error.isEmpty())
        MsgBox(error, QMessageBox::Ok, QMessageBox::Information, QString(), this);
    // Label3 is set from the amount box before clr empties it; reversed, it would report an empty
    // amount.
    Label3->setText(Register::lastAddedText(Text1->text(), decimals));
    clr();
    // The snapshot is taken after clearing, so the emptied boxes do not count as unsaved.
    m_clean = fields();
}

bool ChequeDialog::noStatus(const QString& message)
{
    // True, after a message, only when no status is chosen.
    if (!cmbStatus->currentText().isEmpty())
        return false;
    MsgBox(message, QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
    return true;
}

void ChequeDialog::Command1_Click()
{
    // A text too long for the register is named as this dialog captions it.
    const Schema::FieldNames named(WindowKit::captions(
        this, {{"bank", "lblBank"}, {"party", "lblParty"}, {"ref", "lblRef"}, {"status", "lblStatus"}}));
    save();
}

void ChequeDialog::Command2_Click()
{
    if (mayGo())
        WindowKit::unloadSelf(this);
}

QStringList ChequeDialog::fields() const
{
    // The date is compared as ISO text, so any change of day counts as a change.
    return {Combo2->currentText(), dts->date().toString(Qt::ISODate), Combo1->currentText(), TxtCno->text(),
            txtRef->toPlainText(), Text1->text(), cmbStatus->currentText()};
}

bool ChequeDialog::mayGo()
{
    // Unchanged boxes close at once; otherwise Discard closes, and Cancel (also the default) keeps
    // the window.
    return fields() == m_clean || MsgBox(lblUnsaved->text(), QMessageBox::Discard | QMessageBox::Cancel,
                                         QMessageBox::Cancel, QMessageBox::Question, QString(), this) ==
                                      QMessageBox::Discard;
}

void ChequeDialog::closeEvent(QCloseEvent* e)
{
    // The unsaved question is asked only when this instance is the one the form registry holds for
    // its class; any other instance closes without asking.
    const bool programs = Forms::registry().value(metaObject()->className()) != this;
    if (!programs && !mayGo()) {
        e->ignore();
        return;
    }
    // A Save whose outcome could not be told is named, as other windows do.
    WindowKit::tellUnsureOnClose(this, m_hold);
    QDialog::closeEvent(e);
}

void ChequeDialog::Command4_Click()
{
    const QString bank = Combo2->currentText();
    const QString payee = Combo1->currentText();
    const QString ref = txtRef->toPlainText();
    // With bank, payee and reference all empty there is nothing to print.
    if (bank.isEmpty() && payee.isEmpty() && ref.isEmpty())
        return;
    ChequeFace* face = ChequeFace::open();
    if (!face || face->refusedInDesign() || face->refusedWhileHolding())
        return;
    // The reprint globals are set only for the length of the driven print and reset as soon as it
    // returns.
    gReprint = true;
    // A loaded row prints on its own account (renamed since, or sharing its
    // name with another) unless the bank box was changed.
    const bool ownAccount = editing() && m_loadedKey == editedKey() && m_loadedAccKey != 0 && bank == m_loadedBank;
    // A row loaded with account 7 and its bank text unchanged prints on 7; a retyped bank is
    // looked up by name, and 0 leaves the face's account as it is.
    const int key = ownAccount ? m_loadedAccKey : GVariables::getAccKey(bank);
    if (key)
        face->loadAccount(key);
    gReprintBank = bank;
    gReprintAccKey = ownAccount ? key : 0;
    // The boxes are copied here, before the dialog unloads, so the print does not read them
    // afterwards.
    const ChequeFace::DrivenCheque cheque{payee, dts->date(), Text1->text(), ref, TxtCno->text()};
    WindowKit::unloadSelf(this);
    face->printDriven(cheque);
    gReprint = false;
    gReprintBank.clear();
    gReprintAccKey = 0;
    // The preview is unloaded once the driven print has returned.
    Forms::unload<frmPrevew>();
}

// On leaving, the number is rewritten in the register's cheque-number form.
void ChequeDialog::txtCno_LostFocus() { TxtCno->setText(Register::chequeNumberText(TxtCno->text())); }

void ChequeDialog::Combo2_LostFocus()
{
    const QString bank = Combo2->currentText();
    if (bank.isEmpty())
        return;
    // A lookup that failed says why (a server out of reach), never that the
    // name is wrong.
    QString why;
    // A found account ends the check silently.
    if (GVariables::getAccKey(bank, &why) != 0)
        return;
    // A reason from the lookup means it failed, so that reason is shown instead of calling the
    // bank unknown.
    if (!why.isEmpty())
        LangText::showAccountFailure(this, why);
    else
        MsgBox(unknownBankMessage(), QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
    // Focus goes back to the bank box so the name can be corrected.
    Combo2->setFocus(Qt::OtherFocusReason);
}

void ChequeDialog::keyPressEvent(QKeyEvent* e)
{
    // The cancel key acts as Close, including the unsaved-changes question.
    if (WindowKit::isCancelKey(e)) {
        Command2_Click();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool ChequeDialog::eventFilter(QObject* watched, QEvent* e)
{
    // Leaving a box means going to another control of the dialog: a popup
    // or another window (a message box among them) taking the focus is not.
    const auto leaves = [e] {
        // The cast is sound only because leaves() is called after the type check has found a
        // FocusOut.
        const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
        return r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason;
    };
    if (e->type() == QEvent::FocusOut && leaves()) {
        if (watched == TxtCno)
            txtCno_LostFocus();
        else if (watched == Text1)
            Text1_LostFocus();
        else if (watched == Combo2 && !Combo2->view()->isVisible())
            Combo2_LostFocus();
    } else if (e->type() == QEvent::KeyPress && watched == cmbStatus) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Enter on the status box saves, and the key goes no further.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Command1_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}
