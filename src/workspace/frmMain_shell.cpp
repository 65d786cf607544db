// The cheque window as an application window: load, activation, resize and
// unload, the bottom bar's buttons, the keys, the notification-area icon,
// leaving the program, and the popup menu with every item.

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include "kit/FormEvents.h"
#include "kit/Forms.h"
#include "kit/OpenerTable.h"
#include "kit/ShellLink.h"
#include "kit/WindowKit.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/Login.h"
#include "data/Lookups.h"
#include "data/MainMod.h"
#include "masters/ChequeDate.h"
#include "runtime/Numbers.h"
#include "kit/LangText.h"
#include "ui/Dialogs.h"
#include "ui/comboHeight.h"
#include "runtime/modReg.h"
#include "workspace/ShellRules.h"
#include "workspace/frmFoil.h"
#include "workspace/frmMain.h"

namespace {

const QString kApp = QStringLiteral("Quillet");

std::optional<double> numberSetting(const QString& section, const QString& key)
{
    return Runtime::toNumber(modReg::getSetting(kApp, section, key));
}

// The window sees every key before its controls (Ctrl+A in the payee box
// is the stamp, not "select all"; only the number box keeps it), and a
// right press on the face, its bar or its stamp pops the menu up.
class ShellEvents : public QObject {
public:
    // The filter is a child of the face, so it is deleted with the window. Installed on the
    // application in buildShell, it sees every key and mouse press before the target widget does,
    // and returning true swallows the event.
    explicit ShellEvents(frmMain* face) : QObject(face), m_face(face) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Presses in other windows and on non-widget objects pass through. For this window the key
        // goes to Form_KeyDown, whose true result keeps it from the control. That is how Ctrl+A,
        // Ctrl+N, Ctrl+M and Ctrl+F win over a box's own handling.
        if (e->type() == QEvent::KeyPress) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (!w || w->window() != m_face)
                return false;
            auto* k = static_cast<QKeyEvent*>(e);
            // The number box edits as a text box: Ctrl+A selects its text.
            if (watched == m_face->txtCno && k->matches(QKeySequence::SelectAll))
                return false;
            return m_face->Form_KeyDown(k->key(), k->modifiers());
        }
        if (e->type() != QEvent::MouseButtonPress)
            return false;
        auto* m = static_cast<QMouseEvent*>(e);
        // Global position, because popupMenu opens the menu at screen coordinates.
        const QPoint at = m->globalPosition().toPoint();
        if (watched == m_face->Label17 || watched == m_face->Image3) {
            // A left press on the bar or stamp is left to the widget; only the right button opens
            // the menu, with the BarOrStamp source.
            if (m->button() != Qt::RightButton)
                return false;
            m_face->popupMenu(frmMain::MenuSource::BarOrStamp, at);
            return true;
        }
        if (watched == m_face) {
            // Only presses on the face itself or on a disabled control:
            // labels and enabled boxes keep their own.
            const QWidget* hit = m_face->childAt(m->position().toPoint());
            // childAt gives null for the bare face, so bare face and disabled controls fall
            // through to the menu handling below.
            if (hit && hit->isEnabled())
                return false;
            // The sssss menu's item is shown again on any such press, left or right, before the
            // button is checked.
            m_face->sssss->menuAction()->setVisible(true);
            if (m->button() != Qt::RightButton)
                return false;
            m_face->popupMenu(frmMain::MenuSource::Face, at);
            return true;
        }
        return false;
    }

private:
    frmMain* m_face;
};

}  // namespace

// ===================================================================
// Controls
// ===================================================================

