// Cheque entry on the face: the Enter chain, the payee list, the date checks,
// the security box, the running total, the cheque number, the Words and Save
// actions, and clearing.

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QRegularExpressionValidator>

#include "kit/Forms.h"
#include "kit/TakenNumber.h"
#include "workspace/frmFoil.h"
#include "data/ColumnFit.h"
#include "data/Db.h"
#include "data/DbFailure.h"
#include "data/Globals.h"
#include "data/Lookups.h"
#include "data/RegisterChanges.h"
#include "data/unsure/UnsureTexts.h"
#include "data/unsure/Written.h"
#include "print/ChequeRecord.h"
#include "print/PrintForm.h"
#include "runtime/Numbers.h"
#include "runtime/Twips.h"
#include "ui/Autocomplete.h"
#include "ui/Dialogs.h"
#include "runtime/modReg.h"
#include "workspace/AmountFigures.h"
#include "workspace/ChequeWords.h"
#include "masters/Payees.h"
#include "workspace/EntryRules.h"
#include "kit/Forms.h"
#include "workspace/frmFoil.h"
#include "workspace/frmMain.h"
#include "ui/DeskWait.h"

namespace {

template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// A focus change inside the window; a popup list opening or another window
// (a message box) taking the focus is not the field being left.
bool leftForAnotherField(const QEvent* e)
{
    const Qt::FocusReason r = static_cast<const QFocusEvent*>(e)->reason();
    return r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason;
}

// The header strip is a window of its own, open while the face shows an account.
QWidget* headerStrip()
{
    return Forms::existing<frmFoil>();
}

// The currency of Russian words: the strip's choice, or the remembered one.
QString russianCurrency()
{
    if (QWidget* strip = headerStrip())
        if (auto* box = strip->findChild<QComboBox*>(QStringLiteral("cmbRuss")))
            return box->currentText();
    return modReg::getSetting(QStringLiteral("Quillet"), QStringLiteral("Lang"), QStringLiteral("Russ"));
}

// The strip's "Move Payee Right " option, which it keeps in sec\Arab.
bool movePayeeRight()
{
    return modReg::toInt(modReg::getSetting(modReg::exeName(), QStringLiteral("sec"), QStringLiteral("Arab")), 0) == 1;
}

ChequeWords::Settings wordsSettings(const frmMain& face)
{
    ChequeWords::Settings s;
    s.language = gAmtLang;
    s.divisor = gDecimals;
    s.symbol = gCurSymbol;
    s.currencyName = face.dollar;
    s.decName = gDecName;
    s.caps = gWordsCaps;
    s.russianCurrency = s.language == QLatin1String("Russian") ? russianCurrency() : QString();
    s.unitName = gUnitName;
    s.subUnitName = gSubUnitName;
    return s;
}

// A Save that failed: why, after saying that it was not saved; a lock
// another program held is one sentence of its own, and so is the user's
// Stop of a wait for another desk, told as information.
// What became of a write cut off says itself whether anything was stored.
QString notSaved(const QString& error, bool told)
{
    if (told || Db::splitDetail(error).text == Db::lockedText() || Db::lockWaitStopped(error))
        return error;
    return QStringLiteral("The cheque could not be saved.\r\n") + error;
}

QMessageBox::Icon notSavedIcon(const QString& error)
{
    return Db::lockWaitStopped(error) ? QMessageBox::Information : QMessageBox::Critical;
}

QString outOfRangeMessage()
{
    return QStringLiteral("This amount cannot be written in words in %1.").arg(gAmtLang);
}

// The amount box takes one decimal point: a second, typed or pasted, is
// refused (its figures would be read only up to it).
class OnePoint : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& text, int&) const override
    {
        return AmountFigures::onePoint(text, gCurSymbol) ? Acceptable : Invalid;
    }
};

// Routes the events of the entry's fields to the window's handlers.
class EntryEvents : public QObject {
public:
    explicit EntryEvents(frmMain* face) : QObject(face), f(face) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (watched == f->Text3 && isEnter(key))
                return f->Text3_KeyPress(13) == 0;
            if (watched == f->dt)
                f->dt_KeyDown(key);
            break;
        }
        case QEvent::FocusIn:
            if (watched == f->Text1)
                f->Text1_GotFocus();
            break;
        case QEvent::FocusOut:
            if (!leftForAnotherField(e))
                break;
            if (watched == f->Combo1)
                f->Combo1_LostFocus();
            else if (watched == f->dt)
                f->dt_LostFocus();
            else if (watched == f->txtCno)
                f->txtCno_LostFocus();
            break;
        case QEvent::Resize:
            if (watched == f)
                f->layoutEntryButtons();
            break;
        default:
            break;
        }
        return false;
    }

