/*
 * Builds the payment and receipt voucher windows from one widget class laid out in twips; the kind
 * picks the captions, fonts, grid options and which controls show. openWindow checks the cheque,
 * reuses or creates the window, and puts the cheque key in the hidden lblRef. It then runs getSub
 * for the divisor and checkPV, which fills the window from the stored voucher (getDetails) or from
 * the cheque (getData). Save turns the fields into a VoucherRecords::Voucher, calls
 * VoucherRecords::save with the window's unsure hold, reports any refusal, then reloads and
 * prints. The divisor lives in m_divisor and is copied into the program-wide gVchDec (and, for
 * payments, gAmtFormat) on load and on each activation, because the grid total and printing read
 * those globals.
 */
#include "vouchers/VoucherWindows.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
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
#include "data/ColumnFit.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/Lookups.h"
#include "data/MainMod.h"
#include "kit/WindowKit.h"
#include "runtime/Dates.h"
#include "runtime/Numbers.h"
#include "ui/Dialogs.h"
#include "runtime/modReg.h"
#include "vouchers/BillGrid.h"
#include "vouchers/VoucherActions.h"
#include "vouchers/ReportWindows.h"
#include "vouchers/VoucherPage.h"
#include "vouchers/VoucherPrint.h"
#include "vouchers/VoucherText.h"
#include "vouchers/modReport.h"

using WindowSetup::addControl;
using Kind = VoucherRecords::Kind;

namespace {

// The application name under which the per-company logo path and the Custom print switch are read.
const QString kQuillet = QStringLiteral("Quillet");

// The payment's amount box: grouped, at the account's decimals.
QString groupedAt(double amount, const QString& divisor)
{
    // A divisor whose amountDecimals is 3 gives three places, so 1234.5 shows as "1,234.500"; any
    // other divisor shows "1,234.50".
    return Runtime::formatNumber(amount, Runtime::amountDecimals(divisor) == 3 ? u"#,##0.000" : u"#,##0.00");
}

QLabel* caption(QWidget* parent, const char* name, const char* text, int l, int t, int w, int h = 255)
{
    return addControl<QLabel>(parent, QString::fromLatin1(name), l, t, w, h, QString::fromLatin1(text));
}

// A sunken panel for values the window fills in itself rather than the user typing them.
QLabel* valueLabel(QWidget* parent, const char* name, int l, int t, int w)
{
    auto* v = addControl<QLabel>(parent, QString::fromLatin1(name), l, t, w, 255);
    v->setFrameShape(QFrame::Panel);
    v->setFrameShadow(QFrame::Sunken);
    return v;
}

// A stored number shown through its pattern ("00000", "000000"); a text
// that is no number as it stands.
QString throughPattern(const QString& text, QStringView pattern)
{
    // For example "12" through "00000" shows as "00012"; a text toNumber rejects passes unchanged.
    const auto n = Runtime::toNumber(text);
    return n ? Runtime::formatNumber(*n, pattern) : text;
}

// Logo settings use the company key as their section, so each company keeps its own logo path.
QString logoSection() { return QString::number(gCompKey); }

}  // namespace