void frmMain::buildShell()
{
    // Builds a push button owned by this window. The caption's & marks its keyboard letter, and
    // the name lets the button be found by object name.
    auto button = [this](const char* name, const char* caption, const char* tip) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromLatin1(tip));
        return b;
    };
    Command3 = button("Command3", "&Add Party", "");
    Command2 = button("Command2", "&Print", "Print Cheque");
    // Command1 ("&Words") and Command5 ("&Save") belong to the entry.
    Cmmand5 = button("Cmmand5", "Menu", "");
    Command4 = button("Command4", "", "");
    // Rectangles are left, top, width, height in twips. Only these two buttons get fixed places;
    // the bottom row is placed by layoutShell from the face's height.
    place(Cmmand5, {60, 60, 615, 350});
    place(Command4, {9000, 8400, 195, 195});

    // A child of Label17 drawn as a solid black strip by filling its background. layoutShell
    // stretches it to the face's width and 60 twips high.
    Line1 = new QFrame(Label17);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::NoFrame);
    Line1->setAutoFillBackground(true);
    QPalette edge = Line1->palette();
    edge.setColor(QPalette::Window, Qt::black);
    Line1->setPalette(edge);
    Image5 = new QLabel(Label17);
    Image5->setObjectName(QStringLiteral("Image5"));
    Image5->hide();
    Image4 = new QLabel(this);
    Image4->setObjectName(QStringLiteral("Image4"));
    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    Shape1->hide();
    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->hide();
    // Kept hidden: its text is the question ext_Click passes to WindowKit::askExit.
    lblExit = new QLabel(QStringLiteral("Do you want to Exit?"), this);
    lblExit->setObjectName(QStringLiteral("lblExit"));
    lblExit->hide();

    connect(Command3, &QPushButton::clicked, this, &frmMain::Command3_Click);
    connect(Cmmand5, &QPushButton::clicked, this, &frmMain::Cmmand5_Click);
    connect(Command4, &QPushButton::clicked, this, &frmMain::Command4_Click);

    buildShellMenu();

    auto* events = new ShellEvents(this);
    // The application-wide install catches keys of every control. The per-widget installs cover
    // the face, Label17 and Image3 for the mouse handling.
    qApp->installEventFilter(events);
    for (QWidget* w : std::initializer_list<QWidget*>{this, Label17, Image3})
        w->installEventFilter(events);
    // Form_Activate reruns on each activation, so settings changed in other windows are picked up
    // when the user returns here.
    FormEvents::onActivate(this, [this] { Form_Activate(); });
}

// Creates an action owned by the menu. A non-null before inserts it just above that action; a null
// one appends it at the end.
QAction* frmMain::menuItem(QMenu* menu, QAction* before, const char* name, const QString& caption)
{
    auto* a = new QAction(caption, menu);
    a->setObjectName(QString::fromLatin1(name));
    if (before)
        menu->insertAction(before, a);
    else
        menu->addAction(a);
    return a;
}