private:
    frmMain* f;
};

}  // namespace

// ===================================================================
// Controls of the entry
// ===================================================================

void frmMain::buildEntry()
{
    Command1 = named(new QPushButton(QStringLiteral("&Words"), this), "Command1");
    Command1->setToolTip(QStringLiteral("Convert to Words"));
    Command5 = named(new QPushButton(QStringLiteral("&Save"), this), "Command5");
    Command5->setToolTip(QStringLiteral("Save Cheque Entry"));
    Label8 = named(new QLabel(Label17), "Label8");
    place(Label8, {120, 360, 5655, 255});
    Label8->hide();
    lbl1 = named(new QLabel(this), "lbl1");
    lbl1->hide();
    lbl2 = named(new QLabel(this), "lbl2");
    lbl2->hide();
    lblCnoDigits = named(new QLabel(QStringLiteral("The cheque number takes digits only, at most %1."), this),
                         "lblCnoDigits");
    lblCnoDigits->hide();
    lblAmountPoint = named(new QLabel(QStringLiteral("The amount has a decimal point already."), this),
                           "lblAmountPoint");
    lblAmountPoint->hide();
    lblDuplicate = named(new QLabel(QStringLiteral("Another cheque of this account was recorded under the number %1 "
                                                   "meanwhile. This printed cheque is recorded under its printed "
                                                   "number %1 too: the register now holds two cheques numbered %1."),
                                    this),
                         "lblDuplicate");
    lblDuplicate->hide();
    lblHolding = named(new QLabel(QStringLiteral("The cheque window holds a printed cheque that is not recorded yet. "
                                                 "Save it there first; nothing has been printed."),
                                  this),
                       "lblHolding");
    lblHolding->hide();
    lblHoldingAccount = named(new QLabel(QStringLiteral("The cheque window holds a printed cheque that is not "
                                                        "recorded yet. Save it first; until then no other account "
                                                        "can be chosen."),
                                         this),
                              "lblHoldingAccount");
    lblHoldingAccount->hide();
    lblHoldingDesign = named(new QLabel(QStringLiteral("The cheque window holds a printed cheque that is not "
                                                       "recorded yet. Save it first; until then the cheque design "
                                                       "cannot be opened."),
                                        this),
                             "lblHoldingDesign");
    lblHoldingDesign->hide();
    lblHeldAsk = named(new QLabel(QStringLiteral("The cheque window holds the printed cheque %1 to %2 for %3, which "
                                                 "is not recorded yet. Yes records it now; No leaves it unrecorded "
                                                 "(the program's log keeps its number); Cancel stays."),
                                  this),
                       "lblHeldAsk");
    lblHeldAsk->hide();
    lblRestoreEntry = named(new QLabel(QStringLiteral("The cheque window holds a cheque to \"%1\" for %2 that is not "
                                                      "saved. The restore replaces the database, so a Save now would "
                                                      "not keep it. Discard the cheque and restore?"),
                                       this),
                            "lblRestoreEntry");
    lblRestoreEntry->hide();
    lblRestoreHeld = named(new QLabel(QStringLiteral("The cheque window holds the printed cheque %1 to %2 for %3, which "
                                                     "is not recorded yet. The restore replaces the register, so it "
                                                     "cannot be recorded there now. Leave it unrecorded (the program's "
                                                     "log keeps its number) and restore?"),
                                      this),
                           "lblRestoreHeld");
    lblRestoreHeld->hide();
    lblExitEntry = named(new QLabel(QStringLiteral("The cheque window holds a cheque to \"%1\" for %2 that is not "
                                                   "saved. Save it before Quillet ends?"),
                                    this),
                         "lblExitEntry");
    lblExitEntry->hide();
    lblHeldInRegister = named(new QLabel(QStringLiteral("%1 is in the register already. Store another cheque "
                                                        "beside it?"),
                                         this),
                              "lblHeldInRegister");
    lblHeldInRegister->hide();
    lblStoreAnother = named(new QLabel(QStringLiteral("Store another cheque"), this), "lblStoreAnother");
    lblStoreAnother->hide();
    lblStoreCancel = named(new QLabel(QStringLiteral("Cancel"), this), "lblStoreCancel");
    lblStoreCancel->hide();

    Text3->setToolTip(QStringLiteral("Reference Number"));
    Combo1->setToolTip(QStringLiteral("Enter Account Payee Here"));
    Text1->setToolTip(QStringLiteral("Amount Area"));

    // Other desks add payees: the list is read again when the window comes
    // back and when it opens.
    Autocomplete::attach(Combo1, Payees::reader());
    connect(Combo1->lineEdit(), &QLineEdit::returnPressed, this, [this] { Combo1_KeyPress(13); });
    connect(Text1, &QLineEdit::returnPressed, this, [this] { Text1_KeyPress(13); });
    connect(Text1, &QLineEdit::textChanged, this, &frmMain::Text1_Change);
    Text1->setValidator(new OnePoint(Text1));
    connect(Text1, &QLineEdit::inputRejected, this, [this] {
        MsgBox(lblAmountPoint->text(), QMessageBox::Ok, QMessageBox::Information, QString(), this);
    });
    connect(&RegisterChanges::instance(), &RegisterChanges::changed, this,
            [this](int accKey, const QDate& cdate) { keptBalance.written(accKey, cdate); });
    // Read once the write that told it is over (its transaction, a renewed
    // connection), from the event loop.
    connect(&RegisterChanges::instance(), &RegisterChanges::changed, this,
            [this](int accKey) { registerWritten(accKey); }, Qt::QueuedConnection);
    // A words line is set by code and may be wider than its box (whose frame
    // leaves less room than the line's measure): the face shows its start,
    // as the cheque prints it. A line edit keeps a text set by code scrolled
    // to its end.
    connect(Text2, &QLineEdit::textChanged, this, [this] {
        if (!Text2->hasFocus())
            Text2->setCursorPosition(0);
    });
    // The number box edits as a text box: only digits go in, and a key it
    // refuses (a letter, a digit beyond the box's length) is told, never
    // dropped silently; an emptied box is refilled when it is left empty.
    txtCno->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), txtCno));
    connect(txtCno, &QLineEdit::inputRejected, this, &frmMain::txtCno_Rejected);
    connect(txtCno, &QLineEdit::textEdited, this, [this] { cnoFromFailure = false; });
    // The total is always that of the date shown.
    connect(dt, &QDateEdit::dateChanged, this, [this] { Text1_Change(); });
    connect(chSec, &QCheckBox::toggled, this, &frmMain::chSec_Click);
    connect(Command1, &QPushButton::clicked, this, &frmMain::Command1_Click);
    connect(Command5, &QPushButton::clicked, this, &frmMain::Command5_Click);

    auto* events = new EntryEvents(this);
    for (QObject* o : std::initializer_list<QObject*>{Text3, Combo1, dt, Text1, txtCno, this})
        o->installEventFilter(events);
    layoutEntryButtons();
    adcmb();
}

