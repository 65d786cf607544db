/*
 * Builds the "Create Cheque+PV" window, where one payment cheque and its payment voucher are
 * entered together, with bill lines in a BillGrid whose total goes into the read-only amount box.
 * The constructor lays out the controls, wires the buttons and then fills the next voucher number,
 * today's dates, the payee and account lists of the cheque face, and the account's divisor.
 * openWindow either keeps a visible window that still holds unsaved entries, or unloads it and
 * builds a fresh one; given a cheque key, it runs getData and then getDetails to show the stored
 * cheque and voucher. cmd_Click saves through ChequeVoucher::saveAsking, with m_unsaved tracking
 * changes since the last load or save and m_unsure holding a save whose outcome could not be told.
 * After the first save the window swaps "Paste Excel" for the cheque and voucher print buttons.
 */
#include "vouchers/frmPVCh.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include "kit/FormEvents.h"
#include "kit/Forms.h"
#include "kit/WindowSetup.h"
#include "kit/TakenNumber.h"
#include "data/ColumnFit.h"
#include "data/Db.h"
#include "data/DbFailure.h"
#include "data/Globals.h"
#include "data/Lookups.h"
#include "data/MainMod.h"
#include "kit/WindowKit.h"
#include "runtime/Dates.h"
#include "runtime/Numbers.h"
#include "kit/LangText.h"
#include "masters/Payees.h"
#include "ui/Autocomplete.h"
#include "ui/Dialogs.h"
#include "runtime/modReg.h"
#include "vouchers/BillGrid.h"
#include "vouchers/ChequeVoucher.h"
#include "vouchers/ReportWindows.h"
#include "vouchers/VoucherPage.h"
#include "vouchers/VoucherActions.h"
#include "vouchers/VoucherPrint.h"
#include "vouchers/VoucherText.h"
#include "vouchers/modReport.h"
#include "kit/ChequeFace.h"

using WindowSetup::addControl;

namespace {

// Passed as the first argument to every modReg::getSetting call here, for the logo path and the
// "Custom" template switch.
const QString kQuillet = QStringLiteral("Quillet");
// Split on "|", this gives seven headings: SN, Bill No, Date, Description, Amount and two blank
// ones, matching o.columns = 7 below.
const QString kHeadings = QStringLiteral("SN|Bill No|Date|Description|Amount||");

// Every caption is 255 high, with its name and text taken as Latin-1.
QLabel* caption(QWidget* parent, const char* name, const char* text, int l, int t, int w)
{
    return addControl<QLabel>(parent, QString::fromLatin1(name), l, t, w, 255, QString::fromLatin1(text));
}

// When the text reads as a number, its whole part is zero-padded to the given width; for example
// "42" with 5 digits gives "00042" and "42.7" also gives "00042". A longer number such as
// "1234567" at 6 digits keeps all its digits, and text that is not a number comes back unchanged.
QString throughPattern(const QString& text, int digits)
{
    const auto n = Runtime::toNumber(text);
    return n ? QString::number(qint64(*n)).rightJustified(digits, QLatin1Char('0')) : text;
}

}  // namespace

