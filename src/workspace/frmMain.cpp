/*
 * Builds and runs the cheque window, a frameless white top-level face that holds the cheque's
 * fields (ref, payee, words, amount, date), a bottom bar with the account name and cheque number,
 * the account menu and a crossing stamp. The constructor builds the controls in a fixed order and
 * ends with Form_Load, which picks the last used account. Choosing an account (bankname_Click,
 * reloadAccount, loadAccount) runs getBankDet, then applyAccountSettings, then setpos, which reads
 * the layout and then the print settings and places the captions; the header strip is then placed
 * and titled to match. Every placed control's rectangle is kept in twips beside its pixel
 * geometry. Shared state lives in globals such as gPrintCount, gChqLng and gShowImg and in
 * MBankauto, and other windows reach the account through FaceLink.
 */
#include "workspace/frmMain.h"

#include <QDate>
#include <QDir>
#include <QFontMetricsF>
#include <QCloseEvent>
#include <QPainter>
#include <QTimer>

#include "kit/FaceLink.h"
#include "print/PrintFace.h"
#include "kit/Forms.h"
#include "kit/ShellLink.h"
#include "masters/ChequeDate.h"
#include "masters/frmSettings.h"
#include "kit/WindowKit.h"
#include "kit/WindowSetup.h"
#include "data/BankSettings.h"
#include "data/ChequeImage.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/Lookups.h"
#include "data/MainMod.h"
#include "runtime/Twips.h"
#include "kit/LangText.h"
#include "ui/Dialogs.h"
#include "ui/WindowPlace.h"
#include "runtime/modReg.h"
#include "workspace/ChequeLayout.h"
#include "workspace/FaceRules.h"
#include "workspace/frmRulers.h"
#include "workspace/frmFoil.h"

namespace {

// Application key under which every stored setting in this window is read and saved through
// modReg.
const QString kApp = QStringLiteral("Quillet");

// Reads one stored value. getBank uses it for the last account under the company key, and
// getFontData uses it for the stamp choice "apy".
QString setting(const QString& section, const QString& key)
{
    return modReg::getSetting(kApp, section, key);
}

// Reads "img" in section "Show" with "0" as the stored default, so the scanned leaf is shown only
// for a nonzero number. For example, "1" gives true and "0" gives false.
bool showImageSetting()
{
    return modReg::toInt(modReg::readReg(kApp, QStringLiteral("Show"), QStringLiteral("img"), QStringLiteral("0")),
                         0) != 0;
}

// Sets the object name and hands back the same pointer, so creating and naming a control fit in
// one expression.
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Loads a picture from the Stamps folder beside the program. A missing file gives a null pixmap,
// and setStamp then shows no picture and leaves the stamp's size alone.
QPixmap stampPicture(const char* file)
{
    return QPixmap(QDir(MainMod::programDir()).filePath(QStringLiteral("Stamps/") + QLatin1String(file)));
}

}  // namespace

// Frameless top-level window. Autofill is off because paintEvent paints the white ground and the
// leaf itself. The builders run before setFaceSize and layoutBottomBar because those place
// controls the builders create. Form_Load comes last because it chooses an account, which needs
// every control and the menu.
frmMain::frmMain(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmMain"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(false);
    buildFace();
    buildBottomBar();
    buildMenu();
    buildDesign();
    buildEntry();
    buildShell();
    buildPrint();
    setFaceSize(m_face.width(), m_face.height());
    layoutBottomBar();
    Form_Load();
    // Other windows see the face's account through FaceLink.
    FaceLink::install({[this] { return MBankauto; },
                       [this] { return Label6->text(); },
                       [this] { admenu(); },
                       [this] { reloadAccount(); },
                       [this](const QString& name) { chooseAccount(name); },
                       [this] { return mDesign; },
                       [this] { adcmb(); },
                       // Read from the event loop, once the batch window's
                       // store, run or closing is over.
                       [this] { QTimer::singleShot(0, this, [this] { registerWritten(0, true); }); },
                       [this] { followReplacedDatabase(); },
                       [this] { return entryMayGo(); }});
}

// Form_Unload runs while the controls still exist. The links are then removed so other windows
// stop calling into this window.
frmMain::~frmMain()
{
    Form_Unload();
    FaceLink::uninstall();
    PrintFace::uninstall();
}


// ===================================================================
// Controls of the face, bottom bar, menu
// ===================================================================