void frmMain::layoutEntryButtons()
{
    const double top = faceTwips().height() - 550;
    place(Command1, {6480, top, 1000, 350});
    place(Command5, {7560, top, 1000, 350});
}

// ===================================================================
// Payee
// ===================================================================

namespace {

// Adds a name to the box's list in its sorted place; the text being typed
// stays as it is.
void addSorted(QComboBox* box, const QString& name)
{
    const QString typed = box->currentText();
    // After every name that sorts before it or equal to it (a halving
    // search: the list may hold many thousand payees).
    int at = 0, end = box->count();
    while (at < end) {
        const int mid = at + (end - at) / 2;
        if (QString::compare(box->itemText(mid), name, Qt::CaseInsensitive) <= 0)
            at = mid + 1;
        else
            end = mid;
    }
    box->insertItem(at, name);
    box->setEditText(typed);
}

}  // namespace

void frmMain::adcmb()
{
    const QString typed = Combo1->currentText();
    Combo1->clear();
    Combo1->addItems(Payees::list(Db::main(), gCompKey));
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(typed);
}

QStringList frmMain::payeeNames() const
{
    QStringList names;
    names.reserve(Combo1->count());
    for (int i = 0; i < Combo1->count(); ++i)
        names << Combo1->itemText(i);
    return names;
}