VoucherWindow::VoucherWindow(Kind kind, const char* name, const char* title, QSize twips)
    : QWidget(nullptr, WindowSetup::fixedDialogFlags()), m_kind(kind)
{
    const bool pay = kind == Kind::Payment;
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(QString::fromLatin1(title));
    // Sizes come in twips and are converted here; every control position below is also given in
    // twips.
    setFixedSize(WindowSetup::twipsToPixels(twips.width()), WindowSetup::twipsToPixels(twips.height()));

    caption(this, "Label1(0)", "Voucher Date", 240, 270, 1335);
    dt = addControl<QDateEdit>(this, QStringLiteral("dt"), 1680, 210, 1695, 315);
    dt->setCalendarPopup(true);
    caption(this, "Label1(1)", pay ? "Paid To" : "Received From", 240, 670, 1335);
    // The payee box ends before the "Amount" caption of the right column.
    txtPay = addControl<QLineEdit>(this, QStringLiteral("txtPay"), 1680, 610,
                                   std::min(5400, twips.width() - 3480 - 120 - 1680), 315);
    // The payee box's width works out to min(5400, 5505) = 5400 in the 10785-twip payment window,
    // and to 4980 in the 10260-twip receipt window.
    VoucherActions::cursorAtEndOnTab(txtPay);
    caption(this, "Label1(2)", "Being For", 240, 1070, 1335);
    txtBeing = addControl<QLineEdit>(this, QStringLiteral("txtBeing"), 1680, 1010, 5400, 315);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(9);
    txtPay->setFont(arial);
    // The receipt's "Being For" box uses Tahoma 8.25, while the payment keeps Arial 9 for both
    // boxes.
    txtBeing->setFont(pay ? arial : WindowKit::tahoma(8.25));
    // The right column is placed from the window's right edge (caption at width − 3480, box at
    // width − 1920), so it sits the same way in both window widths.
    caption(this, "Label1(3)", "Voucher Number", twips.width() - 3480, 270, 1455);
    txtNo = addControl<QLineEdit>(this, QStringLiteral("txtNo"), twips.width() - 1920, 210, 1695, 315);
    txtNo->setAlignment(Qt::AlignRight);
    caption(this, "Label1(4)", "Amount", twips.width() - 3480, 670, 1455);
    txtAmount = addControl<QLineEdit>(this, QStringLiteral("txtAmount"), twips.width() - 1920, 610, 1695, 315);
    txtAmount->setAlignment(Qt::AlignRight);
    // A payment's amount comes from the cheque and cannot be typed; a receipt's amount can be
    // edited.
    txtAmount->setReadOnly(pay);

    // The frames are inset 120 twips on each side.
    const int inner = twips.width() - 240;
    Frame1 = addControl<QGroupBox>(this, QStringLiteral("Frame1"), 120, 1440, inner, 855, QStringLiteral("Details"));
    caption(Frame1, "Label1(5)", "Cheque# ", 120, 400, 855);
    lblCno = valueLabel(Frame1, "lblCno", 1000, 400, 1335);
    caption(Frame1, "Label1(6)", "Cheque Date", 2520, 400, 1095);
    lblDate = valueLabel(Frame1, "lblDate", 3660, 400, 1335);
    caption(Frame1, "Label1(7)", "Bank", 5160, 400, 615);
    lblBank = valueLabel(Frame1, "lblBank", 5820, 400, 2895);
    // Only fillOf reads this box, for printing; the stored voucher has no field for it.
    CheckCash = addControl<QCheckBox>(Frame1, QStringLiteral("CheckCash"), 8880, 400, 975, 255, QStringLiteral("Cash"));

    Frame2 = addControl<QGroupBox>(this, QStringLiteral("Frame2"), 120, 2400, inner, 2895,
                                   QStringLiteral("Description"));
    FG = addControl<QTableWidget>(Frame2, QStringLiteral("FG"), 120, 240, inner - 240, 2175);
    Text1 = addControl<QPlainTextEdit>(Frame2, QStringLiteral("Text1"), 120, 240, 1500, 255);
    Command6 = WindowKit::button(Frame2, QStringLiteral("Command6"), QStringLiteral("Add Row"), 120, 2490, 1095, 315);
    Command7 = WindowKit::button(Frame2, QStringLiteral("Command7"), QStringLiteral("Rem Row"), 1320, 2490, 1095, 315);
    caption(Frame2, pay ? "Label1(8)" : "Label4", pay ? "Total" : "Total ", inner - 2880, 2520, 735);
    lblTotal = valueLabel(Frame2, pay ? "lblTotal" : "Label3", inner - 2040, 2520, 1815);
    lblTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The logo row is laid out from the window's right edge, so the box's
    // caption ends inside the window.
    const int logoTop = 5400;
    // Payment: checkLeft = min(7920, 7890) = 7890, buttonLeft = min(7200, 7275) = 7200, and the
    // path box is 5895 wide. Receipt: 7365, 6750 and 5445.
    const int checkLeft = std::min(7920, twips.width() - 120 - 2775);
    const int buttonLeft = std::min(7200, checkLeft - 120 - 495);
    Label2 = caption(this, "Label2", "Logo Path", 120, logoTop + 30, 975);
    txtPath = addControl<QLineEdit>(this, QStringLiteral("txtPath"), 1200, logoTop, buttonLeft - 105 - 1200, 315);
    txtPath->setReadOnly(true);
    txtPath->setToolTip(QStringLiteral("Click Delete button to Clear"));
    // Events of the read-only path box go through eventFilter, where VoucherActions::clearLogo may
    // take the Delete that the tooltip names.
    txtPath->installEventFilter(this);
    Command4 = WindowKit::button(this, QStringLiteral("Command4"), QStringLiteral(">>"),
                                 buttonLeft, logoTop, 495, 315);
    Check1 = addControl<QCheckBox>(this, QStringLiteral("Check1"), checkLeft, logoTop + 30, 2775, 255,
                                   QStringLiteral("Hide Company Name and Address"));
    if (pay) {
        // Laid out out of reach in the payment window; printing still reads it.
        Label2->hide();
        Check1->hide();
    }

    // The buttons sit on a 615-twip bottom bar, placed leftward from the right edge in 1440-twip
    // steps: Close, Save, Print, Delete.
    Picture1 = WindowKit::bottomBar(this, twips.width(), 615, twips.height());
    const int right = twips.width() - 1560;
    Command2 = WindowKit::button(Picture1, QStringLiteral("Command2"), QStringLiteral("Close"), right, 120, 1335, 375);
    cmd = WindowKit::button(Picture1, QStringLiteral("cmd"), QStringLiteral("Save"), right - 1440, 120, 1335, 375);
    Command1 = WindowKit::button(Picture1, QStringLiteral("Command1"), QStringLiteral("Print"), right - 2880, 120,
                                 1335, 375);
    Command5 = WindowKit::button(Picture1, QStringLiteral("Command5"), QStringLiteral("Delete"), right - 4320, 120,
                                 1335, 375);
    // The payment's Delete starts disabled and is enabled only when getDetails loads a stored
    // voucher; the receipt's stays enabled.
    Command5->setEnabled(!pay);
    Command3 = WindowKit::button(this, QStringLiteral("Command3"), QStringLiteral("Cancel"), 0, 0, 15, 15);
    Command3->hide();

    // txtDesc is hidden but still holds the stored description; save and printing read it.
    txtDesc = addControl<QPlainTextEdit>(this, QStringLiteral("txtDesc"), 120, logoTop, 15, 15);
    txtDesc->hide();
    // lblRef holds the cheque key as text for chequeKey(); lblNew gets the same key when a stored
    // voucher exists and is blank for a new one.
    lblRef = WindowKit::hiddenLabel(this, QStringLiteral("lblRef"), QString());
    lblNew = WindowKit::hiddenLabel(this, QStringLiteral("lblNew"), QString());
    if (pay) {
        // These two labels exist only in the payment window; elsewhere the pointers stay null, so
        // setFormats, getDetails and clearVoucher test them before use.
        lblWords = WindowKit::hiddenLabel(this, QStringLiteral("lblWords"), QString());
        lblDec = WindowKit::hiddenLabel(this, QStringLiteral("lblDec"), QString());
    }
    // lbl1 is the delete question; lbl2 is the grid header spec that setfg lays the grid out from
    // each time it is reset.
    lbl1 = WindowKit::hiddenLabel(this, QStringLiteral("lbl1"), QStringLiteral("Do you want to Delete the Voucher "));
    lbl2 = WindowKit::hiddenLabel(this, QStringLiteral("lbl2"),
                                  QStringLiteral("^SN|<Bill No|^Date|<Description|>Amount|"));

    // Payment: six column widths, multi-line cells and editor keys. Receipt: five widths, with the
    // total recomputed whenever the cell changes.
    BillGrid::Options o;
    o.section = objectName();
    o.widths = pay ? QList<int>{500, 1500, 1200, 3800, 1500, 2500} : QList<int>{500, 1500, 1500, 4000, 1500};
    o.multiLine = pay;
    o.editorKeys = pay;
    o.totalOnCellMove = !pay;
    o.total = pay ? BillGrid::Total::Payment : BillGrid::Total::Receipt;
    grid = new BillGrid(FG, Text1, lblTotal, o, this);

    connect(Command6, &QPushButton::clicked, grid, &BillGrid::addRow);
    connect(Command7, &QPushButton::clicked, grid, &BillGrid::remRow);
    connect(Command4, &QPushButton::clicked, this, &VoucherWindow::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &VoucherWindow::Command5_Click);
    connect(cmd, &QPushButton::clicked, this, &VoucherWindow::cmd_Click);
    connect(Command1, &QPushButton::clicked, this, &VoucherWindow::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &VoucherWindow::Command2_Click);
    // Form_Activate runs on every activation, not only the first.
    FormEvents::onActivate(this, [this] { Form_Activate(); });
}