void frmMain::buildFace()
{
    // The payee box is editable, but typed names are never added as items and no completer offers
    // them.
    Combo1 = named(new QComboBox(this), "Combo1");
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setCompleter(nullptr);
    dt = named(new QDateEdit(QDate::currentDate(), this), "dt");
    Text1 = named(new QLineEdit(this), "Text1");
    QFont bold = Text1->font();
    bold.setBold(true);
    Text1->setFont(bold);
    Text2 = named(new QLineEdit(this), "Text2");
    Text3 = named(new QPlainTextEdit(this), "Text3");
    Text6 = named(new QPlainTextEdit(this), "Text6");
    // The two multi-line boxes show no scroll bars, so they look like the printed fields they
    // stand for.
    for (QPlainTextEdit* e : {Text3, Text6}) {
        e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    txtPay2 = named(new QLabel(this), "txtPay2");
    txtPay2->hide();
    Image3 = named(new QLabel(this), "Image3");
    Logo = named(new QLabel(this), "Logo");
    Logo->setScaledContents(true);
    // Hidden edit that getBankDet places on the same rectangle as Logo.
    txtLogo = named(new QLineEdit(QStringLiteral("Logo"), this), "txtLogo");
    txtLogo->hide();
    // Black rule under the amount. getFontData places and shows it only when the account's amount
    // is right-aligned.
    lineSep = named(new QFrame(this), "lineSep");
    lineSep->setFrameShape(QFrame::NoFrame);
    lineSep->setAutoFillBackground(true);
    QPalette black = lineSep->palette();
    black.setColor(QPalette::Window, Qt::black);
    lineSep->setPalette(black);
    lineSep->hide();

    // Each caption label is created by name with its trailing spaces. setpos later sets its size
    // and places it beside its field.
    const struct {
        QLabel** label;
        const char* name;
        const char* caption;
    } captions[] = {{&Label1, "Label1", "Ref "},
                    {&Label2, "Label2", "Pay Against  "},
                    {&Label3, "Label3", "Words  "},
                    {&Label4, "Label4", "Amount  "},
                    {&Label5, "Label5", "Date "}};
    for (const auto& c : captions) {
        *c.label = named(new QLabel(QString::fromLatin1(c.caption), this), c.name);
        (*c.label)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

    Image7 = named(new QLabel(this), "Image7");
    Image7->hide();
    Image1 = named(new QLabel(this), "Image1");
    Image1->setPixmap(stampPicture("AccountPayee.png"));
    Image1->adjustSize();
    Image1->hide();
    Image2 = named(new QLabel(this), "Image2");
    Image2->setPixmap(stampPicture("NonNegotiable.png"));
    Image2->adjustSize();
    Image2->hide();
    cap = named(new QLabel(QStringLiteral("New Cheque Design"), this), "cap");
    cap->hide();
    cap1 = named(new QLabel(QStringLiteral("Save Cheque Design"), this), "cap1");
    cap1->hide();

    // The window's design, until an account is loaded.
    place(Text3, {600, 3000, 2400, 375});
    place(dt, {7800, 360, 1575, 285});
    // The payee height of 0 is a placeholder; fitComboHeight replaces it with the height the
    // combo's font needs.
    place(Combo1, {1560, 1080, 6000, 0});
    place(Text2, {1560, 1560, 6600, 375});
    place(Text6, {600, 1980, 7200, 375});
    place(Text1, {7800, 2040, 1815, 285});
    place(Image3, {360, 240, 0, 0});
    place(Logo, {8400, 2520, 1200, 600});
    place(txtLogo, {8400, 2520, 1200, 600});
    fitComboHeight();
    // formFont starts as the window's font, and setFormFont then copies the words box's font into
    // it, so text is measured in the font the words print in.
    formFont = font();
    setFormFont();
    // Places the captions against the field positions just set.
    setpos();
}

// Labels and the check box are children of Label17, so their twips are measured from the bar's
// corner. txtCno is a child of the window, and layoutBottomBar places it over the bar.
void frmMain::buildBottomBar()
{
    Label17 = named(new QFrame(this), "Label17");
    Label17->setFrameShape(QFrame::NoFrame);
    Label17->setAutoFillBackground(true);
    Label9 = named(new QLabel(QStringLiteral("Bank :"), Label17), "Label9");
    Label6 = named(new QLabel(Label17), "Label6");
    chSec = named(new QCheckBox(QStringLiteral("Security Cheque"), Label17), "chSec");
    chSec->setToolTip(QStringLiteral("Prints with out Date"));
    lblCap = named(new QLabel(QStringLiteral("No:"), Label17), "lblCap");
    txtCno = named(new QLineEdit(this), "txtCno");
    txtCno->setMaxLength(6);
    txtCno->setAlignment(Qt::AlignCenter);
    txtCno->setFrame(false);
    txtCno->setToolTip(QStringLiteral("Enter the Last Cheque No:"));

    // Each label is sized to its text first, and that pixel size is stored back as twips so
    // twipsOf keeps returning the exact rectangle.
    Label9->adjustSize();
    place(Label9, {120, 120, Twips::fromPixels(Label9->width()), Twips::fromPixels(Label9->height())});
    place(Label6, {840, 120, 0, 0});
    place(chSec, {120, 360, 2175, 375});
    lblCap->adjustSize();
    place(lblCap, {3000, 370, Twips::fromPixels(lblCap->width()), Twips::fromPixels(lblCap->height())});
}

// bankname starts as {"Bank Names", nullptr}. Index 0 is the fixed item and index 1 an empty slot,
// so account items start at index 2, matching admenu's resize(2).
void frmMain::buildMenu()
{
    bank = named(new QMenu(QStringLiteral("Bank"), this), "bank");
    newbank = named(bank->addAction(QStringLiteral("New Cheque Design")), "newbank");
    bank->addSeparator();
    sssss = named(bank->addMenu(QStringLiteral("Select Bank")), "sssss");
    sssss->menuAction()->setObjectName(QStringLiteral("sssss"));
    QAction* names = named(sssss->addAction(QStringLiteral("Bank Names")), "bankname(0)");
    connect(names, &QAction::triggered, this, [this] { bankname_Click(0); });
    bankname = {names, nullptr};
    bank->addSeparator();
    ins = named(bank->addMenu(QStringLiteral("Insert")), "ins");
    ins->menuAction()->setObjectName(QStringLiteral("ins"));
    apay = named(ins->addAction(QStringLiteral("Account Payee")), "apay");
    noneg = named(ins->addAction(QStringLiteral("Non Negotiable")), "noneg");
    apay->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    noneg->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    // Ctrl+A and Ctrl+N are only shown in the menu; the menu does not route the keys itself.
    for (QAction* a : {apay, noneg}) {
        a->setCheckable(true);
        // The window routes the keys; the menu only shows them.
        a->setShortcutContext(Qt::WidgetShortcut);
    }
    // A checkable item flips itself before it reports; the handlers decide
    // from the state before the click.
    connect(apay, &QAction::triggered, this, [this](bool checked) {
        apay->setChecked(!checked);
        apay_Click();
    });
    connect(noneg, &QAction::triggered, this, [this](bool checked) {
        noneg->setChecked(!checked);
        noneg_Click();
    });
}

// ===================================================================
// Twips
// ===================================================================

void frmMain::place(QWidget* w, const QRectF& twips)
{
    m_twips.insert(w, twips);
    w->setGeometry(Twips::toPixels(twips));
}

// The stored twips are trusted only while the widget still sits where place put it. Once other
// code moves or resizes it, the current pixel geometry is converted instead. For example, a box
// placed at {600, 3000, 2400, 375} and then moved gives fromPixels of its new geometry.
QRectF frmMain::twipsOf(const QWidget* w) const
{
    auto it = m_twips.find(w);
    if (it != m_twips.end() && Twips::toPixels(*it) == w->geometry())
        return *it;
    return Twips::fromPixels(w->geometry());
}

// The twips size is always stored. The resize and Form_Resize are skipped only when the pixel size
// already matches and the widget has been explicitly resized before, so the first call always lays
// the window out.
void frmMain::setFaceSize(double widthTwips, double heightTwips)
{
    const QSize px(Twips::toPixels(widthTwips), Twips::toPixels(heightTwips));
    m_face = QSizeF(widthTwips, heightTwips);
    if (px == size() && testAttribute(Qt::WA_Resized))
        return;
    resize(px);
    Form_Resize();
}

MainMod::TextMeasure frmMain::measure() const { return MainMod::twipsMeasure(formFont); }

// A layout column that is missing or holds 0 or less leaves the current font size as it is.
void frmMain::setPointSize(QWidget* w, std::optional<double> points)
{
    if (!points || *points <= 0)
        return;
    QFont f = w->font();
    f.setPointSizeF(*points);
    w->setFont(f);
}

void frmMain::setFamily(QWidget* w, const QString& family)
{
    QFont f = w->font();
    f.setFamily(family);
    w->setFont(f);
}

// Keeps left, top and width in twips and takes the height from the combo's size hint, so after a
// font change the box grows or shrinks to fit the text.
void frmMain::fitComboHeight()
{
    QRectF r = twipsOf(Combo1);
    r.setHeight(Twips::fromPixels(Combo1->sizeHint().height()));
    place(Combo1, r);
}

// ===================================================================
// Loading and resizing the window
// ===================================================================

void frmMain::Form_Load()
{
    // The settings window is offered before anything else if no printer is set.
    frmSettings::openIfNoPrinter(this);
    prepareWindow(this);
    // newbank starts with the "New Cheque Design" caption; bankname_Click compares this text with
    // cap1's to tell whether a design is open.
    newbank->setText(cap->text());
    loadShell();
    Image1->hide();
    Image2->hide();
    makeHandles();
    // The account list is filled before getBank, because getBank chooses from it.
    admenu();
    getBank();
    // An empty Label6 means no account was laid out, so getBankDet never placed the window.
    if (Label6->text().isEmpty())
        placeOnScreen(Placing::Centre);  // no account laid out, so not placed yet
}

void frmMain::Form_Resize()
{
    // The leaf setting is read again on every resize, so a change made elsewhere shows at the next
    // resize.
    gShowImg = showImageSetting();
    if (designCaption())
        frmR1::follow(this);
    layoutBottomBar();
    // The header strip is shown and placed only outside design mode.
    if (!mDesign)
        showFoil();
    cmbRefresh();
    // The leaf is painted again so it matches the new size.
    paintLeaf();
}

// The bar is 855 twips tall, and its top edge is 900 twips above the face's bottom. For a face
// 3600 twips high, the bar's top is at 2700 and txtCno's top at 3050.
void frmMain::layoutBottomBar()
{
    const double w = m_face.width(), h = m_face.height();
    place(Label17, {0, h - 900, w, 855});
    place(txtCno, {3360, h - 550, 855, 315});
    layoutShell();
}

// ===================================================================
// The account list
// ===================================================================

void frmMain::admenu()
{
    // Account items from index 2 up are deleted; the fixed item at 0 and the empty slot at 1 stay.
    for (int i = 2; i < bankname.size(); ++i)
        delete bankname.at(i);
    bankname.resize(2);
    // The names come sorted; the menu takes them in one call.
    const QStringList names = ChequeLayout::listedAccounts(Db::main(), gCompKey);
    QList<QAction*> items;
    items.reserve(names.size());
    // Names are counted from 1, so the first name becomes bankname(2). Its index is captured in
    // the lambda, so each item reports its own index.
    for (int p = 1; p <= names.size(); ++p) {
        const QString& name = names.at(p - 1);
        QString shown = name;
        // '&' is doubled so the menu shows it instead of treating it as a shortcut marker. The
        // real name is kept in the item's data, so "A&B" is shown as "A&B" and read back as "A&B".
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* item = new QAction(shown, sssss);
        item->setObjectName(QStringLiteral("bankname(%1)").arg(p + 1));
        item->setData(name);
        connect(item, &QAction::triggered, this, [this, index = p + 1] { bankname_Click(index); });
        items.append(item);
    }
    sssss->addActions(items);
    bankname.append(items);
}

// Index 0 returns the fixed item's text, and any other index returns the stored name. An index
// outside the list, or the empty slot 1, gives an empty string.
QString frmMain::banknameCaption(int index) const
{
    QAction* item = bankname.value(index);
    if (!item)
        return QString();
    return index == 0 ? item->text() : item->data().toString();
}

QStringList frmMain::accountNames() const
{
    QStringList names;
    names.reserve(banknameCount());
    // Only account items, from index 2 onward, are collected; the fixed item is left out.
    for (int i = 2; i <= banknameCount(); ++i)
        names << banknameCaption(i);
    return names;
}

void frmMain::chooseAccount(const QString& name)
{
    // Every entry whose name matches is clicked in turn. A name missing from the list does
    // nothing.
    for (int i = 2; i <= banknameCount(); ++i)
        if (banknameCaption(i) == name)
            bankname_Click(i);
}

// The last account is saved per company key. When no name is saved, the first listed account is
// taken if there is one. A saved name that is no longer listed chooses nothing.
void frmMain::getBank()
{
    const QString last = setting(QStringLiteral("Settings"), QString::number(gCompKey));
    if (!last.isEmpty())
        chooseAccount(last);
    else if (banknameCount() >= 2)
        bankname_Click(2);
}

// Index 0, the fixed "Bank Names" item, skips the design guard and the account layout: it clears
// the figures and repaints only.
void frmMain::bankname_Click(int Index)
{
    // Another account while designing would take this design's places.
    if (Index != 0 && designCaption()) {
        MsgBox(lblInDesign->text(), QMessageBox::Ok, QMessageBox::Information, QString(), this);
        return;
    }
    // A held printed leaf keeps the face on its account: only that account
    // is laid out again, and the leaf stays on the face.
    const bool sameAsHeld = holding() && Index != 0 && bankname.value(Index) &&
                            GVariables::getAccKey(banknameCaption(Index)) == heldLeaf->accountKey;
    if (holding() && !sameAsHeld) {
        refusedWhileHolding(lblHoldingAccount);
        return;
    }
    // The running total follows the account, read once it is laid out.
    const OneTotal once(*this);
    Text1_Change();
    gShowImg = showImageSetting();
    Text2->clear();
    Text6->clear();
    Text1->clear();
    Text3->clear();
    if (Index != 0 && bankname.value(Index)) {
        // If the menu item still reads "Save Cheque Design", both design flags are cleared here.
        if (newbank->text() == cap1->text()) {
            mDesign = false;
            gDesignMode = false;
        }
        const QString caption = banknameCaption(Index);
        MBankauto = GVariables::getAccKey(caption);
        getBankDet(MBankauto);
        // The chosen name is saved under the company key, so getBank restores it at the next
        // start.
        modReg::saveSetting(kApp, QStringLiteral("Settings"), QString::number(gCompKey), caption);
        applyAccountSettings();
        setpos();
        // The number the account's next cheque takes, not the design's start,
        // whatever a batch window holds: its rows carry their own numbers.
        offerNextNo();
    }
    paintLeaf();
    showHeldLeaf();
}

// ===================================================================
// Laying out an account
// ===================================================================

void frmMain::getBankDet(int bankInt)
{
    using namespace LayoutCol;
    const ChequeLayout lay = ChequeLayout::read(Db::main(), bankInt);
    if (lay.hasLayout()) {
        // The next number last read was another layout's account's: an
        // emptied box is no longer refilled with it.
        GCno = 0;
        MBankauto = lay.accKey();
        QString why;
        const QString accBank = GVariables::getAccBank(MBankauto, &why);
        // On failure Label6 keeps its earlier text, but it is still sized and placed.
        if (!why.isEmpty())
            LangText::showAccountFailure(this, why);
        else
            Label6->setText(accBank);
        Label6->adjustSize();
        place(Label6, {840, 120, Twips::fromPixels(Label6->width()), Twips::fromPixels(Label6->height())});

        // A missing or non-positive width or height keeps the current one. For example, chqWidth
        // 9000 with no height sets mWidth to 9000 and the face to 9000 twips by the old height.
        const auto w = lay.number(chqWidth), h = lay.number(chqHeight);
        if (w && *w > 0)
            mWidth = qRound(*w);
        if (h && *h > 0)
            mHight = qRound(*h);
        setFaceSize(w && *w > 0 ? *w : m_face.width(), h && *h > 0 ? *h : m_face.height());

        place(Text3, FaceRules::applyBox(twipsOf(Text3), lay.box(refWidth)));
        setPointSize(Text3, lay.number(fontRef));
        place(dt, FaceRules::applyBox(twipsOf(dt), lay.box(dateWidth)));
        setPointSize(dt, lay.number(fontDate));
        ChequeLayout::Box pay = lay.box(payWidth);
        pay.height.reset();  // the payee box keeps the height its font gives it
        place(Combo1, FaceRules::applyBox(twipsOf(Combo1), pay));
        // Only a stored value of 1 turns on the second payee line. setpos uses lnHight to place
        // that line.
        gPayee2Lines = lay.line2() == 1;
        lnHight = lay.height();
        setPointSize(Combo1, lay.number(fontPay));
        // The payee font may have changed size, so the combo's height is fitted again.
        fitComboHeight();
        place(Text2, FaceRules::applyBox(twipsOf(Text2), lay.box(wordsWidth)));
        setPointSize(Text2, lay.number(fontfigurs));
        // The window's measuring font follows the words size, but only when that size is positive.
        if (const auto size = lay.number(fontfigurs); size && *size > 0)
            formFont.setPointSizeF(*size);
        setPointSize(Text6, lay.number(fontfigurs));
        place(Text1, FaceRules::applyBox(twipsOf(Text1), lay.box(amountWidth)));
        setPointSize(Text1, lay.number(fontAmount));
        place(Text6, FaceRules::applyBox(twipsOf(Text6), lay.box(words2Width)));
        // A stored cheque number replaces the box's text. With no number the box keeps what it
        // held.
        if (const auto n = lay.number(cno)) {
            txtCno->setText(FaceRules::chequeNumber(*n));
            // The design's start stands until the first next number replaces it.
            offeredCno = txtCno->text();
            cnoFromFailure = false;
        }
        // The stamp gets only a position from the layout; setStamp sets its size from the picture.
        place(Image3, FaceRules::applyBox(twipsOf(Image3), {std::nullopt, std::nullopt, lay.number(apl),
                                                            lay.number(apt)}));
        // The same logo box is used for Logo and txtLogo, so the hidden edit always covers the
        // picture.
        const ChequeLayout::Box logo{lay.number(lgw), lay.number(lgh), lay.number(lgl), lay.number(lgt)};
        place(Logo, FaceRules::applyBox(twipsOf(Logo), logo));
        place(txtLogo, FaceRules::applyBox(twipsOf(txtLogo), logo));
    }
    placeOnScreen(Placing::Centre);
    showFoil();
    // The check box's background is set to the bar's colour.
    QPalette p = chSec->palette();
    p.setColor(QPalette::Window, Label17->palette().color(QPalette::Window));
    chSec->setPalette(p);
}

void frmMain::getFontData()
{
    // With no account name shown, key 0 reads the default settings row.
    const int key = Label6->text().isEmpty() ? 0 : MBankauto;
    const ChequeLayout lay = ChequeLayout::readSettings(Db::main(), key);
    auto text = [&](const char* name) { return lay.settingText(QString::fromLatin1(name)); };

    const auto family = text("font");
    if (family && !family->isEmpty()) {
        formFont.setFamily(*family);
        for (QWidget* w : std::initializer_list<QWidget*>{Combo1, txtPay2, Text3, Text1, Text2, Text6})
            setFamily(w, *family);
    }
    // Each print setting is the account's own: an account without a
    // settings row takes the defaults, never the last account's values.
    auto value = [&](const char* name, const QString& otherwise) { return text(name).value_or(otherwise); };
    // Each setting falls back to a fixed default when the account has none. For example, a missing
    // "orient" gives "dd-MM-yyyy" and a missing "ar" gives "100".
    gChqDateFmt = value("orient", QStringLiteral("dd-MM-yyyy"));
    gCurSymbol = value("symbol", QString());
    dollar = value("curname", QString());
    block = value("block", QString());
    gUnitName = value("ar1", QString());
    gSubUnitName = value("ar2", QString());
    // Only the exact text "Right" right-aligns the amount and shows the rule under it.
    gAmtRight = value("align", QString()) == QLatin1String("Right");
    if (gAmtRight)
        place(lineSep, FaceRules::separatorLine(twipsOf(Text1)));
    lineSep->setVisible(gAmtRight);
    gDecName = value("decname", QString());

    // The stamp choice is one stored value under "Settings", not per account. Unchanged leaves
    // both menu ticks and the picture as they are.
    switch (FaceRules::stampFor(setting(QStringLiteral("Settings"), QStringLiteral("apy")))) {
    case FaceRules::Stamp::AccountPayee:
        setStamp(Image1);
        apay->setChecked(true);
        noneg->setChecked(false);
        break;
    case FaceRules::Stamp::NonNegotiable:
        setStamp(Image2);
        noneg->setChecked(true);
        apay->setChecked(false);
        break;
    case FaceRules::Stamp::NoneTicked:
        apay->setChecked(false);
        noneg->setChecked(false);
        break;
    case FaceRules::Stamp::Unchanged:
        break;
    }

    gDecimals = value("ar", QStringLiteral("100"));
    QPixmap logo;
    // Only "Yes" loads the logo. Any other value leaves the pixmap empty, which clears an earlier
    // account's logo.
    if (value("logo", QString()) == QLatin1String("Yes"))
        logo.load(FaceRules::logoFile(gDataPath, key));
    Logo->setPixmap(logo);
    gChqLng = value("lng", QString());
    // An empty language falls back to "E", and the format language follows it.
    if (gChqLng.isEmpty())
        gChqLng = QStringLiteral("E");
    gFmtLng = gChqLng;
    if (family && !family->isEmpty())
        setFamily(dt, *family);
    // Styles apply only when the account stores one. The window font's bold changes only when the
    // rule gives a value.
    if (const auto style = text("style")) {
        const FaceRules::FieldStyle rule = FaceRules::styleRule(*style);
        for (QWidget* w : std::initializer_list<QWidget*>{Text2, Text6, Combo1, dt}) {
            QFont f = w->font();
            f.setBold(rule.bold);
            f.setItalic(rule.italic);
            w->setFont(f);
        }
        if (rule.windowBold)
            formFont.setBold(*rule.windowBold);
    }
    fitComboHeight();
}

void frmMain::setFormFont()
{
    // Family, size, bold and italic are copied from the words box, so measuring with formFont
    // matches the printed words.
    const QFont words = Text2->font();
    formFont.setFamily(words.family());
    formFont.setPointSizeF(words.pointSizeF());
    formFont.setBold(words.bold());
    formFont.setItalic(words.italic());
}

void frmMain::setpos()
{
    // Each caption is placed from its field's twips and the label's own width. The payee caption
    // passes 50 as its shorter value; the others pass 0.
    const struct {
        QLabel* label;
        QWidget* field;
        double shorter;
    } captions[] = {{Label1, Text3, 0}, {Label2, Combo1, 50}, {Label3, Text2, 0}, {Label4, Text1, 0},
                    {Label5, dt, 0}};
    for (const auto& c : captions) {
        c.label->adjustSize();
        place(c.label, FaceRules::captionBox(twipsOf(c.field), Twips::fromPixels(c.label->width()), c.shorter));
    }
    // The second payee line is placed from the combo's rectangle and lnHight and takes the combo's
    // font. It is hidden otherwise.
    if (gPayee2Lines) {
        place(txtPay2, FaceRules::secondPayeeLine(twipsOf(Combo1), lnHight));
        txtPay2->setFont(Combo1->font());
        txtPay2->show();
    } else {
        txtPay2->hide();
    }
}

void frmMain::disbCap(bool hide)
{
    // Label1, the ref caption, is not affected; only the other four are hidden or shown.
    for (QLabel* l : {Label2, Label3, Label5, Label4})
        l->setVisible(!hide);
}

void frmMain::chFont()
{
    // Any language other than "Arabic" rereads the account's own font settings instead.
    if (gAmtLang != QLatin1String("Arabic")) {
        getFontData();
        return;
    }
    const QString arabic = QStringLiteral("Arabic Transparent");
    for (QWidget* w : std::initializer_list<QWidget*>{Combo1, Text2, Text6, Text1, dt, Text3, txtPay2})
        setFamily(w, arabic);
    formFont.setFamily(arabic);
    // Bold is set on every field except Text3, which takes only the family.
    for (QWidget* w : std::initializer_list<QWidget*>{Combo1, Text2, Text6, Text1, dt, txtPay2}) {
        QFont f = w->font();
        f.setBold(true);
        w->setFont(f);
    }
    formFont.setBold(true);
    fitComboHeight();
}

// Lays the account out again but, unlike bankname_Click, does not clear the fields, save the last
// account or offer the next number.
void frmMain::loadAccount(int accKey)
{
    const OneTotal once(*this);
    getBankDet(accKey);
    applyAccountSettings();
    setpos();
}

void frmMain::applyAccountSettings()
{
    // The date format is set only after getFontData has read gChqDateFmt, and setFormFont runs
    // after the field fonts are final.
    getFontData();
    setFormFont();
    dt->setDisplayFormat(ChequeDate::toQtPattern(gChqDateFmt));
    Text1_Change();  // the running total at the account's decimals
}

// Does nothing with no account key or while a design is open.
void frmMain::reloadAccount()
{
    // While designing the boxes stand where the user put them.
    if (MBankauto == 0 || designCaption())
        return;
    const OneTotal once(*this);
    // As a choice from the list: the figures and words of other settings go.
    Text2->clear();
    Text6->clear();
    Text1->clear();
    Text3->clear();
    getBankDet(MBankauto);
    applyAccountSettings();
    setpos();
    offerNextNo();
    gShowImg = showImageSetting();
    paintLeaf();
    showHeldLeaf();
}

void frmMain::followReplacedDatabase()
{
    // Nothing of the database that went stays: the list is the restored
    // one's, and the account shown stays only where that database holds it.
    const QString shown = Label6->text();
    admenu();
    adcmb();
    // The entry was asked about before the restore (entryMayGo): what is
    // left of it belongs to the database that went.
    if (!designCaption()) {
        entryInHand.clear();
        Combo1->setEditText(QString());
        txtPay2->clear();
    }
    // A design in hand stays as the user left it while its account is there
    // (designed or not yet); with the account gone it has nowhere to be
    // stored and goes too.
    if (designCaption()) {
        QString why;
        // A design stays if its account is found or if the lookup failed with a reason. Only a
        // clean "not found" counts as gone.
        if (!shown.isEmpty() && (GVariables::getAccKey(shown, &why) != 0 || !why.isEmpty()))
            return;
        MBankauto = 0;
        closeDesign(false);
        applyDesignStyle();
        forgetAccount();
        return;
    }
    // The key is 0 when no name is shown or the restored list lacks it; the account is then
    // forgotten.
    const int key = shown.isEmpty() || !accountNames().contains(shown) ? 0 : GVariables::getAccKey(shown);
    if (key == 0) {
        forgetAccount();
        return;
    }
    MBankauto = key;
    // The next number last read came from the old database, so it is reset before the reload.
    GCno = 0;
    reloadAccount();
}

void frmMain::forgetAccount()
{
    // Clears the account, the numbers and the figures, repaints without a leaf and gives the
    // header strip its empty-account title.
    const OneTotal once(*this);
    MBankauto = 0;
    GCno = 0;
    cnoFromFailure = false;
    offeredCno.clear();
    Label6->clear();
    txtCno->clear();
    Text2->clear();
    Text6->clear();
    Text1->clear();
    Text3->clear();
    Text1_Change();  // no account, no figure
    paintLeaf();
    titleFoil();
}

bool frmMain::copyrow(int bAuto, QString* error)
{
    return BankSettings::copyFromTemplate(Db::main(), bAuto, error);
}

// ===================================================================
// Crossing stamp
// ===================================================================

void frmMain::setStamp(const QLabel* from)
{
    // A null source clears the picture. Image3 keeps its place and only takes the picture's size;
    // a null picture leaves the old size.
    const QPixmap pic = from ? from->pixmap() : QPixmap();
    Image3->setPixmap(pic);
    if (!pic.isNull()) {
        QRectF r = twipsOf(Image3);
        r.setSize(QSizeF(Twips::fromPixels(pic.width()), Twips::fromPixels(pic.height())));
        place(Image3, r);
    }
}

void frmMain::apay_Click()
{
    // The menu lambda has already restored the tick from before the click, so "checked" here means
    // the stamp was on. Turning it off saves "A"; turning it on saves "B" and unticks noneg.
    // getFontData reads the letter back through stampFor.
    if (apay->isChecked()) {
        setStamp(nullptr);
        Image1->hide();
        apay->setChecked(false);
        modReg::saveSetting(kApp, QStringLiteral("Settings"), QStringLiteral("apy"), QStringLiteral("A"));
    } else {
        setStamp(Image1);
        apay->setChecked(true);
        noneg->setChecked(false);
        modReg::saveSetting(kApp, QStringLiteral("Settings"), QStringLiteral("apy"), QStringLiteral("B"));
    }
}

void frmMain::noneg_Click()
{
    // The stamp is cleared first in both cases; turning it on then sets the Non Negotiable picture
    // and saves "C", turning it off saves "A".
    setStamp(nullptr);
    if (noneg->isChecked()) {
        Image2->hide();
        noneg->setChecked(false);
        modReg::saveSetting(kApp, QStringLiteral("Settings"), QStringLiteral("apy"), QStringLiteral("A"));
    } else {
        noneg->setChecked(true);
        setStamp(Image2);
        apay->setChecked(false);
        modReg::saveSetting(kApp, QStringLiteral("Settings"), QStringLiteral("apy"), QStringLiteral("C"));
    }
}

// ===================================================================
// Scanned leaf
// ===================================================================

void frmMain::paintLeaf()
{
    // The background is cleared first, so with the leaf off or no account the face paints plain
    // white.
    m_background = QImage();
    disbCap(gShowImg);
    if (gShowImg && MBankauto != 0) {
        const QImage leaf = Module1::getChqImage(MBankauto);
        Image7->setPixmap(QPixmap::fromImage(leaf));
        // Image7 gets the leaf even while the window is minimized; only the painted background
        // waits.
        if (!leaf.isNull() && !isMinimized())
            m_background = leaf;
    }
    update();
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // A held printed leaf is never dropped without the user's word.
    if (!settleHeldLeaf()) {
        event->ignore();
        return;
    }
    // A Save whose outcome could not be told is named, as other windows do.
    if (Db::UnsureWrite* unsure = entryInHand.unsure())
        WindowKit::tellUnsureOnClose(this, *unsure);
    QWidget::closeEvent(event);
}

// White first, then the leaf stretched over the whole window when there is one.
void frmMain::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!m_background.isNull())
        p.drawImage(rect(), m_background);
}