void frmMain::Combo1_KeyPress(int KeyAscii)
{
    if (KeyAscii != 13 || mDesign)
        return;
    if (Combo1->currentText().trimmed().isEmpty())
        MsgBox(lbl1->text(), QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
    else
        dt->setFocus(Qt::OtherFocusReason);
}

void frmMain::Combo1_LostFocus()
{
    const QString name = Combo1->currentText().trimmed();
    if (name.isEmpty())
        return;
    // When the question cannot be put the entry stays as typed.
    const auto known = Payees::known(Db::main(), gCompKey, name);
    if (!known || *known)
        return;
    if (MsgBox(QStringLiteral("Do you want to save the Payee Name?"), QMessageBox::Yes | QMessageBox::No,
               QMessageBox::NoIcon, QString(), this) == QMessageBox::Yes)
        savePayee();
}

void frmMain::savePayee()
{
    const QString name = Combo1->currentText().trimmed();
    QString error;
    if (!Payees::add(Db::main(), gCompKey, name, &error)) {
        MsgBox(error, QMessageBox::Ok, QMessageBox::Critical, QString(), this);
        return;
    }
    addSorted(Combo1, name);
}

void frmMain::splitpayee()
{
    if (Label6->text().isEmpty())
        MsgBox(lbl2->text(), QMessageBox::Ok, QMessageBox::Information, QString(), this);
    // A face that still shows the last split is split again from the whole
    // name, so a second Words action loses nothing of it.
    QString payee = Combo1->currentText();
    if (!m_payeeRest.isEmpty() && payee == m_payeeFirst && txtPay2->text() == m_payeeRest)
        payee = m_payeeWhole;
    txtPay2->clear();
    m_payeeWhole.clear();
    m_payeeFirst.clear();
    m_payeeRest.clear();
    if (!gPayee2Lines)
        return;
    formFont = Combo1->font();
    const QStringList lines = MainMod::wrapText(payee, measure(), twipsOf(Combo1).width());
    const QString first = lines.value(0);
    const QString rest = lines.mid(1).join(QLatin1Char(' '));
    Combo1->setEditText(first);
    txtPay2->setText(rest);
    m_payeeWhole = payee;
    m_payeeFirst = first;
    m_payeeRest = rest;
}

// ===================================================================
// Date, security box, amount
// ===================================================================

int frmMain::Text3_KeyPress(int KeyAscii)
{
    if (KeyAscii != 13 || mDesign)
        return KeyAscii;
    Combo1->setFocus(Qt::OtherFocusReason);
    return 0;
}

void frmMain::dt_KeyDown(int KeyCode)
{
    if (isEnter(KeyCode))
        Text1->setFocus(Qt::OtherFocusReason);
}

void frmMain::dt_LostFocus()
{
    switch (EntryDates::check(dt->date(), today())) {
    case EntryDates::Check::FarAhead:
        MsgBox(QStringLiteral("The entered date shows large difference with current date "), QMessageBox::Ok,
               QMessageBox::NoIcon, QString(), this);
        Text1->setFocus(Qt::OtherFocusReason);
        break;
    case EntryDates::Check::Past:
        MsgBox(QStringLiteral("Please confirm the given date "), QMessageBox::Ok, QMessageBox::Information,
               QStringLiteral("Past Date"), this);
        Text1->setFocus(Qt::OtherFocusReason);
        break;
    case EntryDates::Check::Fine:
        break;
    }
}

void frmMain::chSec_Click()
{
    dt->setDate(chSec->isChecked() ? EntryDates::securityDate() : today());
}

void frmMain::Text1_GotFocus()
{
    // Typing replaces the amount shown.
    if (!mDesign)
        Text1->selectAll();
}

void frmMain::Text1_KeyPress(int KeyAscii)
{
    if (KeyAscii != 13 || mDesign)
        return;
    Command1_Click();
    if (auto* print = findChild<QWidget*>(QStringLiteral("Command2")))
        print->setFocus(Qt::OtherFocusReason);
}

// ===================================================================
// Running total
// ===================================================================

void frmMain::Text1_Change()
{
    if (totalHeld > 0) {
        totalPending = true;
        return;
    }
    if (gShowBalance)
        getgross();
    else
        getgrossTotal();
}

namespace {

// The amount box as the running total reads it; nothing for a number no
// currency amount holds.
std::optional<Runtime::Currency> runningAmount(const QString& text)
{
    return Runtime::Currency::fromDouble(AmountFigures::leadingAmount(text, gCurSymbol));
}

}  // namespace

void frmMain::showTotal(
    const std::function<std::optional<Runtime::Currency>(const QDate&, Runtime::Currency, int)>& read)
{
    // A figure that could not be read is blank: never one of another
    // amount, day or account; without an account there is none.
    const int decimals = Runtime::amountDecimals(gDecimals);
    const QDate date = dt->date();
    const auto amount = runningAmount(Text1->text());
    const auto total = amount && MBankauto != 0 ? read(date, *amount, decimals) : std::nullopt;
    Label8->setText(total ? RunningTotal::text(date, *total, decimals) : QString());
    Label8_Change();
}

void frmMain::getgrossTotal()
{
    showTotal([this](const QDate& date, Runtime::Currency amount, int decimals) {
        return RunningTotal::dayTotal(Db::main(), MBankauto, date, amount, decimals);
    });
}

void frmMain::getgross()
{
    // The part before the day is kept; each change reads the day's rows only.
    showTotal([this](const QDate& date, Runtime::Currency amount, int decimals) {
        return keptBalance.balance(Db::main(), MBankauto, date, amount, decimals);
    });
}

void frmMain::Label8_Change()
{
    if (QWidget* strip = headerStrip())
        if (auto* total = strip->findChild<QLabel*>(QStringLiteral("lblTot")))
            total->setText(Label8->text());
}

// ===================================================================
// Cheque number
// ===================================================================

void frmMain::setChequeNo(const QString& text)
{
    // Six digits may be typed; a computed number after 999999 has seven.
    txtCno->setMaxLength(std::max<int>(6, int(text.size())));
    txtCno->setText(text);
    cnoFromFailure = false;
}

void frmMain::txtCno_Rejected()
{
    MsgBox(lblCnoDigits->text().arg(txtCno->maxLength()), QMessageBox::Ok, QMessageBox::Information, QString(),
           this);
}

void frmMain::txtCno_LostFocus() { cngChno(); }

void frmMain::cngChno()
{
    // What a failed read left stays as it is until typed over (Save and the
    // print read the number again).
    if (cnoFromFailure)
        return;
    const auto typed = Runtime::toNumber(txtCno->text());
    // Left empty: the account's next number, when one was read.
    if (!typed && GCno <= 0)
        return;
    const qint64 number = typed ? qint64(Runtime::roundHalfAway(*typed)) : GCno;
    setChequeNo(ChequeNumbers::format(number));
    // While designing the box holds the design's start number, no leaf's.
    if (mDesign)
        return;
    const auto used = ChequeNumbers::inUse(Db::main(), MBankauto, int(number));
    if (!used || !*used)
        return;
    if (MsgBox(QStringLiteral("The given Cheque Number already Exists.....\r\nContinue?"),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::NoIcon, QString(), this) ==
        QMessageBox::Yes) {
        // The Print action, when this build has one.
        if (metaObject()->indexOfMethod("Command2_Click()") >= 0)
            QMetaObject::invokeMethod(this, "Command2_Click", Qt::DirectConnection);
    } else {
        GetNewNo();
    }
}

void frmMain::GetNewNo()
{
    if (gAddToReport)
        return;
    QString error;
    if (!offerNextNo(&error))
        MsgBox(QStringLiteral("The next cheque number could not be read.\n") + error, QMessageBox::Ok,
               QMessageBox::Critical, QString(), this);
}

bool frmMain::offerNextNo(QString* error)
{
    QString why;
    const qint64 next = ChequeNumbers::next(MBankauto, &why);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        // The box keeps the number it showed, marked as no number of the
        // register: Save and the print's record read the number again.
        GCno = 0;
        cnoFromFailure = true;
        return false;
    }
    GCno = next;
    setChequeNo(ChequeNumbers::format(GCno));
    offeredCno = txtCno->text();
    return true;
}