// Called from each subclass constructor after it adds its own controls. The date format is set
// before any date is shown, and the grid is laid out from lbl2.
void VoucherWindow::Form_Load()
{
    prepareWindow(this);
    dt->setDisplayFormat(gDateFmt);
    MainMod::connectDb();
    grid->setfg(lbl2->text());
}

// The window's object name is the language section, so frmPV and frmRV each keep their own texts.
QString VoucherWindow::message(const char* key, const char* english) const
{
    return VoucherText::message(objectName(), QString::fromLatin1(key), QString::fromUtf8(english));
}

// A blank or non-numeric lblRef gives 0, because QString::toInt returns 0 when it fails.
int VoucherWindow::chequeKey() const { return lblRef->text().trimmed().toInt(); }

void VoucherWindow::Form_Activate()
{
    // Reread on each activation, so a logo chosen in another window of the same company shows
    // here; "None" when nothing is set.
    txtPath->setText(modReg::getSetting(kQuillet, logoSection(), QStringLiteral("Logo"), QStringLiteral("None")));
    // The grid's total and printing read the divisor program-wide: it is
    // this window's again whenever the user comes back to it.
    gVchDec = m_divisor;
    setFormats();
}

void VoucherWindow::setFormats()
{
    // Only the payment window has lblDec, so a receipt leaves gAmtFormat as it was; on a payment,
    // divisor "1000" sets "0.000" and any other "0.00".
    if (!lblDec)
        return;
    lblDec->setText(m_divisor);
    gAmtFormat = m_divisor == QLatin1String("1000") ? QStringLiteral("0.000") : QStringLiteral("0.00");
}