void frmMain::buildShellMenu()
{
    // The face's menu holds New Cheque Design, a rule, Select Bank, a rule
    // and Insert; the other items go around them in the menu's order.
    QList<QAction*> rules;
    for (QAction* a : bank->actions())
        if (a->isSeparator())
            rules << a;
    // QList::value returns a null pointer when the menu has fewer separators. menuItem then
    // appends instead of inserting, and the name is not set.
    QAction* ln1 = rules.value(0);
    QAction* ln2 = rules.value(1);
    if (ln1)
        ln1->setObjectName(QStringLiteral("ln1"));
    if (ln2)
        ln2->setObjectName(QStringLiteral("ln2"));

    // Each insert lands directly above ln1, so the top of the menu reads Clear, Add Party, Print
    // Cheque+ PV, Find Voucher, then the first rule.
    ren = menuItem(bank, ln1, "ren", QStringLiteral("Clear"));
    addParty = menuItem(bank, ln1, "addParty", QStringLiteral("Add Party"));
    chpv = menuItem(bank, ln1, "chpv", QStringLiteral("Print Cheque+ PV"));
    findV = menuItem(bank, ln1, "findV", QStringLiteral("Find Voucher"));
    findV->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // With a widget-only context the shortcut fires only when the action's widget has focus. From
    // the face, Ctrl+F reaches findV_Click through Form_KeyDown, yet the menu still shows the key.
    findV->setShortcutContext(Qt::WidgetShortcut);  // the window routes the key

    QAction* insert = ins->menuAction();
    // Inserted before the Insert submenu's action, these fall between the second rule and Insert,
    // in the order written.
    createacc = menuItem(bank, insert, "createacc", QStringLiteral("Create Bank Accounts"));
    chkAutoformat = menuItem(bank, insert, "chkAutoformat", QStringLiteral("Select Cheque Design"));
    chkAutoformat->setVisible(false);
    upData = menuItem(bank, insert, "upData", QStringLiteral("Upgrade Data"));
    mnuSettings = menuItem(bank, insert, "mnuSettings", QStringLiteral("Settings"));
    chDate = menuItem(bank, insert, "chDate", QStringLiteral("Change Date Format"));
    backup = menuItem(bank, insert, "backup", QStringLiteral("Backup && Restore"));
    CompDet = menuItem(bank, insert, "CompDet", QStringLiteral("Company Details"));

    rpt = menuItem(bank, nullptr, "rpt", QStringLiteral("Reports"));
    bank->addSeparator()->setObjectName(QStringLiteral("ln5"));
    mnuUser = bank->addMenu(QStringLiteral("Manage User"));
    mnuUser->setObjectName(QStringLiteral("mnuUser"));
    mnuUser->menuAction()->setObjectName(QStringLiteral("mnuUser"));
    chgpass = menuItem(mnuUser, nullptr, "chgpass", QStringLiteral("Change Password"));
    mnuUser->addSeparator()->setObjectName(QStringLiteral("lnuser"));
    addUser = menuItem(mnuUser, nullptr, "addUser", QStringLiteral("Add User"));
    bpr = bank->addMenu(QStringLiteral("Batch Printing"));
    bpr->setObjectName(QStringLiteral("bpr"));
    bpr->menuAction()->setObjectName(QStringLiteral("bpr"));
    // The appended spaces are part of the caption text and widen the item. The same padding is
    // used on Maximize and Exit.
    cbatch = menuItem(bpr, nullptr, "cbatch", QStringLiteral("Create Batch") + QString(17, QLatin1Char(' ')));
    bprint = menuItem(bpr, nullptr, "bprint", QStringLiteral("Batch Print"));
    impExcel = menuItem(bpr, nullptr, "impExcel", QStringLiteral("Import From Excel"));
    mbatch = menuItem(bpr, nullptr, "mbatch", QStringLiteral("Manual Batch "));
    bank->addSeparator()->setObjectName(QStringLiteral("ln12"));
    hideTool = menuItem(bank, nullptr, "hideTool", QStringLiteral("Hide Toolbar"));
    max = menuItem(bank, nullptr, "max", QStringLiteral("Maximize") + QString(9, QLatin1Char(' ')));
    min = menuItem(bank, nullptr, "min", QStringLiteral("Minimize"));
    abt = menuItem(bank, nullptr, "abt", QStringLiteral("Contact Us"));
    bank->addSeparator()->setObjectName(QStringLiteral("ln11"));
    ext = menuItem(bank, nullptr, "ext", QStringLiteral("Exit") + QString(51, QLatin1Char(' ')));

    // "Clear" belongs to cheque entry: it runs that handler once the window
    // has one.
    connect(ren, &QAction::triggered, this, [this] {
        // The slot is looked up by signature when the item fires. Without a ren_Click() slot the
        // item does nothing, and refreshMenuItems keeps it disabled.
        if (metaObject()->indexOfSlot("ren_Click()") >= 0)
            QMetaObject::invokeMethod(this, "ren_Click");
    });
    // Pairs each item with its member handler so one loop connects them all; a new item needs a
    // row here. hideTool is left out because it needs a queued connection.
    const struct {
        QAction* item;
        void (frmMain::*slot)();
    } handlers[] = {
        {addParty, &frmMain::addParty_Click}, {chpv, &frmMain::chpv_Click},
        {findV, &frmMain::findV_Click},       {createacc, &frmMain::createacc_Click},
        {chkAutoformat, &frmMain::chkAutoformat_Click}, {upData, &frmMain::upData_Click},
        {mnuSettings, &frmMain::mnuSettings_Click}, {chDate, &frmMain::chDate_Click},
        {backup, &frmMain::backup_Click},     {CompDet, &frmMain::CompDet_Click},
        {rpt, &frmMain::rpt_Click},           {chgpass, &frmMain::chgpass_Click},
        {addUser, &frmMain::addUser_Click},   {cbatch, &frmMain::cbatch_Click},
        {bprint, &frmMain::bprint_Click},     {impExcel, &frmMain::impExcel_Click},
        {mbatch, &frmMain::mbatch_Click},     {max, &frmMain::max_Click},
        {min, &frmMain::min_Click},           {abt, &frmMain::abt_Click},
        {ext, &frmMain::ext_Click},
    };
    for (const auto& h : handlers)
        connect(h.item, &QAction::triggered, this, h.slot);
    // "Hide Toolbar" may end the program and unload this window: it runs
    // once the menu has closed.
    connect(hideTool, &QAction::triggered, this, &frmMain::hideTool_Click, Qt::QueuedConnection);
}