void frmMain::registerWritten(int accKey, bool byBatch)
{
    if (MBankauto == 0 || (accKey != 0 && accKey != MBankauto) || Label6->text().isEmpty())
        return;
    // While a driver's cheque is on the face its number is the driver's: a
    // store told meanwhile (the driver's own record) is caught up by the
    // driver's end. Otherwise the face follows every store of its desk,
    // also while a recording batch window stands open between its runs.
    if (mDesign || designCaption() || holding() || (m_driven && !byBatch))
        return;
    // A connection closed, lost or amid another's transaction is left alone:
    // reading would reopen it, and a renewed connection tells this again.
    const QSqlDatabase db = Db::main();
    if (!db.isOpen() || Db::isLost(db.connectionName()) || Db::inTransaction(db))
        return;
    Text1_Change();
    // A number typed for this cheque is the leaf in hand: it stays, and a
    // Save asks when another window stored it meanwhile.
    if (cnoOffered())
        offerNextNo();
}

bool frmMain::cnoOffered() const
{
    return cnoFromFailure || txtCno->text().isEmpty() || txtCno->text() == offeredCno;
}

// ===================================================================
// Words action and alignment
// ===================================================================

void frmMain::Command1_Click()
{
    const OneTotal once(*this);
    gWords.clear();
    if (Text1->text().isEmpty() || Text1->text() == QLatin1String("0.00")) {
        Text1->clear();
        return;
    }
    Text2->clear();
    Text6->clear();
    chFont();
    splitpayee();

    const auto amount = AmountFigures::readBack(Text1->text(), gCurSymbol);
    if (!amount || amount->raw() < 0) {
        MsgBox(QStringLiteral("Amount should be numeric "), QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
        return;
    }
    const int decimals = Runtime::amountDecimals(gDecimals);
    const QString plain = AmountFigures::plain(*amount, decimals);
    Text1->setText(plain);
    const Runtime::Currency rounded = Runtime::Currency::fromText(plain).value_or(*amount);
    Text1->setText(AmountFigures::figures(rounded, gCurSymbol, decimals));

    const AmountWords words = ChequeWords::compose(rounded, wordsSettings(*this));
    if (words.inRange) {
        formFont = Text2->font();
        const ChequeWords::Lines lines = ChequeWords::split(words.text, measure(), twipsOf(Text2).width());
        Text2->setText(lines.first);
        Text6->setPlainText(lines.second);
        gWords = Text2->text() + Text6->toPlainText();
    } else {
        MsgBox(outOfRangeMessage(), QMessageBox::Ok, QMessageBox::Information, QString(), this);
    }

    if (block == QLatin1String("1") && !Text1->text().isEmpty())
        Text1->setText(AmountFigures::closed(Text1->text(), gCurSymbol));
    // A printed leaf kept for Save keeps the number it was printed with, and
    // a number typed for this cheque stays: only an offered one is renewed.
    if (cnoFromFailure || (!holding() && cnoOffered()))
        GetNewNo();
    if (gChqLng == QLatin1String("A"))
        Text1->setText(Text1->text().remove(QLatin1Char(',')));
    if (gAmtRight)
        getPpos(Text1->text());
    formFont = Text2->font();
}

void frmMain::getPpos(const QString& figures)
{
    formFont = Text1->font();
    const QRectF box = twipsOf(Text1);
    const AmountFigures::Aligned aligned = AmountFigures::rightAligned(figures, measure(), box.width());
    Text1->setText(aligned.text);
    if (aligned.separatorLeft) {
        place(lineSep, {box.left() + *aligned.separatorLeft, box.top(), 40, box.height()});
        lineSep->show();
    } else {
        lineSep->hide();
    }
    formFont = Text2->font();
}

void frmMain::changeAlign()
{
    formFont = Combo1->font();
    if (movePayeeRight()) {
        const auto m = measure();
        const double payWidth = twipsOf(Combo1).width();
        QString payee = Combo1->currentText();
        for (int guard = 0; guard < 10000 && m(payee) + 600 < payWidth; ++guard)
            payee.prepend(QLatin1Char(' '));
        Combo1->setEditText(payee);
        if (!txtPay2->text().isEmpty()) {
            const double lineWidth = twipsOf(txtPay2).width();
            QString line = txtPay2->text();
            for (int guard = 0; guard < 10000 && m(line) + 100 < lineWidth; ++guard)
                line.prepend(QLatin1Char(' '));
            txtPay2->setText(line);
        }
    }
    if (gAmtLang != QLatin1String("Arabic"))
        return;
    formFont = Text2->font();
    const auto m = measure();
    auto starred = [&](QString text, double width) {
        for (int guard = 0; guard < 10000 && m(text) + 400 < width; ++guard)
            text.prepend(QLatin1Char('*'));
        return text;
    };
    if (!Text2->text().isEmpty())
        Text2->setText(starred(Text2->text(), twipsOf(Text2).width()));
    if (!Text6->toPlainText().isEmpty()) {
        // The second line's stars stop short of the "Amount" caption, as the
        // preview and the print cut that line.
        const QRect line = PrintEngine::clearOfCaption(twipsOf(Text6).toRect(), twipsOf(Label4).toRect());
        Text6->setPlainText(starred(Text6->toPlainText(), line.width()));
    }
}

// ===================================================================
// Save
// ===================================================================

void frmMain::Command5_Click()
{
    DeskWait::begin();
    // The held leaf is recorded as it was printed, whatever the boxes show.
    if (holding()) {
        recordHeldLeaf();
        return;
    }
    if (Text1->text().isEmpty())
        Text1->setText(QStringLiteral("0"));
    const QString party = Combo1->currentText().trimmed();
    if (party.isEmpty()) {
        MsgBox(QStringLiteral("Please enter a party name "), QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
        return;
    }
    const auto amount = AmountFigures::readBack(Text1->text(), gCurSymbol);
    if (!amount) {
        MsgBox(QStringLiteral("Amount should be numeric "), QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
        return;
    }
    QString lookupError;
    const int accKey = Label6->text().isEmpty() ? 0 : GVariables::getAccKey(Label6->text(), &lookupError);
    if (!lookupError.isEmpty()) {
        // The database could not answer: say so, rather than that no account
        // is chosen; while the last Save may have been stored, as it said.
        MsgBox(entryInHand.unsure() ? Db::withDetail(Db::unknownText(), lookupError)
                                    : QStringLiteral("The cheque could not be saved.\r\n") + lookupError,
               QMessageBox::Ok, QMessageBox::Critical, QString(), this);
        return;
    }
    if (accKey == 0) {
        MsgBox(lbl2->text().isEmpty() ? QStringLiteral("Please select a Bank Account") : lbl2->text(),
               QMessageBox::Ok, QMessageBox::Information, QString(), this);
        return;
    }
    // The register keeps the words of the amount it stores.
    const AmountWords words = ChequeWords::compose(*amount, wordsSettings(*this));
    if (!words.inRange) {
        MsgBox(outOfRangeMessage() + QStringLiteral(" The cheque is not saved."), QMessageBox::Ok,
               QMessageBox::Information, QString(), this);
        return;
    }
    const QString stored =
        ChequeWords::split(words.text, MainMod::twipsMeasure(Text2->font()), twipsOf(Text2).width()).joined();
    if (stored.size() > PreparedCheque::kMaxWords) {
        MsgBox(QStringLiteral("The amount in words is longer than the register keeps (%1 characters). "
                              "The cheque is not saved.")
                   .arg(PreparedCheque::kMaxWords),
               QMessageBox::Ok, QMessageBox::Information, QString(), this);
        return;
    }

    // The register holds this entry's record with other values, as the
    // last Save told: a second cheque only when asked for, as new work.
    const auto storeAnother = [&](const QString& held) {
        const QList<MsgButton> buttons{{QMessageBox::Yes, lblStoreAnother->text()},
                                       {QMessageBox::Cancel, lblStoreCancel->text()}};
        if (MsgBox(lblHeldInRegister->text().arg(held), buttons, QMessageBox::Cancel, QMessageBox::Question,
                   QString(), this) != QMessageBox::Yes)
            return false;
        entryInHand.another();
        return true;
    };
    if (const QString held = entryInHand.held(accKey); !held.isEmpty() && !storeAnother(held))
        return;
    // Once a Save of this entry was sent, the entry is that record,
    // whatever number the box shows since.
    const std::optional<qint64> inHand = entryInHand.number(accKey, faceCno(), cnoOffered());
    // A number left by a failed read is no number of the register: read it
    // again, or refuse with the message GetNewNo shows.
    if (cnoFromFailure && !inHand) {
        GetNewNo();
        if (cnoFromFailure)
            return;
    }

    PreparedCheque::Cheque c;
    c.accKey = accKey;
    c.compKey = gCompKey;
    c.bank = Label6->text();
    c.party = party;
    c.odate = today();
    c.cdate = dt->date();
    c.security = chSec->isChecked();
    c.amount = amount->toDouble();
    c.ref = Text3->toPlainText();
    c.cno = inHand ? int(*inHand) : faceCno();
    c.cnoOffered = !inHand && cnoOffered();
    c.userKey = gUserKey;
    c.words = stored;
    QString error;
    const Schema::FieldNames names(fieldNames());
    NumberedCheque::Result saved =
        PreparedCheque::save(Db::main(), c, &error, TakenNumber::asker(this), entryInHand.hold(accKey));
    entryInHand.saved(accKey, saved);
    // The entry's own earlier Save, its answer lost, was found stored as
    // this other record was sent: a second cheque only on the user's word.
    if (saved.other) {
        if (!storeAnother(saved.answered))
            return;
        error.clear();
        saved = PreparedCheque::save(Db::main(), c, &error, TakenNumber::asker(this), entryInHand.hold(accKey));
        entryInHand.saved(accKey, saved);
    }
    // Asked about a taken number, the user chose to record nothing: the
    // entry stays as it is.
    if (saved.outcome == NumberedCheque::Outcome::Cancelled)
        return;
    if (saved.outcome != NumberedCheque::Outcome::Stored) {
        MsgBox(notSaved(error, saved.told), QMessageBox::Ok, notSavedIcon(error), QString(), this);
        return;
    }
    // The same cheque entered again, found stored under its own number.
    if (!saved.answered.isEmpty()) {
        const OneTotal once(*this);
        MsgBox(Db::storedOnceText(saved.answered), QMessageBox::Ok, QMessageBox::Information, QString(), this);
        clearSaved();
        return;
    }
    savedClear();
}

bool frmMain::recordHeldLeaf()
{
    QString error;
    NumberedCheque::Result recorded;
    if (!heldLeaf || !PrintEngine::recordPrinted(*heldLeaf, &error, &recorded)) {
        MsgBox(notSaved(error, recorded.told), QMessageBox::Ok, notSavedIcon(error), QString(), this);
        return false;
    }
    heldLeaf.reset();
    if (recorded.duplicate)
        MsgBox(lblDuplicate->text().arg(ChequeNumbers::format(recorded.number)), QMessageBox::Ok,
               QMessageBox::Warning, QString(), this);
    savedClear();
    return true;
}

void frmMain::savedClear()
{
    // While the message is up the register holds the cheque and the amount
    // box still shows it: the day total keeps its figure until the entry is
    // cleared, or it would count the cheque twice.
    const OneTotal once(*this);
    MsgBox(QStringLiteral("Record Saved "), QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
    clearSaved();
}

void frmMain::clearSaved()
{
    entryInHand.clear();
    Combo1->setEditText(QString());
    Text1->clear();
    Text2->clear();
    Text6->clear();
    dt->setDate(today());
    chSec->setChecked(false);
    // The box offers the account's next number, so that the next Save
    // does not meet the number just stored.
    GetNewNo();
}

bool frmMain::settleHeldLeaf()
{
    if (!heldLeaf)
        return true;
    switch (MsgBox(PrintEngine::leafNamed(lblHeldAsk->text(), *heldLeaf),
                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Warning, QString(), this)) {
    case QMessageBox::Yes:
        return recordHeldLeaf();
    case QMessageBox::No:
        PrintEngine::logUnrecorded(*heldLeaf);
        heldLeaf.reset();
        return true;
    default:
        return false;
    }
}

bool frmMain::entryHeld() const
{
    return !designCaption() && (!Combo1->currentText().trimmed().isEmpty() || !Text1->text().trimmed().isEmpty());
}

QString frmMain::entryNamed(const QLabel* question) const
{
    // The amount as the program's other messages write it, without the
    // symbol, grouping or padding the amount box shows it with.
    const auto amount = AmountFigures::readBack(Text1->text(), gCurSymbol);
    return question->text().arg(Combo1->currentText().trimmed(),
                                amount ? Db::writtenAmount(amount->toDouble()) : Text1->text().trimmed());
}

bool frmMain::entryMayGo()
{
    // Nothing can be recorded or saved into the database the restore
    // replaces: a held leaf may only stay unrecorded (logged), an entry only
    // go. Enter keeps either, and the restore with it.
    if (heldLeaf) {
        if (MsgBox(PrintEngine::leafNamed(lblRestoreHeld->text(), *heldLeaf), QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::No, QMessageBox::Warning, QString(), this) != QMessageBox::Yes)
            return false;
        PrintEngine::logUnrecorded(*heldLeaf);
        heldLeaf.reset();
        return true;
    }
    return !entryHeld() || MsgBox(entryNamed(lblRestoreEntry), QMessageBox::Discard | QMessageBox::Cancel,
                                  QMessageBox::Cancel, QMessageBox::Question, QString(), this) ==
                               QMessageBox::Discard;
}

bool frmMain::entryMayEnd()
{
    // A held leaf is the entry: its own question settles it.
    if (heldLeaf)
        return settleHeldLeaf();
    if (!entryHeld())
        return true;
    switch (MsgBox(entryNamed(lblExitEntry), QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                   QMessageBox::Cancel, QMessageBox::Question, QString(), this)) {
    case QMessageBox::Save:
        // A Save that stored clears the entry; one refused keeps it, and says why.
        Command5_Click();
        return !entryHeld() && !heldLeaf;
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

// ===================================================================
// Clearing and the face as values
// ===================================================================

void frmMain::ren_Click()
{
    if (!settleHeldLeaf())
        return;
    // A new entry: a last Save cut off stays with the data layer, for its own record.
    entryInHand.clear();
    const OneTotal once(*this);
    Text1_Change();  // read once, for the date and account the face shows after clearing
    Combo1->setEditText(QString());
    Text1->clear();
    txtPay2->clear();
    Text2->clear();
    Text6->clear();
    dt->setDate(today());
    chSec->setChecked(false);
}

void frmMain::clr1()
{
    entryInHand.clear();
    const OneTotal once(*this);
    // The printed leaf's number is the register's now: the box moves on
    // from it as from an offered one.
    offeredCno = txtCno->text();
    Text1_Change();  // read once, for the date and account the face shows after clearing
    Text1->clear();
    Text2->clear();
    Text6->clear();
    Text3->clear();
    Combo1->setEditText(QString());
    txtPay2->clear();
    dt->setDate(today());
    chSec->setChecked(false);
}

std::optional<double> frmMain::faceAmount() const
{
    if (Text1->text().trimmed().isEmpty())
        return 0.0;
    const auto amount = AmountFigures::readBack(Text1->text(), gCurSymbol);
    if (!amount)
        return std::nullopt;
    return amount->toDouble();
}

QDate frmMain::faceDate() const { return chSec->isChecked() ? EntryDates::securityDate() : dt->date(); }

QHash<QString, QString> frmMain::fieldNames() const
{
    return {{QStringLiteral("party"), Label2->text()},
            {QStringLiteral("ref"), Label1->text()},
            {QStringLiteral("towords"), Label3->text()},
            {QStringLiteral("bank"), Label9->text()}};
}

QString frmMain::facePayee() const { return Combo1->currentText().trimmed(); }

QString frmMain::faceWords() const { return gWords; }

int frmMain::faceCno() const
{
    const auto n = Runtime::toNumber(txtCno->text());
    if (!n || *n < 0 || *n > std::numeric_limits<int>::max())
        return 0;
    return int(Runtime::roundHalfAway(*n));
}