// Must run before checkPV, because getData and getDetails format amounts with m_divisor;
// openWindow keeps that order.
void VoucherWindow::getSub()
{
    m_divisor = VoucherRecords::subUnit(Db::main(), gCompKey, chequeKey());
    gVchDec = m_divisor;
    grid->setDivisor(m_divisor);
}

// The stored voucher wins: when one exists, its row and lines are shown; otherwise a new voucher
// is filled from the cheque.
void VoucherWindow::checkPV()
{
    setFormats();
    if (VoucherRecords::find(Db::main(), m_kind, gCompKey, chequeKey())) {
        lblNew->setText(lblRef->text());
        getDetails();
    } else {
        lblNew->clear();
        getData();
    }
    // What was just loaded becomes the saved state, so only later typing counts as unsaved.
    m_unsaved.markSaved();
}

VoucherActions::Entries VoucherWindow::entries() const
{
    // The date goes in as ISO text, so it compares the same whatever the display format is.
    return {{txtNo->text(), dt->date().toString(Qt::ISODate), txtPay->text(), txtBeing->text(), txtAmount->text()},
            grid->typedLines()};
}

void VoucherWindow::getVno()
{
    QString error;
    txtNo->setText(VoucherRecords::nextNumber(Db::main(), m_kind, gCompKey, &error));
    // nextNumber returns at least "00001" when its read succeeds, so an empty box means the read
    // failed.
    if (txtNo->text().isEmpty())
        MsgBox(message("lblNoNumber", "The next voucher number could not be read:\n%1").arg(error), QMessageBox::Ok,
               QMessageBox::Warning, QString(), this);
}