// ===================================================================
// Loading, activation, resizing, unloading
// ===================================================================

void frmMain::loadShell()
{
    // Loading clears the global design, report and batch flags before the database is connected
    // and the tray icon is shown.
    gDesignMode = false;
    gAddToReport = false;
    gBatchPrint = false;
    newbank->setEnabled(true);
    mnuSettings->setEnabled(true);
    // Runs before connectDb: item states depend only on the login type and which windows Openers
    // knows.
    refreshMenuItems();
    MainMod::connectDb();
    Text1->clear();
    Text2->clear();
    showTray();
}

void frmMain::refreshMenuItems()
{
    // An item is enabled when Openers::has finds its window and, for admin-only rows, the user is
    // an administrator. For example, a non-admin with frmUpgrade registered gets upData disabled
    // (true && (false || false)). CompDet is not admin-only here, so its handler refuses
    // non-admins instead.
    const bool admin = Login::isAdmin(gUserType);
    const struct {
        QAction* item;
        const char* window;
        bool adminOnly;
    } opens[] = {
        {addParty, "frmPartyLst", false}, {chpv, "frmPVCh", false},     {findV, "frmPVCh", false},
        {createacc, "frmAccList", false}, {chkAutoformat, "frmPSeries", false},
        {upData, "frmUpgrade", true},     {chDate, "frmDate", false},    {backup, "frmBackup", false},
        {CompDet, "frmCompLst", false},   {rpt, "frmRep", false},        {chgpass, "frmPChange", false},
        {addUser, "frmUser", true},       {cbatch, "frmBatch", false},   {bprint, "frmBPrint", false},
        {impExcel, "frmBPrint", false},   {mbatch, "frmManual", false},  {abt, "frmReg", false},
    };
    for (const auto& o : opens)
        o.item->setEnabled(Openers::has(QString::fromLatin1(o.window)) && (admin || !o.adminOnly));
    // Clear is enabled only once a ren_Click() slot exists, matching the run-time lookup in
    // buildShellMenu.
    ren->setEnabled(metaObject()->indexOfSlot("ren_Click()") >= 0);
}

void frmMain::Form_Activate()
{
    if (gAmtLang == QLatin1String("Arabic"))
        setFamily(Combo1, QStringLiteral("Arabic Transparent"));
    // A stored text that is no number leaves each value as it was.
    if (const auto caps = numberSetting(QStringLiteral("Settings"), QStringLiteral("caps")))
        gWordsCaps = *caps != 0;
    // Each activation ties the frmFoil window to this face and gives it the face's current
    // background colour.
    frmFoil* strip = Forms::get<frmFoil>();
    strip->setFace(this);
    strip->setBackColor(palette().color(QPalette::Window));
    // Balance and reference visibility need the stored number to be exactly 1, while caps takes
    // any non-zero. A stored 2 turns caps on but leaves the balance off.
    if (const auto balance = numberSetting(QStringLiteral("Settings"), QStringLiteral("balance")))
        gShowBalance = *balance == 1;
    if (const auto ref = numberSetting(QStringLiteral("Settings"), QStringLiteral("Ref"))) {
        Text3->setVisible(*ref == 1);
        Label1->setVisible(*ref == 1);
    }
    // Re-applied on each activation so a format chosen in the date window shows when the user
    // comes back.
    dt->setDisplayFormat(ChequeDate::toQtPattern(gChqDateFmt));
    // With no account name shown, the decimals lookup, the checkbox colours and the repaint are
    // all skipped.
    if (Label6->text().isEmpty())
        return;

    // The account key comes from the name in Label6. The ar column becomes gDecimals; on a failed
    // query or no matching row, gDecimals keeps its earlier value.
    const Db::Snapshot rs =
        Db::Snapshot::open(Db::main(), QStringLiteral("SELECT ar FROM tblBankSettings WHERE AccAutokey = ?"),
                           {GVariables::getAccKey(Label6->text())});
    if (rs.ok() && !rs.isEmpty())
        gDecimals = rs.text(0);
    comboHeight::setDropHeight(Combo1, 5);
    // The security checkbox takes the bar's background and the window's text colour so it blends
    // into the bar it sits on.
    QPalette p = chSec->palette();
    p.setColor(QPalette::Window, Label17->palette().color(QPalette::Window));
    p.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
    chSec->setPalette(p);
    chSec->update();
    paintLeaf();
}