// Sizes are given in twips, and the 10155 by 7215 window is turned into a fixed pixel size here.
frmPVCh::frmPVCh() : QWidget(nullptr, WindowSetup::fixedDialogFlags())
{
    setObjectName(QStringLiteral("frmPVCh"));
    setWindowTitle(QStringLiteral("Create Cheque+PV"));
    const int W = 10155, H = 7215;
    setFixedSize(WindowSetup::twipsToPixels(W), WindowSetup::twipsToPixels(H));
    setFont(WindowKit::tahoma(8.25));

    caption(this, "Label1(0)", "Voucher Date", 240, 270, 1335);
    dt = addControl<QDateEdit>(this, QStringLiteral("dt"), 1680, 210, 1695, 315);
    dt->setCalendarPopup(true);
    caption(this, "Label1(1)", "Paid To", 240, 670, 1335);
    // The payee list, its arrow included, ends before the "Amount" caption.
    txtPay = addControl<QComboBox>(this, QStringLiteral("txtPay"), 1680, 610, W - 3480 - 120 - 1680, 315);
    // Editable, so a payee that is not on the list can be typed. Its width works out as 10155 −
    // 3480 − 120 − 1680 = 4875, so it ends at 6555, which is 120 short of the "Amount" caption at
    // 6675.
    txtPay->setEditable(true);
    VoucherActions::cursorAtEndOnTab(txtPay);
    caption(this, "Label1(2)", "Being For", 240, 1070, 1335);
    txtBeing = addControl<QLineEdit>(this, QStringLiteral("txtBeing"), 1680, 1010, 5400, 315);
    caption(this, "Label1(3)", "Voucher Number", W - 3480, 270, 1455);
    txtNo = addControl<QLineEdit>(this, QStringLiteral("txtNo"), W - 1920, 210, 1695, 315);
    txtNo->setAlignment(Qt::AlignRight);
    QLabel* amountCaption = caption(this, "Label1(4)", "Amount", W - 3480, 670, 1455);
    amountCaption->setStyleSheet(QStringLiteral("color: darkred"));
    txtAmount = addControl<QLineEdit>(this, QStringLiteral("txtAmount"), W - 1920, 610, 1695, 315);
    txtAmount->setAlignment(Qt::AlignRight);
    // Read-only because the bill grid writes its total here (o.amount below), and getData and
    // getDetails fill it from stored records.
    txtAmount->setReadOnly(true);
    txtAmount->setText(QStringLiteral("0.00"));
    // "New " throws this window away for a fresh one through Command13_Click, but only after the
    // next number could be read and the entries may go.
    auto* Command13 = WindowKit::button(this, QStringLiteral("Command13"), QStringLiteral("New "), W - 1920, 1010,
                                        1695, 315);

    // 9915 wide, so the frames starting at 120 leave 120 at the right edge as well.
    const int inner = W - 240;
    auto* Frame1 = addControl<QGroupBox>(this, QStringLiteral("Frame1"), 120, 1440, inner, 855, QStringLiteral("Details"));
    caption(Frame1, "Label1(5)", "Cheque# ", 120, 400, 855);
    // An editable box, despite its name. It starts at "000000", and GetNewNo replaces that with
    // the chosen account's next cheque number.
    lblCNo = addControl<QLineEdit>(Frame1, QStringLiteral("lblCNo"), 1000, 370, 1335, 315);
    lblCNo->setAlignment(Qt::AlignRight);
    lblCNo->setText(QStringLiteral("000000"));
    caption(Frame1, "Label1(6)", "Cheque Date", 2520, 400, 1095);
    lblDate = addControl<QDateEdit>(Frame1, QStringLiteral("lblDate"), 3660, 370, 1455, 315);
    lblDate->setCalendarPopup(true);
    caption(Frame1, "Label1(7)", "Bank", 5240, 400, 615);
    lblBank = addControl<QComboBox>(Frame1, QStringLiteral("lblBank"), 5880, 370, 2895, 315);
    lblBank->setEditable(true);
    // A typed name is never added to the account list. Every text change still runs lblBank_Change
    // through the connection below.
    lblBank->setInsertPolicy(QComboBox::NoInsert);
    CheckCash = addControl<QCheckBox>(Frame1, QStringLiteral("CheckCash"), 8880, 400, 975, 255, QStringLiteral("Cash"));

    auto* Frame2 = addControl<QGroupBox>(this, QStringLiteral("Frame2"), 120, 2400, inner, 3495,
                                         QStringLiteral("Description"));
    FG = addControl<QTableWidget>(Frame2, QStringLiteral("FG"), 120, 240, inner - 240, 2775);
    // Laid over the grid's corner and handed to BillGrid as its in-place editor.
    Text1 = addControl<QPlainTextEdit>(Frame2, QStringLiteral("Text1"), 120, 240, 1500, 255);
    Command6 = WindowKit::button(Frame2, QStringLiteral("Command6"), QStringLiteral("Add Row"), 120, 3090, 1095, 315);
    Command7 = WindowKit::button(Frame2, QStringLiteral("Command7"), QStringLiteral("Rem Row"), 1320, 3090, 1095, 315);
    caption(Frame2, "Label1(8)", "Total", inner - 2880, 3120, 735);
    lblTotal = addControl<QLabel>(Frame2, QStringLiteral("lblTotal"), inner - 2040, 3120, 1815, 255,
                                  QStringLiteral("0.00"));
    lblTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblTotal->setFrameShape(QFrame::Panel);
    lblTotal->setFrameShadow(QFrame::Sunken);

    // Laid out hidden: nothing shows the logo row, "Blank PV" or the
    // company switch; printing still reads them.
    Label2 = caption(this, "Label2", "Logo Path", 120, 6000, 975);
    txtPath = addControl<QLineEdit>(this, QStringLiteral("txtPath"), 1200, 5970, 5895, 315);
    txtPath->setReadOnly(true);
    txtPath->setToolTip(QStringLiteral("Click Delete button to Clear"));
    // Lets eventFilter hand this box's events to VoucherActions::clearLogo.
    txtPath->installEventFilter(this);
    Command4 = WindowKit::button(this, QStringLiteral("Command4"), QStringLiteral(">>"), 7200, 5970, 495, 315);
    Check1 = addControl<QCheckBox>(this, QStringLiteral("Check1"), 7920, 6000, 2175, 255,
                                   QStringLiteral("Hide Company Name and Address"));
    chkBlank = addControl<QCheckBox>(this, QStringLiteral("chkBlank"), 0, 0, 1215, 255, QStringLiteral("Blank PV"));
    for (QWidget* w : std::initializer_list<QWidget*>{Label2, txtPath, Command4, Check1, chkBlank})
        w->hide();
    // Text2 holds the clipboard text that Command10_Click parses. txtDesc holds the stored
    // voucher's description for fillOf.
    Text2 = addControl<QPlainTextEdit>(this, QStringLiteral("Text2"), 0, 0, 15, 15);
    txtDesc = addControl<QPlainTextEdit>(this, QStringLiteral("txtDesc"), 0, 0, 15, 15);
    Text2->hide();
    txtDesc->hide();
    // lbldec holds the account's divisor text. lblRef holds the cheque key, and an empty or
    // non-numeric key reads as 0, which means a new cheque.
    lbldec = WindowKit::hiddenLabel(this, QStringLiteral("lbldec"), QString());
    lblRef = WindowKit::hiddenLabel(this, QStringLiteral("lblRef"), QString());
    lblNew = WindowKit::hiddenLabel(this, QStringLiteral("lblNew"), QString());

    QWidget* Picture1 = WindowKit::bottomBar(this, W, 615, H);
    const int right = W - 1560;
    Command2 = WindowKit::button(Picture1, QStringLiteral("Command2"), QStringLiteral("Close"), right, 120, 1335, 375);
    cmd = WindowKit::button(Picture1, QStringLiteral("cmd"), QStringLiteral("Save"), right - 1440, 120, 1335, 375);
    Command5 = WindowKit::button(Picture1, QStringLiteral("Command5"), QStringLiteral("Delete"), right - 2880, 120,
                                 1335, 375);
    // Disabled from the start; getDetails enables it only when a stored voucher is found for the
    // cheque key.
    Command5->setEnabled(false);
    Command5->hide();
    Command12 = WindowKit::button(Picture1, QStringLiteral("Command12"), QStringLiteral("Print PV"), 1560, 120, 1335,
                                  375);
    Command10 = WindowKit::button(Picture1, QStringLiteral("Command10"), QStringLiteral("Paste Excel"), 120, 120, 1335,
                                  375);
    // Placed on the same spot as "Paste Excel". After the first save of a new cheque, cmd_Click
    // hides that button and shows this one and "Print PV".
    Command11 = WindowKit::button(Picture1, QStringLiteral("Command11"), QStringLiteral("Print Cheque"), 120, 120,
                                  1335, 375);
    Command11->hide();
    Command12->hide();

    // Seven columns, with widths given for the first five. The grid edits in place with multi-line
    // text, moves on Enter, and writes its amount total into txtAmount.
    BillGrid::Options o;
    o.section = objectName();
    o.columns = 7;
    o.widths = {500, 1800, 1200, 3500, 2000};
    o.multiLine = true;
    o.editorKeys = true;
    o.enterMoves = true;
    o.total = BillGrid::Total::Amount;
    o.amount = txtAmount;
    grid = new BillGrid(FG, Text1, lblTotal, o, this);

    connect(Command6, &QPushButton::clicked, grid, &BillGrid::addRow);
    connect(Command7, &QPushButton::clicked, grid, &BillGrid::remRow);
    connect(Command10, &QPushButton::clicked, this, &frmPVCh::Command10_Click);
    connect(Command11, &QPushButton::clicked, this, &frmPVCh::Command11_Click);
    connect(Command12, &QPushButton::clicked, this, &frmPVCh::Command12_Click);
    connect(cmd, &QPushButton::clicked, this, &frmPVCh::cmd_Click);
    connect(Command2, &QPushButton::clicked, this, &frmPVCh::Command2_Click);
    connect(Command5, &QPushButton::clicked, this, &frmPVCh::Command5_Click);
    connect(Command4, &QPushButton::clicked, this, &frmPVCh::Command4_Click);
    connect(Command13, &QPushButton::clicked, this, &frmPVCh::Command13_Click);
    // Every account change, typed or picked, fetches that account's next cheque number and its
    // divisor.
    connect(lblBank, &QComboBox::currentTextChanged, this, &frmPVCh::lblBank_Change);
    Autocomplete::attach(txtPay, Payees::reader());
    FormEvents::onActivate(this, [this] { Form_Activate(); });

    // Opening: the next voucher number, the face's payees and accounts,
    // today's dates, the grid, and the face's account.
    prepareWindow(this);
    // Connects first, because getVno and the face's lists below read from the database.
    MainMod::connectDb();
    dt->setDisplayFormat(gDateFmt);
    lblDate->setDisplayFormat(gDateFmt);
    getVno();
    dt->setDate(QDate::currentDate());
    lblDate->setDate(QDate::currentDate());
    grid->setfg(kHeadings);
    // When the face does not open, both lists stay empty and the bank box stays blank.
    if (ChequeFace* face = ChequeFace::open()) {
        // Both lists come sorted from the face and go in in one call each.
        txtPay->addItems(face->payeeNames());
        lblBank->addItems(face->accountNames());
        txtPay->setCurrentIndex(-1);
        // The blocker stays in place until the end of this block, so clearing and setting the
        // account fire no change. lblBank_Change then runs exactly once below, whichever branch
        // was taken.
        const QSignalBlocker quiet(lblBank);
        lblBank->setCurrentIndex(-1);
        lblBank->setEditText(QString());
        if (!face->faceAccountName().isEmpty())
            lblBank->setEditText(face->faceAccountName());
    }
    lblBank_Change();
    // Kept true while the window is open; closeEvent sets it back to false.
    gBatchPrint = true;
    // The freshly filled window counts as having no entries, so closing it right away asks
    // nothing.
    m_unsaved.markSaved();
}

