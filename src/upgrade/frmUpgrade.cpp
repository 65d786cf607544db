/*
 * Copies records from an older database file into the live one. Connect opens the chosen file
 * through a reader process, waiting behind a progress dialog, and lists its bank names. Choosing a
 * bank fills the top grid and m_fg with that bank's cheques; choosing an account below sets
 * bankAuto and fills the lower grid from the register. Each copy button needs an "Admin" user and
 * a confirmation, then reports its counts through copyTold. m_cco keeps the open older database
 * between these steps and gates Copy Company; closing the window drops it from the form registry
 * and reports any copy whose outcome was still unknown.
 */
#include "upgrade/frmUpgrade.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QTableView>

#include "kit/FaceLink.h"
#include "kit/Forms.h"
#include "kit/OpenerTable.h"
#include "kit/WindowSetup.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/Login.h"
#include "data/MainMod.h"
#include "data/ProgramLog.h"
#include "kit/DialogTwips.h"
#include "kit/WindowKit.h"
#include "ui/Dialogs.h"
#include "runtime/modReg.h"
#include "upgrade/UpgradeGrid.h"

using WindowKit::tahoma;

namespace {

// Builds one of the bar's copy buttons: only the left edge varies by caller, while the top, size
// and bold small font are shared so the buttons line up.
QPushButton* barButton(QWidget* parent, const char* name, const QString& caption, int left)
{
    QPushButton* b = WindowKit::button(parent, QString::fromLatin1(name), caption, left, 160, 1335, 375);
    b->setFont(tahoma(6.75, true));
    return b;
}

// Builds a button for the top row (">>" and Connect): the caller gives left and width, the top and
// height are fixed, and the font is not bold.
QPushButton* topButton(QWidget* parent, const char* name, const QString& caption, int left, int width)
{
    QPushButton* b = WindowKit::button(parent, QString::fromLatin1(name), caption, left, 360, width, 315);
    b->setFont(tahoma(6.75));
    return b;
}

// A view over a model of the lines' texts: no item object per cell, however
// many cheques an account holds.
QTableView* grid(QWidget* parent, const char* name, int top, int height)
{
    // Editing is turned off and the row header hidden, so the grid only shows the lines the model
    // is given.
    auto* g = DialogTwips::make<QTableView>(parent, name, 120, top, 9135, height);
    g->setModel(new UpgradeGrid(g));
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    return g;
}

}  // namespace