// A new voucher gets the next number and today's date. If the cheque cannot be read, the cheque
// fields stay blank.
void VoucherWindow::getData()
{
    getVno();
    dt->setDate(QDate::currentDate());
    if (const auto c = VoucherRecords::cheque(Db::main(), gCompKey, chequeKey())) {
        // The cheque number is shown as six digits: 42 becomes "000042".
        lblCno->setText(Runtime::formatNumber(double(c->cno), u"000000"));
        lblDate->setText(Runtime::formatDate(c->cdate, gDateFmt));
        lblBank->setText(MainMod::getBankName(c->accKey));
        txtPay->setText(c->party);
        if (m_kind == Kind::Payment) {
            txtAmount->setText(groupedAt(c->amt, m_divisor));
            // Words are copied only when the cheque has them; otherwise the label keeps its text,
            // which clearVoucher empties when a window is reused.
            if (!c->words.isEmpty())
                lblWords->setText(c->words);
        } else {
            // A receipt shows the received amount plain, at the account's decimals, and it can be
            // edited.
            txtAmount->setText(Runtime::plainAmount(c->amtRec, Runtime::amountDecimals(m_divisor)));
        }
        txtBeing->setText(c->ref);
    }
    if (m_kind == Kind::Payment)
        grid->getTot();
}

void VoucherWindow::getDetails()
{
    const auto v = VoucherRecords::find(Db::main(), m_kind, gCompKey, chequeKey());
    if (v) {
        txtNo->setText(throughPattern(v->number, u"00000"));
        lblBank->setText(v->bank);
        txtDesc->setPlainText(v->description);
        lblCno->setText(throughPattern(v->chequeNo, u"000000"));
        // The stored amount is text; one that is not a number shows as 0. For example "1500.000"
        // on a payment with divisor "1000" shows "1,500.000".
        const double amount = Runtime::toNumber(v->amount).value_or(0);
        txtAmount->setText(m_kind == Kind::Payment ? groupedAt(amount, m_divisor)
                                                   : Runtime::plainAmount(amount, Runtime::amountDecimals(m_divisor)));
        txtBeing->setText(v->being);
        txtPay->setText(v->party);
        lblDate->setText(Runtime::formatDate(v->chequeDate, gDateFmt));
        dt->setDate(v->voucherDate);
        Command5->setEnabled(true);
        // The words of a stored voucher are the cheque's, as for a new one.
        if (lblWords)
            if (const auto c = VoucherRecords::cheque(Db::main(), gCompKey, chequeKey()))
                lblWords->setText(c->words);
    }
    QString error;
    // error is set only by a failed read, so an empty list with no error means the cheque simply
    // has no lines.
    grid->addFG(VoucherRecords::lines(Db::main(), m_kind, gCompKey, chequeKey(), m_divisor, &error));
    if (!error.isEmpty())
        MsgBox(message("lblNoLines", "The bill lines could not be read:\n%1").arg(error), QMessageBox::Ok,
               QMessageBox::Warning, QString(), this);
    grid->getTot();
}