void frmMain::layoutShell()
{
    // All values are twips. For example, with a face height of 8000, Image4's top is 6850 and the
    // bottom-row buttons' tops are 7450. The buttons sit at fixed lefts 1080 apart, each 1000
    // wide.
    const double w = m_face.width(), h = m_face.height();
    place(Image5, {0, 0, w, twipsOf(Image5).height()});
    place(Image4, {twipsOf(Image4).left(), h - 1150, twipsOf(Image4).width(), twipsOf(Image4).height()});
    const struct {
        QWidget* button;
        double left;
    } buttons[] = {{Command3, 4320}, {Command2, 5400}, {Command1, 6480}, {Command5, 7560}};
    for (const auto& b : buttons)
        place(b.button, {b.left, h - 550, 1000, 350});
    place(Line1, {0, 0, w, 60});
    QRectF cap = twipsOf(lblCap);
    cap.moveTop(370);
    place(lblCap, cap);
    // Shape1 is 100 twips narrower than the face and spans its full height.
    place(Shape1, {0, 0, w - 100, h});
    // Raised last so the buttons and the number box stay above any face child placed over them.
    for (QWidget* b : std::initializer_list<QWidget*>{Command3, Command2, Command1, Command5, txtCno, Cmmand5})
        b->raise();
}

void frmMain::cmbRefresh()
{
    for (QWidget* w : std::initializer_list<QWidget*>{Command1, Command2, Command3, txtCno})
        w->update();
}

// Both connections are closed by handle; a connection already closed is skipped.
void frmMain::Form_Unload()
{
    // Design mode gives the boxes their own handling back first (makeEdit).
    for (QSqlDatabase db : {Db::images(), Db::main()})
        if (db.isOpen())
            db.close();
}

// ===================================================================
// Keys
// ===================================================================

bool frmMain::Form_KeyDown(int keyCode, Qt::KeyboardModifiers shift)
{
    // The mask keeps only Ctrl, Shift, Alt and Meta, so keypad and other flags are ignored. Ctrl
    // alone must remain: Ctrl+Shift+A gives Ctrl|Shift, fails the test, and the key goes to the
    // control.
    const Qt::KeyboardModifiers held =
        shift & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held != Qt::ControlModifier)
        return false;
    switch (keyCode) {
    case Qt::Key_A:
        apay_Click();
        return true;
    case Qt::Key_N:
        noneg_Click();
        return true;
    case Qt::Key_M:
        // CtrlM is not in the source switch, so Exit keeps whatever enabled state the last popup
        // left.
        popupMenu(MenuSource::CtrlM, QCursor::pos());
        return true;
    case Qt::Key_F:
        findV_Click();
        return true;
    default:
        return false;
    }
}

// ===================================================================
// The menu
// ===================================================================


void frmMain::popupMenu(MenuSource source, const QPoint& pos)
{
    // Refreshed on every opening so the items follow the current login and the registered windows.
    refreshMenuItems();
    switch (source) {
    case MenuSource::MenuButton:
    case MenuSource::BarOrStamp:
    case MenuSource::Face:
        // Exit is enabled when the menu comes from the window and disabled from the tray.
        ext->setEnabled(true);
        break;
    case MenuSource::Tray:
        ext->setEnabled(false);
        break;
    default:
        break;
    }
    // The pointer becomes null if the chosen item destroys the window during exec. Without the
    // check, the lines after would touch deleted widgets.
    QPointer<frmMain> self(this);
    bank->exec(pos);  // the chosen item runs before this returns
    if (!self)
        return;
    if (source == MenuSource::MenuButton || source == MenuSource::Face) {
        // After the menu closes, design mode disables the sssss item and Settings for the
        // menu-button and face sources.
        const bool designing = designCaption();
        sssss->menuAction()->setEnabled(!designing);
        mnuSettings->setEnabled(!designing);
        if (!designing && source == MenuSource::Face)
            sssss->menuAction()->setVisible(true);
    }
}