// ===================================================================
// Header strip
// ===================================================================

QString frmMain::foilCaption() const
{
    // Two leading spaces, then the account text getBankAcc gives for the shown name. titleFoil
    // also uses this text as the key of the stored print count.
    return QStringLiteral("  ") + MainMod::getBankAcc(Label6->text());
}

QRectF frmMain::foilTwips() const
{
    // The strip's twips rectangle is worked out from the window's current geometry.
    return FaceRules::headerStrip(Twips::fromPixels(geometry()));
}

namespace {

// When the icon bar moves or changes its layout, the cheque window steps
// out of the way of its icons again.
class IconBarWatch : public QObject {
public:
    explicit IconBarWatch(frmMain* face) : QObject(face), m_face(face) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if ((e->type() == QEvent::Move || e->type() == QEvent::Resize || e->type() == QEvent::Show) &&
            m_face->isVisible() && !m_face->mDesign)
            m_face->placeOnScreen(frmMain::Placing::Keep);
        return false;
    }

private:
    frmMain* m_face;
};

}  // namespace

void frmMain::placeOnScreen(Placing how)
{
    // A watcher is installed only when the icon bar differs from the one already watched.
    QWidget* bar = ShellLink::iconBar();
    if (bar && bar != m_watchedBar) {
        m_watchedBar = bar;
        bar->installEventFilter(new IconBarWatch(this));
    }
    const QRect icons = ShellLink::iconArea();
    // Keep passes the current position so the window moves only as far as needed. Centre passes
    // none.
    const std::optional<QPoint> at = how == Placing::Keep ? std::optional<QPoint>(pos()) : std::nullopt;
    const QRect placed = FaceRules::windowPlace(size(), WindowPlace::available(this), icons, at);
    // An unchanged position returns before the strip is touched.
    if (placed.topLeft() == pos())
        return;
    move(placed.topLeft());
    frmFoil* strip = Forms::existing<frmFoil>();
    // The strip follows the window only when it is visible.
    if (strip && strip->isVisible())
        strip->place(foilTwips());
}

void frmMain::showFoil()
{
    // The print count goes back to 1 before titleFoil has the strip load the account's stored
    // count.
    gPrintCount = 1;
    // The window is placed first, so the strip is placed against its final position.
    placeOnScreen(Placing::Keep);
    frmFoil* strip = Forms::get<frmFoil>();
    strip->setFace(this);
    // Modeless, owned by the icon bar when there is one.
    QWidget* mdi = ShellLink::iconBar();
    // Reparenting keeps the strip's own window flags, so it stays a separate borderless window.
    if (mdi && strip->parentWidget() != mdi)
        strip->setParent(mdi, strip->windowFlags());
    strip->place(foilTwips());
    strip->show();
    titleFoil();
}

void frmMain::titleFoil()
{
    frmFoil* strip = Forms::existing<frmFoil>();
    // Does nothing if the strip was never created.
    if (!strip)
        return;
    const QString caption = foilCaption();
    strip->setTitle(caption, Label17->palette().color(QPalette::Window));
    // The copies box sets gPrintCount from the account's stored number.
    strip->setCopies(modReg::getSetting(kApp, QStringLiteral("Print"), caption, QStringLiteral("1")));
}