// Keys read from values: "lblRef", "lblNew" and "Command12" for a stored cheque, or "lbldec" alone
// for a divisor. A visible window whose entries may not go is returned as it is, and the values
// are ignored.
frmPVCh* frmPVCh::openWindow(const QVariantMap& values)
{
    if (frmPVCh* open = Forms::existing<frmPVCh>(); open && open->isVisible() && !open->mayLeave()) {
        WindowKit::bringForward(open);  // the user stays with the entries
        return open;
    }
    Forms::unload<frmPVCh>();  // an open one starts afresh
    auto* w = Forms::get<frmPVCh>();
    if (values.contains(QStringLiteral("lblRef"))) {
        // A missing "lblNew" reads as 0, so lblNew shows "0".
        w->lblRef->setText(QString::number(values.value(QStringLiteral("lblRef")).toInt()));
        w->lblNew->setText(QString::number(values.value(QStringLiteral("lblNew")).toInt()));
        // getData runs before getDetails: getData puts the cheque's account into the bank box, and
        // getDetails then reads the bill lines at the divisor held in lbldec.
        w->getData();
        w->getDetails();
        w->Command12->setVisible(values.value(QStringLiteral("Command12")).toBool());
        // What was just loaded counts as saved, so only the user's later edits make Close ask.
        w->m_unsaved.markSaved();
    } else if (values.contains(QStringLiteral("lbldec"))) {
        w->lbldec->setText(values.value(QStringLiteral("lbldec")).toString());
        w->showNoAmountAtDecimals();
    }
    WindowKit::bringForward(w);
    return w;
}