void frmMain::Cmmand5_Click()
{
    // Maps the button's bottom-left corner to the screen, so the menu drops just below it.
    popupMenu(MenuSource::MenuButton, Cmmand5->mapToGlobal(QPoint(0, Cmmand5->height())));
}

void frmMain::Command3_Click() { Openers::open(QStringLiteral("frmPartyLst")); }
// Same window as the Add Party button, but the second argument names frmMain.
void frmMain::addParty_Click() { Openers::open(QStringLiteral("frmPartyLst"), QStringLiteral("frmMain")); }

void frmMain::chpv_Click()
{
    // The voucher window gets the current gDecimals under the key lbldec.
    Openers::open(QStringLiteral("frmPVCh"), QVariantMap{{QStringLiteral("lbldec"), gDecimals}});
}

void frmMain::findV_Click()
{
    // Without the voucher window there is nothing to find a voucher for.
    if (!Openers::has(QStringLiteral("frmPVCh")))
        return;
    // A result of 0 ends the action without any message.
    const int number = ShellRules::voucherNumber(InputBox(QStringLiteral("Enter the voucher Number"), QString(),
                                                          QString(), nullptr, this));
    if (number == 0)
        return;
    QString why;
    // A read failure comes back in why, a missing voucher as an empty result. why is checked first
    // so a read error is never shown as "Voucher not Found".
    const std::optional<int> cheque = ShellRules::findVoucher(Db::main(), number, gCompKey, &why);
    if (!why.isEmpty()) {
        LangText::showFailure(this, QStringLiteral("lblFindFailed"),
                              QStringLiteral("The vouchers could not be read:\n%1"), why);
        return;
    }
    if (!cheque) {
        MsgBox(QStringLiteral("Voucher not Found"), QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
        return;
    }
    // The window shows the voucher's cheque with its "Print PV" button.
    Openers::open(QStringLiteral("frmPVCh"), QVariantMap{{QStringLiteral("lblRef"), *cheque},
                                                         {QStringLiteral("lblNew"), *cheque},
                                                         {QStringLiteral("Command12"), true}});
}

void frmMain::createacc_Click() { Openers::open(QStringLiteral("frmAccList")); }
void frmMain::chkAutoformat_Click() { Openers::open(QStringLiteral("frmPSeries")); }

void frmMain::upData_Click()
{
    // The click checks the user type itself, on top of refreshMenuItems disabling the item for
    // non-admins.
    if (Login::isAdmin(gUserType))
        Openers::open(QStringLiteral("frmUpgrade"));
    else
        MsgBox(QStringLiteral("Access denied  "), QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
}

void frmMain::mnuSettings_Click() { Openers::open(QStringLiteral("frmSettings")); }
void frmMain::chDate_Click() { Openers::open(QStringLiteral("frmDate")); }
void frmMain::backup_Click() { Openers::open(QStringLiteral("frmBackup")); }

void frmMain::CompDet_Click()
{
    // CompDet is enabled for every user in refreshMenuItems, so this is where non-admins are
    // refused.
    if (Login::isAdmin(gUserType))
        Openers::open(QStringLiteral("frmCompLst"));
    else
        MsgBox(QStringLiteral("Sorry....No permission to access the Company Details"), QMessageBox::Ok,
               QMessageBox::NoIcon, QString(), this);
}

void frmMain::rpt_Click() { Openers::open(QStringLiteral("frmRep")); }
void frmMain::chgpass_Click() { Openers::open(QStringLiteral("frmPChange")); }

void frmMain::addUser_Click()
{
    if (Login::isAdmin(gUserType))
        Openers::open(QStringLiteral("frmUser"));
    else
        MsgBox(QStringLiteral("Access denied  "), QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
}

void frmMain::cbatch_Click() { Openers::open(QStringLiteral("frmBatch")); }
// Batch Print and Import From Excel open the same window, told apart only by the second argument.
void frmMain::bprint_Click() { Openers::open(QStringLiteral("frmBPrint"), QStringLiteral("frmMdi")); }
void frmMain::impExcel_Click() { Openers::open(QStringLiteral("frmBPrint"), QStringLiteral("frmMain")); }
void frmMain::mbatch_Click() { Openers::open(QStringLiteral("frmManual")); }
void frmMain::abt_Click() { Openers::open(QStringLiteral("frmReg")); }

void frmMain::hideTool_Click()
{
    // The caption holds the toolbar state: any text but "Hide Toolbar" means the toolbar is
    // hidden. The exact match ties this string to the caption set in buildShellMenu.
    if (hideTool->text() != QLatin1String("Hide Toolbar")) {
        Openers::open(QStringLiteral("frmMdi"));
        hideTool->setText(QStringLiteral("Hide Toolbar"));
        return;
    }
    // Guards against unloadIconBar destroying this window. A true result or a lost window means
    // the program is ending, so nothing more runs.
    QPointer<frmMain> self(this);
    // Unloading the icon bar asks the exit question; Yes ends the program
    // there (and unloads this window).
    if (ShellLink::unloadIconBar() || !self)
        return;
    // Stores the setting, then flips the caption so the next click opens frmMdi again.
    modReg::saveSetting(QStringLiteral("quillet"), QStringLiteral("mdi"), QStringLiteral("hide"),
                        QStringLiteral("0"));
    hideTool->setText(QStringLiteral("Show Toolbar"));
}

// ===================================================================
// Hiding the window and bringing it back
// ===================================================================

void frmMain::max_Click()
{
    // Clears only the minimized and maximized flags and keeps the rest, then shows the window and
    // the foil strip.
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    show();
    showFoil();
}

// Without a notification-area icon a hidden window could not be brought
// back from the desktop: it goes to the task bar instead.
void frmMain::putAway(bool minimize)
{
    // existing only finds a strip already created, so putting the window away never creates one.
    if (frmFoil* strip = Forms::existing<frmFoil>())
        strip->hide();
    // With minimize false and a tray icon, the window is only hidden. With minimize true it is
    // minimized, and hidden too if an icon exists. Without an icon it is always minimized.
    if (minimize || !Tray)
        showMinimized();
    if (Tray)
        hide();
}

void frmMain::min_Click() { putAway(false); }

void frmMain::Command4_Click()
{
    // The corner button does nothing while the face is in design mode.
    if (!mDesign)
        putAway(true);
}

void frmMain::bringBack()
{
    // Only a hidden or minimized window is restored; a visible one is just raised and activated.
    // The foil strip returns only outside design mode.
    if (isHidden() || isMinimized()) {
        showNormal();
        if (!mDesign)
            showFoil();
    }
    raise();
    activateWindow();
}

void frmMain::showTray()
{
    // At most one icon is made, and none without a system tray; putAway then falls back to
    // minimizing.
    if (Tray || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    Tray = new QSystemTrayIcon(QIcon(QDir(MainMod::programDir()).filePath(QStringLiteral("Icons/designchq.png"))),
                               this);
    Tray->setObjectName(QStringLiteral("Tray"));
    Tray->setToolTip(QStringLiteral("Quill Works..."));
    connect(Tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A right click goes through Tray_MouseDown with button code 2, which opens the menu with
        // Exit disabled. A click or double-click restores the window like Maximize.
        if (reason == QSystemTrayIcon::Context)
            Tray_MouseDown(2);
        else if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            Tray_Click();
    });
    Tray->show();
}

void frmMain::Tray_Click() { max_Click(); }

void frmMain::Tray_MouseDown(int button)
{
    // Only code 2 opens the menu; any other code is ignored.
    if (button == 2)
        popupMenu(MenuSource::Tray, QCursor::pos());
}

// ===================================================================
// Leaving the program
// ===================================================================

void frmMain::ext_Click()
{
    // The face's own cheque is asked first: a Cancel at any later window
    // keeps it, as nothing ends.
    if (!WindowKit::askExit(this, lblExit->text()) || !entryMayEnd() || !ShellLink::otherWindowsMayEnd())
        return;
    // Reached only when all three checks pass. The || chain stops at the first refusal, so later
    // windows are not asked.
    MainMod::closeAll();
    ShellLink::endProgram();
}