// Empties every field so a reused window carries nothing from the previous cheque, and puts Delete
// back to its starting state for the kind.
void VoucherWindow::clearVoucher()
{
    grid->setfg(lbl2->text());
    for (QLineEdit* e : {txtNo, txtPay, txtBeing, txtAmount})
        e->clear();
    for (QLabel* l : {lblCno, lblDate, lblBank, lblNew, lblTotal})
        l->clear();
    if (lblWords)
        lblWords->clear();
    txtDesc->clear();
    CheckCash->setChecked(false);
    Check1->setChecked(false);
    Command5->setEnabled(m_kind == Kind::Receipt);
}

// The window is left only after a successful store; any refusal keeps it open with the entries.
bool VoucherWindow::cmd_Click()
{
    if (!store())
        return false;
    m_unsaved.leave();
    return true;
}

bool VoucherWindow::store()
{
    // Commits the cell being edited, so grid->lines() includes it.
    grid->plainCommit();
    VoucherRecords::Voucher v;
    v.number = txtNo->text();
    v.bank = lblBank->text();
    v.description = txtDesc->toPlainText();
    v.chequeNo = lblCno->text();
    v.amount = txtAmount->text();
    v.party = txtPay->text();
    v.being = txtBeing->text();
    // The cheque date is first read in the display format, then by toDate for other forms; an
    // empty label leaves it invalid.
    v.chequeDate = Runtime::parseDate(lblDate->text(), gDateFmt);
    if (!v.chequeDate.isValid())
        v.chequeDate = Runtime::toDate(lblDate->text());
    v.voucherDate = dt->date();
    // A text too long for its column is named as this window captions it.
    const Schema::FieldNames named(VoucherActions::fieldNames(this, *grid));
    const VoucherRecords::Outcome o =
        VoucherRecords::save(Db::main(), m_kind, gCompKey, chequeKey(), v, grid->lines(), m_divisor, &m_unsure);
    m_unsaved.markSent();
    QString text;
    switch (o.result) {
    case VoucherRecords::Result::Saved:
        // A correction saved over the voucher an earlier press stored.
        if (!o.detail.isEmpty())
            MsgBox(o.detail, QMessageBox::Ok, QMessageBox::Information, QString(), this);
        break;
    case VoucherRecords::Result::Duplicate:
        text = message("lblDuplicate", "Voucher number %1 is already used by another voucher. Nothing was saved.")
                   .arg(v.number);
        break;
    case VoucherRecords::Result::BadAmount:
        text = o.line == 0 ? message("lblBadAmount", "The amount \"%1\" is not a number. Nothing was saved.")
                                 .arg(o.detail)
                           : message("lblBadLine", "The amount \"%1\" of bill line %2 is not a number. Nothing was saved.")
                                 .arg(o.detail)
                                 .arg(o.line);
        break;
    case VoucherRecords::Result::NoNumber:
        text = message("lblNoVoucherNo", "The voucher has no number. Give it its number; nothing was saved.");
        break;
    case VoucherRecords::Result::NotFound:
        text = message("lblNoCheque", "The cheque of this voucher was not found. Nothing was saved.");
        break;
    // Result::Failed, and any other result not listed above.
    default:
        // A save cut off says in its own sentence what may have been stored.
        text = m_unsure.spoke() ? o.detail
                                : message("lblFailed", "The voucher could not be saved. Nothing was stored.\n%1").arg(o.detail);
        break;
    }
    // Any message here is a refusal: nothing further happens and the entries stay for correction.
    if (!text.isEmpty()) {
        MsgBox(text, QMessageBox::Ok, QMessageBox::Warning, QString(), this);
        return false;
    }
    grid->storeWidths();  // the reload below sets the grid up afresh
    grid->setfg(lbl2->text());
    // Reloads from the database, so the window shows what was actually stored, then prints it.
    checkPV();
    printPV();
    return true;
}

void VoucherWindow::Command1_Click()
{
    // Prints the current entries without saving, after committing the open cell.
    grid->plainCommit();
    printPV();
}