// Looks up the text for this window's name and key, with the English given as the fallback.
QString frmPVCh::message(const char* key, const char* english) const
{
    return VoucherText::message(objectName(), QString::fromLatin1(key), QString::fromUtf8(english));
}

int frmPVCh::chequeKey() const { return lblRef->text().trimmed().toInt(); }

// Runs on each activation, so a divisor or logo changed elsewhere shows when the user comes back.
// A missing logo setting reads as "None".
void frmPVCh::Form_Activate()
{
    readBankDec();
    txtPath->setText(modReg::getSetting(kQuillet, QStringLiteral("Settings"), QStringLiteral("Logo"),
                                        QStringLiteral("None")));
}

// Returns an empty string after warning the user when the number cannot be read, so each caller
// decides what stays shown.
QString frmPVCh::readVno()
{
    QString error;
    const QString next = VoucherRecords::nextNumber(Db::main(), VoucherRecords::Kind::Payment, gCompKey, &error);
    if (next.isEmpty())
        MsgBox(message("lblNoNumber", "The next voucher number could not be read:\n%1").arg(error), QMessageBox::Ok,
               QMessageBox::Warning, QString(), this);
    return next;
}

void frmPVCh::getVno()
{
    // A failed read keeps the number shown.
    if (const QString next = readVno(); !next.isEmpty())
        txtNo->setText(next);
}