// Builds the frames, the bottom bar and the hidden message labels, connects the signals, and only
// then runs Form_Load, which needs every widget to exist.
frmUpgrade::frmUpgrade(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmUpgrade"));
    setWindowTitle(QStringLiteral("Upgrade."));
    setWindowFlags(WindowSetup::fixedDialogFlags());
    setFixedSize(DialogTwips::size(9630, 6825));
    setFont(tahoma(8.25));

    Frame1 = DialogTwips::make<QGroupBox>(this, "Frame1", 120, 120, 9375, 2895, QStringLiteral("Old Database"));
    Frame1->setFont(tahoma(6.75, true));
    Label1 = DialogTwips::label(Frame1, "Label1", QStringLiteral("Old Database"), 120, 240, 1695, 255);
    Label1->setFont(tahoma(6.75, true));
    // Takes a typed path too; Connect checks it as a chosen one.
    txtPath = DialogTwips::make<QLineEdit>(Frame1, "txtPath", 1440, 240, 3615, 285);
    Label2_1 = DialogTwips::label(Frame1, "Label2(1)", QStringLiteral("Password"), 5880, 270, 975, 255);
    txtPass = DialogTwips::make<QLineEdit>(Frame1, "txtPass", 6720, 240, 975, 285);
    txtPass->setEchoMode(QLineEdit::Password);
    // Not checked by the file reader; kept as a setting, never in the code.
    txtPass->setText(modReg::getSetting(QStringLiteral("Quillet"), QStringLiteral("Security"),
                                        QStringLiteral("oldDbPassword"), QStringLiteral("trivo582")));
    Label2_0 = DialogTwips::label(Frame1, "Label2(0)", QStringLiteral("Bank Name"), 120, 600, 1095, 255);
    cmbBank = DialogTwips::make<QComboBox>(Frame1, "cmbBank", 1440, 600, 1815, 315);
    cmbBank->setEnabled(false);
    // The top grid shows the chosen older bank's cheques; it is the list Copy Data copies from.
    FG = grid(Frame1, "FG", 1080, 1695);
    Command1 = topButton(this, "Command1", QStringLiteral(">>"), 5280, 615);
    Command2 = topButton(this, "Command2", QStringLiteral("Connect"), 7920, 975);

    Frame2 = DialogTwips::make<QGroupBox>(this, "Frame2", 120, 3240, 9375, 2895, QStringLiteral("New Database"));
    Frame2->setFont(tahoma(6.75, true));
    Label2_2 = DialogTwips::label(Frame2, "Label2(2)", QStringLiteral("New Bank Name"), 120, 240, 1695, 255);
    Label2_2->setFont(tahoma(6.75, true));
    cmbBank1 = DialogTwips::make<QComboBox>(Frame2, "cmbBank1", 1440, 200, 1935, 315);
    FG1 = grid(Frame2, "FG1", 600, 2175);
    FG1->setShowGrid(true);

    Picture1 = WindowKit::bottomBar(this, 9630, 615, 6825);
    Command6 = barButton(Picture1, "Command6", QStringLiteral("Copy Company"), 3720);
    Command5 = barButton(Picture1, "Command5", QStringLiteral("Copy Design"), 5160);
    Command4 = barButton(Picture1, "Command4", QStringLiteral("Copy Data"), 6600);
    Command3 = WindowKit::button(Picture1, QStringLiteral("Command3"), QStringLiteral("&Close"), 8040, 160, 1455, 375);
    Command3->setFont(tahoma(6.75, true));
    // Copy Company needs a connected older database.
    Command6->setEnabled(false);
    // A tiny transparent label in the bottom-left corner; a QLabel has no click signal, so its
    // clicks reach Label3_Click through eventFilter.
    Label3 = DialogTwips::label(this, "Label3", QString(), 0, 6000, 255, 135);
    Label3->setAttribute(Qt::WA_TranslucentBackground);
    Label3->installEventFilter(this);

    // Message texts are kept as hidden labels, and each message reads its label's current text
    // when shown, so any text later set on a label is what appears.
    auto hidden = [this](const char* name, const QString& text) {
        return WindowKit::hiddenLabel(this, QString::fromLatin1(name), text);
    };
    lblDbError1 = hidden("lblDbError1", QStringLiteral("Database Error "));
    lblDbError2 = hidden("lblDbError2", QStringLiteral("Please check the database path"));
    lblSelect = hidden("lblSelect", QStringLiteral("Please select valid bank"));
    lblAsk = hidden("lblAsk", QStringLiteral("Do you want to copy "));
    lblNoDesign1 = hidden("lblNoDesign1", QStringLiteral("Cannot Copy the design "));
    lblNoDesign2 = hidden("lblNoDesign2", QStringLiteral("The selected Bank Design not Exist."));
    lblCopied = hidden("lblCopied", QStringLiteral("Design Copied Successfully "));
    lblUpdated = hidden("lblUpdated", QStringLiteral("Design Updated Successfully "));
    lblDenied = hidden("lblDenied", QStringLiteral("Access denied  "));
    lblNoCompany = hidden("lblNoCompany",
                          QStringLiteral("The older database has no table company: there are no payee names to copy."));
    // The %1 and %2 placeholders are filled by arg where the message is shown; in the "before"
    // texts the added count comes first, then the earlier count.
    lblFailed = hidden("lblFailed", QStringLiteral("Nothing was copied; the database refused it: %1"));
    lblChequesCopied = hidden("lblChequesCopied", QStringLiteral("Cheques copied: %1."));
    lblPayeesCopied = hidden("lblPayeesCopied", QStringLiteral("Payee names copied: %1."));
    lblChequesBefore = hidden("lblChequesBefore", QStringLiteral("Cheques copied: %1. Copied into this company "
                                                                 "before, and not copied again: %2."));
    lblPayeesBefore = hidden("lblPayeesBefore", QStringLiteral("Payee names copied: %1. Copied into this company "
                                                               "before, and not copied again: %2."));
    lblFirstSelect = hidden("lblFirstSelect", QStringLiteral("First select the database "));
    lblPassword = hidden("lblPassword", QStringLiteral("Enter the Password "));
    lblNotAccess = hidden("lblNotAccess", QStringLiteral("The file is not an Access database."));
    lblDamaged = hidden("lblDamaged", QStringLiteral("The file is damaged and cannot be read."));
    lblNotOlder = hidden("lblNotOlder", QStringLiteral("The file is not an older database of Quillet."));
    lblTimedOut = hidden("lblTimedOut", QStringLiteral("Reading the file took longer than %1 seconds."));
    lblNoFile = hidden("lblNoFile", QStringLiteral("The file does not exist."));
    lblReading = hidden("lblReading", QStringLiteral("Reading the older database (at most %1 seconds)..."));
    lblOutOfLimits = hidden("lblOutOfLimits",
                            QStringLiteral("The design %1 cannot be copied: %2 lies outside what design mode allows."));

    // The combos use activated, which fires only on a user's choice, so the clear and
    // setCurrentIndex(-1) in addBank and addBank1 do not fill the grids.
    connect(Command1, &QPushButton::clicked, this, &frmUpgrade::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmUpgrade::Command2_Click);
    connect(cmbBank, &QComboBox::activated, this, &frmUpgrade::cmbBank_Click);
    connect(cmbBank1, &QComboBox::activated, this, &frmUpgrade::cmbBank1_Click);
    connect(Command4, &QPushButton::clicked, this, &frmUpgrade::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &frmUpgrade::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &frmUpgrade::Command6_Click);
    connect(Command3, &QPushButton::clicked, this, &frmUpgrade::Command3_Click);
    // Runs last, after the widgets and connections are in place.
    Form_Load();
}