void VoucherWindow::Command2_Click()
{
    // mayLeave asks about unsaved entries first; declining keeps the window open.
    if (mayLeave())
        m_unsaved.leave();
}

void VoucherWindow::Command4_Click()
{
    VoucherActions::chooseLogo(this, txtPath, logoSection(), message("lblLogo", "Select the logo picture"));
}

void VoucherWindow::Command5_Click()
{
    // The question shown is lbl1's text; a failed delete reports through the message given here.
    VoucherActions::deleteVoucher(this, lbl1->text(), m_kind, chequeKey(),
                                  message("lblNotDeleted", "The voucher could not be deleted:\n%1"));
}

bool VoucherWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A cleared logo becomes "None" on a payment and an empty text on a receipt.
    const QString none = m_kind == Kind::Payment ? QStringLiteral("None") : QString();
    if (VoucherActions::clearLogo(watched, event, txtPath, logoSection(), none))
        return true;
    return QWidget::eventFilter(watched, event);
}

void VoucherWindow::closeEvent(QCloseEvent* e)
{
    // The window's close box asks as "Close" does; the program's own closing
    // (after a Save, a Delete, the question or an unload) does not.
    if (!m_unsaved.mayClose()) {
        e->ignore();
        return;
    }
    // Column widths are kept only when the close goes ahead.
    grid->storeWidths();
    WindowKit::tellUnsureOnClose(this, m_unsure);
    QWidget::closeEvent(e);
}

// The fill comes from what the window shows, not from the database, and the decimals come from the
// program-wide gVchDec.
VoucherFill VoucherWindow::fillOf()
{
    VoucherFill f;
    VoucherPrint::fillCompany(f, gCompKey);
    f.hideCompany = Check1->isChecked();
    f.logoPath = txtPath->text();
    f.cash = CheckCash->isChecked();
    f.voucherNo = txtNo->text();
    f.voucherDate = Runtime::formatDate(dt->date(), gDateFmt);
    f.payee = txtPay->text();
    f.being = txtBeing->text();
    f.chequeNo = lblCno->text();
    f.chequeDate = lblDate->text();
    f.bank = lblBank->text();
    const int d = VoucherPrint::decimals(gVchDec);
    // Figures are set only when amountOf can read the amount text; otherwise the fill keeps its
    // default.
    if (const auto a = VoucherPrint::amountOf(txtAmount->text(), d))
        f.figures = VoucherPrint::figures(*a, d);
    const VoucherPrint::Words w = VoucherPrint::words(gAmtLang, txtAmount->text(), gVchDec);
    // An amount too large for words in gAmtLang gives a warning, and printing goes on with the
    // words empty.
    if (!w.inRange)
        MsgBox(message("lblNoWords", "The amount %1 cannot be written in words in %2. The words are left empty.")
                   .arg(txtAmount->text(), gAmtLang),
               QMessageBox::Ok, QMessageBox::Warning, QString(), this);
    f.words = w.text;
    // Only the payment's printout carries the grid total.
    if (m_kind == Kind::Payment)
        f.total = lblTotal->text();
    f.description = txtDesc->toPlainText();
    grid->copyFlex(f);
    return f;
}

void VoucherWindow::printPV()
{
    const bool pay = m_kind == Kind::Payment;
    // When the Custom setting asks for a template, the report is given the cheque key as chkAuto
    // to read its data by, plus the logo, decimals and, for payments, the words.
    if (VoucherPrint::useTemplate(modReg::getSetting(kQuillet, QStringLiteral("Settings"), QStringLiteral("Custom"),
                                                     QStringLiteral("0")))) {
        auto report = modReport::loadTemplate(
            modReport::templatePath(QStringLiteral("Rpt"), VoucherPrint::templateName(m_kind, gCompKey)));
        // No template loaded means nothing is printed.
        if (!report)
            return;
        report->setParameter(QStringLiteral("chkAuto"), chequeKey());
        report->setAmountDecimals(VoucherPrint::decimals(m_divisor));
        report->setPictureFromPath(QStringLiteral("PageHeader"), QStringLiteral("Image1"), txtPath->text());
        if (pay)
            report->setText(QStringLiteral("ReportFooter"), QStringLiteral("words"), lblWords->text());
        if (modReport::runTemplate(*report))
            frmReport::showReport(report);
        return;
    }
    // Without a template, the built-in printout is filled from the window's own fields.
    const VoucherFill f = fillOf();
    if (pay)
        frmRP::openFilled(f);
    else
        frmRP2::openFilled(f);
}