void frmPVCh::Command13_Click()
{
    // Read before anything goes: a window whose next number cannot be read
    // stays as it is, with the numbers it showed.
    if (readVno().isEmpty() || !mayLeave())
        return;
    m_unsaved.leave();
    openWindow({});
}

void frmPVCh::GetNewNo()
{
    // Whatever a batch window's recording switch says: it keeps the numbers
    // a batch run puts on the face, and no batch numbers this window's
    // cheque. A failed read keeps the number shown (Save checks it under
    // the account's number lock), never 000001 in its place.
    if (const QString next = ChequeVoucher::nextChequeNo(lblBank->currentText()); !next.isEmpty())
        lblCNo->setText(next);
}

void frmPVCh::lblBank_Change()
{
    // The cheque number first, then the divisor, for the account now named in the box.
    GetNewNo();
    readBankDec();
}

// On success the divisor goes into lbldec, into the global gAmtFormat that other windows share,
// and into the grid. The amount box is then reformatted if it holds zero.
void frmPVCh::readBankDec()
{
    // A failed read keeps the divisor shown: amounts stay at their decimals.
    QString why;
    const QString dec = MainMod::getBankDec(lblBank->currentText(), &why);
    if (!why.isEmpty()) {
        LangText::showAccountFailure(this, why);
        return;
    }
    lbldec->setText(dec);
    gAmtFormat = ChequeVoucher::amountFormat(lbldec->text());
    grid->setDivisor(dec);
    showNoAmountAtDecimals();
}

void frmPVCh::showNoAmountAtDecimals()
{
    // Until the bills give an amount, the box shows none at the account's decimals.
    if (Runtime::leadingNumber(txtAmount->text()) == 0)
        txtAmount->setText(Runtime::plainAmount(0.0, Runtime::amountDecimals(lbldec->text())));
}

// The voucher number and date are refreshed even when no cheque is found for the key. A failed
// account read stops the method before any cheque field is filled.
void frmPVCh::getData()
{
    getVno();
    dt->setDate(QDate::currentDate());
    const auto c = VoucherRecords::cheque(Db::main(), gCompKey, chequeKey());
    if (!c)
        return;
    QString why;
    const QString accBank = GVariables::getAccBank(c->accKey, &why);
    if (!why.isEmpty()) {
        LangText::showAccountFailure(this, why);
        return;
    }
    lblBank->setEditText(accBank);
    // The cheque number is padded to six digits, so 42 shows as "000042".
    lblCNo->setText(QString::number(c->cno).rightJustified(6, QLatin1Char('0')));
    lblDate->setDate(c->cdate);
    txtPay->setEditText(c->party);
    txtAmount->setText(Runtime::plainAmount(c->amt, Runtime::amountDecimals(lbldec->text())));
    txtBeing->setText(c->ref);
}

void frmPVCh::getDetails()
{
    // Only a stored voucher overrides the fields that getData filled, and only then is Delete
    // enabled. The bill lines below are read whether or not one was found.
    if (const auto v = VoucherRecords::find(Db::main(), VoucherRecords::Kind::Payment, gCompKey, chequeKey())) {
        txtNo->setText(throughPattern(v->number, 5));
        lblBank->setEditText(v->bank);
        txtDesc->setPlainText(v->description);
        lblCNo->setText(throughPattern(v->chequeNo, 6));
        txtAmount->setText(
            Runtime::plainAmount(Runtime::toNumber(v->amount).value_or(0), Runtime::amountDecimals(lbldec->text())));
        txtBeing->setText(v->being);
        txtPay->setEditText(v->party);
        lblDate->setDate(v->chequeDate);
        dt->setDate(v->voucherDate);
        Command5->setEnabled(true);
    }
    QString error;
    // The lines at the decimals of the bank box's account (lbldec, read as the
    // box was filled), as the total and the print show them.
    grid->addFG(VoucherRecords::lines(Db::main(), VoucherRecords::Kind::Payment, gCompKey, chequeKey(),
                                      lbldec->text(), &error));
    // The total is the lines' sum; the amount box keeps the stored cheque's.
    grid->getTot(false);
    if (!error.isEmpty())
        MsgBox(message("lblNoLines", "The bill lines could not be read:\n%1").arg(error), QMessageBox::Ok,
               QMessageBox::Warning, QString(), this);
    // The Cash box is cleared on every load, whatever was stored before.
    CheckCash->setChecked(false);
}