frmUpgrade::~frmUpgrade() = default;

// The refusal text is a literal here because the window, and with it lblDenied, may not exist yet;
// on refusal no window is brought forward.
void frmUpgrade::openWindow()
{
    if (!WindowKit::adminOrRefused(QStringLiteral("Access denied  ")))
        return;
    WindowKit::bringForward(Forms::get<frmUpgrade>());
}

void frmUpgrade::Form_Load()
{
    // The grids are laid out first, then the main connection is made, because addBank1 reads
    // tblAccount from it.
    prepareWindow(this);
    setfg();
    setfg1();
    MainMod::connectDb();
    addBank1();
}

bool frmUpgrade::event(QEvent* e)
{
    // Every activation of the window, not just the first, reapplies the colours.
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return QDialog::event(e);
}

void frmUpgrade::Form_Activate()
{
    // Sets the top buttons' background to the window colour and the grids' highlighted text to the
    // bar's colour.
    const QColor base = palette().color(QPalette::Window);
    const QColor accent = Picture1->palette().color(QPalette::Window);
    for (QPushButton* b : {Command1, Command2}) {
        QPalette p = b->palette();
        p.setColor(QPalette::Button, base);
        b->setPalette(p);
    }
    for (QTableView* g : {FG, FG1}) {
        QPalette p = g->palette();
        p.setColor(QPalette::HighlightedText, accent);
        g->setPalette(p);
    }
}