template <class T>
T* VoucherWindow::openWindow(int chequeKey)
{
    QString error;
    // A failed read shows the database's error; no error means the cheque does not exist, and the
    // window's own text says so.
    if (!VoucherRecords::cheque(Db::main(), gCompKey, chequeKey, &error)) {
        const QString text =
            error.isEmpty() ? VoucherText::message(QString::fromLatin1(T::staticMetaObject.className()),
                                                   QStringLiteral("lblNoCheque"),
                                                   QStringLiteral("The cheque of this voucher was not found."))
                            : error;
        MsgBox(text, QMessageBox::Ok, QMessageBox::Warning);
        return nullptr;
    }
    T* w = Forms::existing<T>();
    // A visible window whose unsaved entries the user keeps is brought forward unchanged, still on
    // its earlier cheque.
    if (w && w->isVisible() && !w->mayLeave()) {
        WindowKit::bringForward(w);  // the user stays with the entries
        return w;
    }
    // A window that exists but is closed, or whose entries may be dropped, is reused after being
    // cleared.
    if (w)
        w->clearVoucher();  // nothing of the previous voucher passes on
    else
        w = Forms::get<T>();
    // The key must be set before getSub and checkPV, which read it through chequeKey().
    w->lblRef->setText(QString::number(chequeKey));
    w->getSub();
    w->checkPV();
    WindowKit::bringForward(w);
    return w;
}

// The payment window measures 10785 × 6435 twips.
frmPV::frmPV() : VoucherWindow(Kind::Payment, "frmPV", "Payment Voucher", QSize(10785, 6435))
{
    chkBlank = addControl<QCheckBox>(this, QStringLiteral("chkBlank"), 0, 0, 1215, 255, QStringLiteral("Blank PV"));
    chkBlank->hide();
    Command8 = WindowKit::button(this, QStringLiteral("Command8"), QStringLiteral("Command8"), 0, 0, 15, 15);
    Command9 = WindowKit::button(this, QStringLiteral("Command9"), QStringLiteral("Command9"), 0, 0, 15, 15);
    Command8->hide();
    Command9->hide();
    connect(Command8, &QPushButton::clicked, this, &frmPV::Command8_Click);
    connect(Command9, &QPushButton::clicked, this, &frmPV::Command9_Click);
    // Form_Load comes last, after this window's own controls exist.
    VoucherWindow::Form_Load();
}

frmPV* frmPV::openFor(int chequeKey) { return openWindow<frmPV>(chequeKey); }

void frmPV::Command8_Click() { txtDesc->setPlainText(txtDesc->toPlainText() + grid->textRendering()); }

void frmPV::Command9_Click()
{
    MsgBox(QStringLiteral("Test") + BillGrid::padCell(QStringLiteral("welcome"), QStringLiteral("L"), 20) +
               QStringLiteral("Test1"),
           QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
}

// The receipt window measures 10260 × 6480 twips and adds no controls of its own.
frmRV::frmRV() : VoucherWindow(Kind::Receipt, "frmRV", "Receipt Voucher", QSize(10260, 6480))
{
    VoucherWindow::Form_Load();
}

frmRV* frmRV::openFor(int chequeKey) { return openWindow<frmRV>(chequeKey); }