bool frmPVCh::cmd_Click()
{
    // Commits any text still in the in-place editor, so the grid lines and total read below
    // include it.
    grid->plainCommit();
    // A zero amount stores nothing unless the user answers Yes, and No is the default button.
    if (Runtime::leadingNumber(txtAmount->text()) == 0 &&
        MsgBox(QStringLiteral("Cannot Save. Amount is Zero. Do you want to continue?"),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::Question, QString(), this) !=
            QMessageBox::Yes)
        return false;
    // Stored work saved again unchanged stores nothing and says so; one
    // whose last Save may have been stored goes on to be asked about.
    if (chequeKey() != 0 && !m_unsaved.changed() && !m_unsure.pending()) {
        MsgBox(message("lblSavedAlready", "The cheque and its voucher are saved already, and nothing has changed "
                                          "since: nothing was stored again."),
               QMessageBox::Ok, QMessageBox::Information, QString(), this);
        return true;
    }
    // The entry is copied from the boxes as they show now, with the lines taken from the grid.
    ChequeVoucher::Entry e;
    e.voucherNo = txtNo->text();
    e.voucherDate = dt->date();
    e.chequeNo = lblCNo->text();
    e.chequeDate = lblDate->date();
    e.bank = lblBank->currentText();
    e.payee = txtPay->currentText();
    e.amount = txtAmount->text();
    e.being = txtBeing->text();
    e.lines = grid->lines();
    // Taken before the save, because a successful save of a new cheque puts its key into lblRef
    // further down.
    const bool isNew = chequeKey() == 0;
    // A text too long for its column is named as this window captions it.
    const Schema::FieldNames named(VoucherActions::fieldNames(this, *grid));
    // TakenNumber::asker lets the save ask the user when a number is already taken. &m_unsure lets
    // it record a save whose outcome could not be told.
    const ChequeVoucher::Outcome o =
        ChequeVoucher::saveAsking(Db::main(), gCompKey, gUserKey, gUserType, chequeKey(), e, TakenNumber::asker(this),
                                  &m_unsure);
    // The number the cheque was offered and took.
    if (e.chequeNo != lblCNo->text())
        lblCNo->setText(e.chequeNo);
    // Runs for every outcome, including the refusals below.
    m_unsaved.markSent();
    QString text;
    switch (o.result) {
    case ChequeVoucher::Result::Saved:
        break;
    case ChequeVoucher::Result::NoVoucherNo:
        text = message("lblNoVoucherNo", "The voucher has no number. Give it its number; nothing was saved.");
        break;
    case ChequeVoucher::Result::NoBankOrPayee:
        text = QStringLiteral("Please select bank name and Party Name");
        break;
    case ChequeVoucher::Result::BadBillAmount:
        text = QStringLiteral("Cannot Save. Amount Should be numeric");
        break;
    case ChequeVoucher::Result::BadChequeNo:
        text = message("lblBadCno", "The cheque number \"%1\" is not a whole number. Nothing was saved.").arg(o.detail);
        break;
    case ChequeVoucher::Result::ZeroChequeNo:
        text = message("lblZeroCno", "The cheque number 000000 numbers no leaf. Give the cheque its number; nothing "
                                     "was saved.");
        break;
    case ChequeVoucher::Result::Denied:
        text = QStringLiteral("Access Denied") + QString(27, QLatin1Char(' '));
        break;
    case ChequeVoucher::Result::UnknownBank:
        text = message("lblNoAccount", "No account of this company is named \"%1\". Nothing was saved.").arg(o.detail);
        break;
    case ChequeVoucher::Result::Duplicate:
        text = message("lblDuplicate", "Voucher number %1 is already used by another voucher. Nothing was saved.")
                   .arg(o.detail);
        break;
    case ChequeVoucher::Result::NotFound:
        text = message("lblNoCheque", "The cheque of this voucher was not found. Nothing was saved.");
        break;
    // Returns without any message, since the user has just chosen this.
    case ChequeVoucher::Result::Cancelled:  // asked about the number, the user chose to store nothing
        return false;
    case ChequeVoucher::Result::NumberTaken:  // asked about above until it is not
    case ChequeVoucher::Result::Failed:
        // A save cut off says in its own sentence what may have been stored.
        // So does the user's Stop of a wait for another desk.
        text = m_unsure.spoke() || Db::lockWaitStopped(o.detail)
                   ? o.detail
                   : message("lblFailed", "The cheque and its voucher could not be saved. Nothing was stored.\n%1")
                         .arg(o.detail);
        // Found stored with other values: the window keeps the entry, and
        // its next Save rewrites the stored cheque.
        if (m_unsure.spoke() && isNew && o.key > 0) {
            lblRef->setText(QString::number(o.key));
            lblNew->setText(QString::number(o.key));
        }
        break;
    }
    if (!text.isEmpty()) {
        // A stopped lock wait is shown as information; every other refusal or failure is shown
        // without an icon.
        MsgBox(text, QMessageBox::Ok, Db::lockWaitStopped(text) ? QMessageBox::Information : QMessageBox::NoIcon,
               QString(), this);
        return false;
    }
    grid->dropBlankLines();  // the grid shows what was stored
    m_unsaved.markSaved();
    // From now on chequeKey() is the stored key, so the next Save rewrites this cheque instead of
    // adding another.
    if (isNew) {
        // Set only now: a refused save must not close the next preview.
        gPVPrint = true;
        lblRef->setText(QString::number(o.key));
        lblNew->setText(QString::number(o.key));
        Command10->hide();
        Command11->show();
        Command12->show();
    }
    // Saved, or saved over what an earlier press stored, as the detail tells.
    MsgBox(o.detail.isEmpty() ? message("lblSaved", "The cheque and its voucher are saved.") : o.detail,
           QMessageBox::Ok, QMessageBox::Information,
           QString(), this);
    return true;
}