bool frmUpgrade::eventFilter(QObject* watched, QEvent* e)
{
    // Only a left-button release on Label3 counts; returning true consumes it, so the label gets
    // no other handling of that release.
    if (watched == Label3 && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        Label3_Click();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void frmUpgrade::say(const QString& text) { MsgBox(text, QMessageBox::Ok, QMessageBox::NoIcon, QString(), this); }

// Returns true for an "Admin" user; for anyone else it shows the denial and returns false.
bool frmUpgrade::mayAct()
{
    if (Login::isAdmin(gUserType))
        return true;
    say(lblDenied->text());
    return false;
}

void frmUpgrade::addBank1()
{
    // Lists the current company's accounts in key order, the bank name as text and the account key
    // as data. For example, rows (3, "A") and (7, "B") give "A" with 3 and "B" with 7; the index
    // is then left at -1, so no account is chosen until the user picks one.
    cmbBank1->clear();
    const auto s = Db::Snapshot::open(
        Db::main(), QStringLiteral("SELECT AccAutokey, AccBank FROM tblAccount WHERE compAutokey = ? ORDER BY AccAutokey"),
        {gCompKey});
    for (int r = 0; r < s.count(); ++r)
        cmbBank1->addItem(s.at(r, 1).toString(), s.at(r, 0).toInt());
    cmbBank1->setCurrentIndex(-1);
}

void frmUpgrade::layOut(QTableView* g)
{
    // Empties the model, then sets the header height and the column widths; the first width is
    // never used, because column 0 gets width 0.
    static_cast<UpgradeGrid*>(g->model())->clear();
    g->horizontalHeader()->setFixedHeight(DialogTwips::px(350));
    const int widths[] = {1, 700, 1900, 1200, 1100, 1300, 800, 1300};
    for (int c = 0; c < 8; ++c)
        g->setColumnWidth(c, c == 0 ? 0 : DialogTwips::px(widths[c]));
    g->setColumnHidden(0, true);  // holds the row's key, unseen
}

void frmUpgrade::fill(QTableView* g, const QList<UpgradeCopy::GridLine>& lines)
{
    static_cast<UpgradeGrid*>(g->model())->setLines(lines);
}

void frmUpgrade::Command1_Click()
{
    // The chooser starts at the nearest existing place to the typed path; cancelling it leaves the
    // typed path as it was.
    const QString file = FileDialog::openFile(QString(), FileDialog::nearestExisting(txtPath->text().trimmed()),
                                              QStringLiteral("Access Databases (*.mdb)"), this);
    if (!file.isEmpty())
        txtPath->setText(file);
}

void frmUpgrade::Command2_Click() { con1(); }

void frmUpgrade::con1()
{
    // The connection held before is let go; a failure leaves none.
    m_cco.reset();
    QString why;
    OldDatabase::Failure failure = OldDatabase::Failure::None;
    const QString path = txtPath->text().trimmed();
    // The callback lets the open wait on its reader process behind a progress dialog;
    // waitForReader returns false only when the user cancels.
    auto db = OldDatabase::open(path, &why, &failure,
                                [this](QProcess& reader, int seconds) { return waitForReader(reader, seconds); });
    QStringList names;
    if (db && !UpgradeCopy::oldBankNames(*db, &names, &why))
        failure = OldDatabase::Failure::NotOlder;  // a database, but without this system's designs
    // On success the connection is kept and the bank list is filled. A cancelled open shows
    // nothing; any other failure logs the reason when there is one and shows two fixed lines plus
    // the line chosen by failureLine.
    if (failure == OldDatabase::Failure::None) {
        m_cco = std::move(db);
        cmbBank->setEnabled(true);
        addBank(names);
    } else if (failure != OldDatabase::Failure::Cancelled) {
        if (!why.isEmpty())
            ProgramLog::write(QStringLiteral("Upgrade"), path + QStringLiteral(": ") + why);
        say(lblDbError1->text() + QLatin1Char('\n') + lblDbError2->text() + QLatin1Char('\n') +
            failureLine(failure, why));
    }
    // Copy Company is enabled only while a connection is kept, so a failed reconnect disables it
    // again.
    Command6->setEnabled(m_cco != nullptr);
}

// Live returns the caller's reason as it stands, and TimedOut fills in the configured seconds;
// Damaged, and any case not matched above, shows the damaged text.
QString frmUpgrade::failureLine(OldDatabase::Failure f, const QString& why) const
{
    using F = OldDatabase::Failure;
    switch (f) {
    case F::Live:
        return why;  // the shared refusal, naming the file
    case F::NoFile:
        return lblNoFile->text();
    case F::NotAccess:
        return lblNotAccess->text();
    case F::NotOlder:
        return lblNotOlder->text();
    case F::TimedOut:
        return lblTimedOut->text().arg(MdbOldDatabase::limits().seconds);
    case F::Damaged:
    case F::Cancelled:
    case F::None:
        break;
    }
    return lblDamaged->text();
}

bool frmUpgrade::waitForReader(QProcess& reader, int seconds)
{
    // The range has one step per tenth of a second. For a 30-second limit the maximum is 300, and
    // after 12.5 seconds the value is 125.
    QProgressDialog progress(lblReading->text().arg(seconds), QStringLiteral("Cancel"), 0, seconds * 10, this);
    progress.setObjectName(QStringLiteral("progressReader"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // Without these, reaching the maximum could reset or hide the dialog before the loop has quit.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    QEventLoop loop;
    bool cancelled = false;
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    connect(&reader, &QProcess::finished, &loop, &QEventLoop::quit);
    // A cancel ends the wait through the signal, and the tick also checks wasCanceled; either way
    // the result is false.
    connect(&progress, &QProgressDialog::canceled, &loop, [&] {
        cancelled = true;
        loop.quit();
    });
    connect(&tick, &QTimer::timeout, &loop, [&] {
        if (progress.wasCanceled()) {
            cancelled = true;
            loop.quit();
            return;
        }
        // When the elapsed tenths reach the limit the loop quits as though not cancelled, so the
        // result is true and the open itself handles the time-out.
        const qint64 tenths = clock.elapsed() / 100;
        progress.setValue(int(std::min<qint64>(tenths, seconds * 10)));
        if (tenths >= qint64(seconds) * 10)
            loop.quit();  // time is up: the open stops the reader
    });
    tick.start(100);
    progress.show();
    // A reader that has already finished skips the loop, and the result is true.
    if (reader.state() != QProcess::NotRunning)
        loop.exec();
    return !cancelled;
}

void frmUpgrade::addBank(const QStringList& names)
{
    cmbBank->clear();
    // The index is left at -1, so the top grid is filled only when the user picks a bank.
    cmbBank->addItems(names);
    cmbBank->setCurrentIndex(-1);
}

void frmUpgrade::cmbBank_Click() { addFG(); }

void frmUpgrade::addFG()
{
    setfg();
    // m_fg is cleared before the read and again after a failed read, so Copy Data never copies a
    // half-read list or lines of a bank no longer shown.
    m_fg.clear();
    // A table that cannot be read leaves the title row.
    if (m_cco && !UpgradeCopy::oldCheques(*m_cco, cmbBank->currentText(), &m_fg))
        m_fg.clear();
    fill(FG, m_fg);
}

void frmUpgrade::cmbBank1_Click()
{
    // The account key comes from the item's data; 0 counts as no account, and confirmCopy refuses
    // it.
    bankAuto = cmbBank1->currentData().toInt();
    addFG1();
}

void frmUpgrade::addFG1()
{
    setfg1();
    QList<UpgradeCopy::GridLine> lines;
    // The lower grid is filled only when the register read succeeds; otherwise it keeps just the
    // layout.
    if (bankAuto != 0 && UpgradeCopy::registerCheques(Db::main(), gCompKey, bankAuto, &lines))
        fill(FG1, lines);
}

bool frmUpgrade::confirmCopy()
{
    if (!mayAct())
        return false;
    // An older bank, a target account and a nonzero key must all be chosen before the yes/no
    // question is asked.
    if (cmbBank1->currentText().isEmpty() || cmbBank->currentText().isEmpty() || bankAuto == 0) {
        say(lblSelect->text());
        return false;
    }
    return MsgBox(lblAsk->text(), QMessageBox::Yes | QMessageBox::No, QMessageBox::NoIcon, QString(), this) ==
           QMessageBox::Yes;
}

void frmUpgrade::Command4_Click()
{
    if (confirmCopy())
        copyData();
}

// Runs the given copy and reports its result. For example, Copied with 12 added and 3 before shows
// both counts through beforeText; with 0 before only copiedText is used. Told shows the reason
// alone and Failed wraps it in lblFailed; any other result shows nothing here and is returned for
// the caller to handle.
UpgradeCopy::CopyResult frmUpgrade::copyTold(
    const std::function<UpgradeCopy::CopyResult(UpgradeCopy::Copied* copied, QString* why)>& copy,
    const QString& copiedText, const QString& beforeText)
{
    using UpgradeCopy::CopyResult;
    QString why;
    UpgradeCopy::Copied copied;
    const CopyResult r = copy(&copied, &why);
    if (r == CopyResult::Copied && copied.before > 0)
        say(beforeText.arg(copied.added).arg(copied.before));
    else if (r == CopyResult::Copied)
        say(copiedText.arg(copied.added));
    else if (r == CopyResult::Told)
        say(why);  // the whole message: it may have been stored
    else if (r == CopyResult::Failed)
        say(lblFailed->text().arg(why));
    return r;
}

void frmUpgrade::copyData()
{
    // The target is the current company, the chosen account with its shown name, and the current
    // user.
    const UpgradeCopy::Target to{gCompKey, bankAuto, cmbBank1->currentText(), gUserKey};
    m_chequeCopy.button = Command4->text();
    copyTold([&](UpgradeCopy::Copied* copied, QString* why) {
        return UpgradeCopy::copyCheques(Db::main(), m_fg, to, copied, why, &m_chequeCopy);
    }, lblChequesCopied->text(), lblChequesBefore->text());
    // The account's grid shows what the register holds now.
    addFG1();
}

void frmUpgrade::Command5_Click()
{
    if (confirmCopy())
        doFormat();
}

bool frmUpgrade::chkFormatExist(int accKey)
{
    // A null result is read as the account having no design.
    return !Db::scalar(Db::main(), QStringLiteral("SELECT bdautokey FROM tblBankDetails WHERE AccAutokey = ?"),
                       {accKey})
                .isNull();
}

void frmUpgrade::doFormat()
{
    // Overwrites the design when the account has one, adds it otherwise;
    // both rows in one transaction.
    QString why;
    switch (UpgradeCopy::copyDesign(Db::main(), m_cco.get(), cmbBank->currentText(), bankAuto,
                                    cmbBank1->currentText(), &why)) {
    // The cheque window lists the accounts that have a design, and the face
    // showing the account takes its copied design and print settings: both
    // at once, not at the next start or choice.
    case UpgradeCopy::DesignResult::Added:
        FaceLink::refreshAccountMenu();
        FaceLink::reloadAccountOf(bankAuto);
        say(lblCopied->text());
        break;
    case UpgradeCopy::DesignResult::Updated:
        FaceLink::refreshAccountMenu();
        FaceLink::reloadAccountOf(bankAuto);
        say(lblUpdated->text());
        break;
    case UpgradeCopy::DesignResult::NoOldDesign:
        say(lblNoDesign1->text() + QStringLiteral("\r\n") + lblNoDesign2->text());
        break;
    // The message names the older bank and the reason given by the copy.
    case UpgradeCopy::DesignResult::OutOfLimits:
        say(lblOutOfLimits->text().arg(cmbBank->currentText(), why));
        break;
    case UpgradeCopy::DesignResult::Failed:
        say(lblFailed->text().arg(why));
        break;
    }
}

bool frmUpgrade::chkNoFields()
{
    OldDatabase::Table t;
    // The count is 0 without a connection or when the details table cannot be read. It is shown to
    // the user, and the result is true from 40 columns up.
    const int n = m_cco && m_cco->read(QStringLiteral("details"), &t) ? t.columnCount() : 0;
    say(QString::number(n));
    return n >= 40;
}

void frmUpgrade::Command6_Click()
{
    if (!mayAct())
        return;
    if (MsgBox(lblAsk->text(), QMessageBox::Yes | QMessageBox::No, QMessageBox::NoIcon, QString(), this) ==
        QMessageBox::Yes)
        doCopy();
}

void frmUpgrade::doCopy()
{
    // With no connection kept, nothing is copied and nothing is shown.
    if (!m_cco)
        return;
    m_payeeCopy.button = Command6->text();
    const auto r = copyTold([&](UpgradeCopy::Copied* copied, QString* why) {
        return UpgradeCopy::copyPayees(Db::main(), *m_cco, gCompKey, copied, why, &m_payeeCopy);
    }, lblPayeesCopied->text(), lblPayeesBefore->text());
    if (r == UpgradeCopy::CopyResult::Copied)
        FaceLink::refreshPayees();  // "Pay Against" offers the copied names at once
    else if (r == UpgradeCopy::CopyResult::NoTable)
        say(lblNoCompany->text());
}

void frmUpgrade::Command3_Click() { close(); }

// Esc closes the window the same way as Close, so closeEvent still runs.
void frmUpgrade::reject() { Command3_Click(); }

void frmUpgrade::closeEvent(QCloseEvent* e)
{
    // The registry entry is removed only when it is this window, so another window registered
    // under the same class name is left in place.
    if (Forms::registry().value(staticMetaObject.className()) == this)
        Forms::registry().remove(staticMetaObject.className());
    // A copy still unknown stays kept by the data layer and is told once known.
    WindowKit::tellUnsureOnClose(this, m_chequeCopy);
    WindowKit::tellUnsureOnClose(this, m_payeeCopy);
    // Closing is unloading: QDialog's own handler would turn it into a reject.
    e->accept();
}

// The window is opened by name, so nothing happens here unless an opener is registered under that
// name.
void frmUpgrade::Label3_Click()
{
    // The template library upkeep registers itself here when present.
    Openers::open(QStringLiteral("frmAutoFormat"));
}