// Clipboard text goes through the hidden Text2. The headings are set again before the parsed lines
// are added, and pasted lines are dated today.
void frmPVCh::Command10_Click()
{
    Text2->setPlainText(QApplication::clipboard()->text());
    grid->setfg(kHeadings);
    const QList<VoucherRecords::Line> lines = ChequeVoucher::pasteLines(Text2->toPlainText(), QDate::currentDate());
    grid->addFG(lines);
    grid->getTot();
}

// Prints the cheque on the face from the window's current values, without storing anything.
bool frmPVCh::Command11_Click()
{
    grid->plainCommit();
    // The face would print a blank amount.
    if (Runtime::leadingNumber(txtAmount->text()) == 0) {
        MsgBox(message("lblZero", "The amount is 0: there is no cheque to print."), QMessageBox::Ok,
               QMessageBox::NoIcon, QString(), this);
        return false;
    }
    ChequeFace* face = ChequeFace::open();
    if (!face)
        return false;
    if (face->refusedInDesign() || face->refusedWhileHolding())
        return false;
    const QString bank = lblBank->currentText().trimmed();
    int index = 0;
    // The search starts at caption 2 and stops at the first match, ignoring case. An index still
    // at 0 means no caption matched.
    for (int i = 2; i <= face->banknameCount() && index == 0; ++i)
        if (face->banknameCaption(i).compare(bank, Qt::CaseInsensitive) == 0)
            index = i;
    if (index == 0) {
        MsgBox(message("lblNoFace", "The cheque face has no account named \"%1\". Nothing was printed.").arg(bank),
               QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
        return false;
    }
    gBatchPrint = true;
    gAddToReport = false;
    // Selects the matched account on the face before the driven print, so the face prints on that
    // account.
    face->bankname_Click(index);
    const ChequeFace::DrivenCheque cheque{txtPay->currentText(), lblDate->date(), txtAmount->text(), txtBeing->text(),
                                       lblCNo->text()};
    return face->printDriven(cheque);
}

// Prints only once the window holds a cheque key, that is after a load or a save.
void frmPVCh::Command12_Click()
{
    grid->plainCommit();
    if (!lblRef->text().isEmpty())
        printPV1(chequeKey());
}

// With the "Custom" setting on, the account's own report template is used. Its file name carries
// the account key, so account 7 gives "rptChPv7.rpt". Otherwise the built-in page is filled
// through fillOf.
void frmPVCh::printPV1(int key)
{
    if (VoucherPrint::useTemplate(modReg::getSetting(kQuillet, QStringLiteral("Settings"), QStringLiteral("Custom"),
                                                     QStringLiteral("0")))) {
        // The account's template is named by its key: a failed read names
        // none, and is told as it failed.
        QString why;
        const int account = GVariables::getAccKey(lblBank->currentText(), &why);
        if (!why.isEmpty()) {
            LangText::showAccountFailure(this, why);
            return;
        }
        const QString file =
            modReport::templatePath(QStringLiteral("Reports"), QStringLiteral("rptChPv%1.rpt").arg(account));
        // The report footer's "words" field receives the same words that the built-in page prints.
        if (modReport::openReport(file, QString(),
                                  ChequeVoucher::templateValues(key, txtAmount->text(), CheckCash->isChecked()),
                                  Runtime::amountDecimals(lbldec->text()),
                                  {{QStringLiteral("ReportFooter"), QStringLiteral("words"), amountWords()}}))
            frmRPV::showReport(modReport::gCrReport);
        return;
    }
    frmRP::openFilled(fillOf());
}

// The page's amount in words, the template's as the built-in one's.
QString frmPVCh::amountWords() const
{
    return ChequeVoucher::voucherWords(gFmtLng, txtAmount->text(), lbldec->text());
}

// Dates use gDateFmt. The figures and words come from the amount and the divisor, and the grid
// copies its own lines into the page.
VoucherFill frmPVCh::fillOf()
{
    VoucherFill f;
    VoucherPrint::fillCompany(f, gCompKey);
    f.hideCompany = Check1->isChecked();
    f.logoPath = txtPath->text();
    f.cash = CheckCash->isChecked();
    f.voucherNo = txtNo->text();
    f.voucherDate = Runtime::formatDate(dt->date(), gDateFmt);
    f.payee = txtPay->currentText();
    f.being = txtBeing->text();
    f.chequeNo = lblCNo->text();
    f.chequeDate = Runtime::formatDate(lblDate->date(), gDateFmt);
    f.bank = lblBank->currentText();
    f.figures = ChequeVoucher::voucherFigures(txtAmount->text(), lbldec->text());
    f.words = amountWords();
    f.total = lblTotal->text();
    f.description = txtDesc->toPlainText();
    grid->copyFlex(f);
    return f;
}

// This is the snapshot that m_unsaved compares to decide whether anything changed. Dates are
// compared as ISO text, independent of the display format. The amount and Cash box are not part of
// it.
VoucherActions::Entries frmPVCh::entries() const
{
    return {{txtNo->text(), dt->date().toString(Qt::ISODate), lblCNo->text(), lblDate->date().toString(Qt::ISODate),
             lblBank->currentText(), txtPay->currentText(), txtBeing->text()},
            grid->typedLines()};
}

// After a Yes to any question, leave() lets the window go without asking again.
void frmPVCh::Command2_Click()
{
    if (mayLeave())
        m_unsaved.leave();
}

// The chosen picture goes into txtPath under the "Settings" section.
void frmPVCh::Command4_Click()
{
    VoucherActions::chooseLogo(this, txtPath, QStringLiteral("Settings"), message("lblLogo", "Select the logo picture"));
}

// Deletes the voucher of the current cheque key, after asking with the prompt given here.
void frmPVCh::Command5_Click()
{
    VoucherActions::deleteVoucher(this, QStringLiteral("Do you want to Delete the Voucher "),
                                  VoucherRecords::Kind::Payment, chequeKey(),
                                  message("lblNotDeleted", "The voucher could not be deleted:\n%1"));
}

bool frmPVCh::eventFilter(QObject* watched, QEvent* event)
{
    // When clearLogo handles the event for txtPath, the event goes no further.
    if (VoucherActions::clearLogo(watched, event, txtPath, QStringLiteral("Settings"), QStringLiteral("None")))
        return true;
    return QWidget::eventFilter(watched, event);
}

void frmPVCh::closeEvent(QCloseEvent* e)
{
    // The window's close box asks as "Close" does; the program's own closing
    // (after the question, a Delete, a new opening or an unload) does not.
    if (!m_unsaved.mayClose()) {
        e->ignore();
        return;
    }
    // Undoes the gBatchPrint that the constructor and Command11_Click set.
    gBatchPrint = false;
    // Tells the user, if needed, that a save of this voucher may or may not have been stored.
    WindowKit::tellUnsureOnClose(this, m_unsure);
    QWidget::closeEvent(e);
}
