/*
 * Edits the display, currency-word and printer settings of the current account. Values come from
 * two places: the account's settings row, which getData loads once into m_row through
 * AccountSettings, and the modReg store, which Form_Activate reads again on the first showing and
 * whenever the window comes back from another window of the program. Several check boxes and lists
 * write to the store the moment they change. Save writes the rest, saves the row with its pictures
 * and asks FaceLink to reload the account. The cheque picture is stored and removed in the images
 * database at once, keyed by the cheque key in lblRef.
 */
#include "masters/frmSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "kit/FaceLink.h"
#include "kit/Forms.h"
#include "kit/WindowKit.h"
#include "kit/WindowSetup.h"
#include "data/Db.h"
#include "data/Lookups.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "masters/ChequePicture.h"
#include "kit/DialogTwips.h"
#include "masters/SettingsRules.h"
#include "ui/Dialogs.h"
#include "runtime/modReg.h"

using DialogTwips::label;

namespace {
// setting and store always use this application name; the "sec"/"ask" value and the "Show"/"img"
// register value are read and written directly.
const QString kApp = QStringLiteral("Quillet");
const QString kSettings = QStringLiteral("Settings");

QString setting(const QString& section, const QString& key, const QString& def)
{
    return modReg::getSetting(kApp, section, key, def);
}

void store(const QString& section, const QString& key, const QString& value)
{
    modReg::saveSetting(kApp, section, key, value);
}

// Flags are stored as the text "1" or "0".
QString flag(const QCheckBox* box) { return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); }

// A stored flag or number shown in a check box; a text that is not a whole
// number leaves the box as it was.
void setCheck(QCheckBox* box, const QString& stored)
{
    // Example: " 1 " and "2" check the box, "0" clears it, and "yes" or an empty text leave it
    // unchanged.
    bool ok = false;
    const int v = stored.trimmed().toInt(&ok);
    if (ok)
        box->setChecked(v != 0);
}

// A drop-down list takes only a text it holds; anything else leaves it.
void setListed(QComboBox* box, const QString& text)
{
    // Matching is exact and case sensitive, so a stored "vertical" does not choose an item
    // "Vertical", and the box keeps its current choice.
    const int i = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0)
        box->setCurrentIndex(i);
}

QComboBox* makeCombo(QWidget* parent, const char* name, bool editable, int l, int t, int w, int h)
{
    auto* c = DialogTwips::make<QComboBox>(parent, name, l, t, w, h);
    c->setEditable(editable);
    // NoInsert keeps typed text out of the item list; the editable box shows that text without
    // adding it as an item.
    if (editable)
        c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QCheckBox* makeCheck(QWidget* parent, const char* name, const QString& caption, int l, int t, int w, int h)
{
    return DialogTwips::make<QCheckBox>(parent, name, l, t, w, h, caption);
}

QLineEdit* makeEdit(QWidget* parent, const char* name, int l, int t, int w, int h)
{
    return DialogTwips::make<QLineEdit>(parent, name, l, t, w, h);
}

QGroupBox* makeFrame(QWidget* parent, const char* name, const QString& caption, int l, int t, int w, int h)
{
    return DialogTwips::make<QGroupBox>(parent, name, l, t, w, h, caption);
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, int l, int t, int w, int h)
{
    auto* b = DialogTwips::make<QPushButton>(parent, name, l, t, w, h, caption);
    b->setAutoDefault(false);
    return b;
}

QPlainTextEdit* makeHint(QWidget* parent, const char* name, int l, int t, int w, int h)
{
    // The hint boxes start hidden; three of them share one place in Frame2, and cmbOrient_Click
    // shows only the one for the chosen feed.
    auto* e = DialogTwips::make<QPlainTextEdit>(parent, name, l, t, w, h);
    e->setReadOnly(true);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(6.75);
    e->setFont(f);
    e->hide();
    return e;
}

void takeWindowColour(QWidget* window, std::initializer_list<QWidget*> controls)
{
    for (QWidget* c : controls) {
        QPalette p = c->palette();
        // Each control's Window colour is set to the dialog's current one.
        p.setColor(QPalette::Window, window->palette().color(QPalette::Window));
        c->setPalette(p);
    }
}
}  // namespace

frmSettings::frmSettings(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    setWindowFlags(WindowSetup::fixedDialogFlags());
    // With WA_DeleteOnClose each close destroys the dialog, and closeEvent takes it out of the
    // Forms registry, so the next open builds a fresh one.
    setAttribute(Qt::WA_DeleteOnClose, true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    setFixedSize(DialogTwips::size(6765, 8040));
    // Controls and connections come first, so the signals raised while Form_Load fills them
    // already reach their handlers.
    buildControls();
    Form_Load();
}

void frmSettings::buildControls()
{
    // Frame1 "Font Settings"
    Frame1 = makeFrame(this, "Frame1", "Font Settings", 120, 60, 6525, 3810);
    Label1 = label(Frame1, "Label1", "Font Name", 120, 300, 1050, 255);
    cmbFont = makeCombo(Frame1, "cmbFont", true, 1200, 270, 2400, 315);
    Label2_0 = label(Frame1, "Label2(0)", "Size", 3720, 300, 500, 255);
    cmbSize = makeCombo(Frame1, "cmbSize", false, 4260, 270, 2130, 315);
    lblTest = label(Frame1, "lblTest", QString(), 120, 660, 6270, 600);
    lblTest->setFrameShape(QFrame::Box);
    lblTest->setAlignment(Qt::AlignCenter);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSize(24);
    lblTest->setFont(arial);
    Label2_1 = label(Frame1, "Label2(1)", "Theme", 120, 1380, 1050, 255);
    cmbTheme = makeCombo(Frame1, "cmbTheme", false, 1200, 1350, 1800, 315);
    Label2_2 = label(Frame1, "Label2(2)", "Tool Bar", 3120, 1380, 1050, 255);
    cmbBar = makeCombo(Frame1, "cmbBar", false, 4260, 1350, 2130, 315);
    Label8 = label(Frame1, "Label8", "Amount Align", 120, 1800, 1050, 255);
    cmbAlign = makeCombo(Frame1, "cmbAlign", false, 1200, 1770, 1200, 315);
    Shape1 = DialogTwips::make<QFrame>(Frame1, "Shape1", 2520, 1740, 1560, 375);
    Shape1->setFrameShape(QFrame::Box);
    Label13 = label(Shape1, "Label13", QString(), 30, 30, 1500, 315);
    Line1 = DialogTwips::make<QFrame>(Shape1, "Line1", 825, 30, 30, 315);
    Line1->setFrameShape(QFrame::VLine);
    Check1 = makeCheck(Frame1, "Check1", "Block Both Sides", 4260, 1800, 2130, 255);
    Label6_0 = label(Frame1, "Label6(0)", "Logo", 120, 2220, 1050, 255);
    txtLogo = makeEdit(Frame1, "txtLogo", 1200, 2190, 1890, 315);
    txtLogo->setReadOnly(true);
    txtLogo->setToolTip(QStringLiteral("Click \"Del\" to Clear"));
    FrameCommand3 = makeButton(Frame1, "FrameCommand3", ">>", 3120, 2190, 435, 315);
    Check2 = makeCheck(Frame1, "Check2", "Enable Ref", 3720, 2220, 1290, 255);
    Check3 = makeCheck(Frame1, "Check3", "Show Google", 5040, 2220, 1400, 255);
    Label9 = label(Frame1, "Label9", "Cheque Image", 120, 2610, 1050, 255);
    txtImg = makeEdit(Frame1, "txtImg", 1200, 2580, 1890, 315);
    txtImg->setReadOnly(true);
    txtImg->setToolTip(QStringLiteral("Click \"Del\" to Clear"));
    FrameCommand4 = makeButton(Frame1, "FrameCommand4", ">>", 3120, 2580, 435, 315);
    Check6 = makeCheck(Frame1, "Check6", "Show Image", 3720, 2610, 1290, 255);
    chkBalance = makeCheck(Frame1, "chkBalance", "Show Balance", 5040, 2610, 1400, 255);
    Check4 = makeCheck(Frame1, "Check4", "Show Reminder", 120, 3000, 1560, 255);
    Label10_0 = label(Frame1, "Label10(0)", "ShowBefore", 1700, 3000, 1000, 255);
    cmbDays = makeCombo(Frame1, "cmbDays", false, 2700, 2970, 660, 315);
    Label10_1 = label(Frame1, "Label10(1)", "Days", 3400, 3000, 500, 255);
    Label11 = label(Frame1, "Label11", "Amount Block/$", 3960, 3000, 1380, 255);
    txtSymb = makeEdit(Frame1, "txtSymb", 5370, 2970, 1020, 315);
    txtSymb->setToolTip(QStringLiteral("Amount Block Symbol"));
    chk2Line = makeCheck(Frame1, "chk2Line", "Payee 2 Line", 120, 3420, 1560, 255);
    Label6_1 = label(Frame1, "Label6(1)", "Line Height ", 1700, 3420, 1000, 255);
    txtHeight = makeEdit(Frame1, "txtHeight", 2700, 3390, 660, 315);
    // 15 is the height shown until getData reads the account's stored height.
    txtHeight->setText(QStringLiteral("15"));
    chkCap = makeCheck(Frame1, "chkCap", "Words Capital", 3960, 3420, 1800, 255);

    // Frame3 "Currency Word Format"
    Frame3 = makeFrame(this, "Frame3", "Currency Word Format", 120, 3900, 6525, 1440);
    Label12 = label(Frame3, "Label12", "Decimal", 120, 300, 800, 255);
    cmbD = makeCombo(Frame3, "cmbD", false, 960, 270, 900, 315);
    Label5_0 = label(Frame3, "Label5(0)", "Curr Decimal ", 2040, 300, 1150, 255);
    cmbDec = makeCombo(Frame3, "cmbDec", true, 3240, 270, 1500, 315);
    Label5_2 = label(Frame3, "Label5(2)", "Arabic Name", 120, 720, 1050, 255);
    txtACurr = makeCombo(Frame3, "txtACurr", true, 1200, 690, 1500, 315);
    Label5_3 = label(Frame3, "Label5(3)", "Arabic Name", 2880, 720, 1050, 255);
    txtADec = makeCombo(Frame3, "txtADec", true, 3960, 690, 1500, 315);
    Option1 = DialogTwips::make<QRadioButton>(Frame3, "Option1", 120, 1110, 2520, 255,
                                              QStringLiteral("Internationa(Million)"));
    Option2 = DialogTwips::make<QRadioButton>(Frame3, "Option2", 2760, 1110, 2520, 255,
                                              QStringLiteral("Indian std.(Million)"));
    // Option2 is hidden but still carries the "A" language: getData checks it for a stored "A",
    // and Save writes "A" whenever Option1 is not checked.
    Option2->hide();
    Option1->setChecked(true);

    // Hidden boxes that carry values through.
    txtCurr = makeEdit(this, "txtCurr", 0, 0, 900, 315);
    // txtCurr and txtAr2 are never shown; they carry curname and arr from getData to Save
    // unchanged.
    txtCurr->hide();
    Frame4 = makeFrame(this, "Frame4", "Arabic Settings", 0, 0, 2000, 900);
    txtAr1 = makeEdit(Frame4, "txtAr1", 120, 240, 1700, 315);
    txtAr1->setToolTip(QStringLiteral("Currency Name"));
    txtAr2 = makeEdit(Frame4, "txtAr2", 120, 540, 1700, 315);
    txtAr2->setToolTip(QStringLiteral("Currency Decimal"));
    Frame4->hide();

    // Frame2 "Printer Settings"
    Frame2 = makeFrame(this, "Frame2", "Printer Settings", 120, 5370, 6525, 2040);
    Label3 = label(Frame2, "Label3", "Printer Name", 120, 300, 1200, 255);
    cmbPrinter = makeCombo(Frame2, "cmbPrinter", true, 1350, 270, 2820, 315);
    Label4_0 = label(Frame2, "Label4(0)", "Orientation", 120, 690, 1200, 255);
    cmbOrient = makeCombo(Frame2, "cmbOrient", true, 1350, 660, 2820, 315);
    Label7 = label(Frame2, "Label7", "Type of Cheque Feeding for printing.", 120, 1020, 4050, 255);
    Label2_3 = label(Frame2, "Label2(3)", " Supporting Printers", 4290, 270, 2100, 255);
    Label2_3->setAutoFillBackground(true);
    {
        QPalette p = Label2_3->palette();
        p.setColor(QPalette::Window, p.color(QPalette::Highlight));
        p.setColor(QPalette::WindowText, p.color(QPalette::HighlightedText));
        Label2_3->setPalette(p);
    }
    // All three hint boxes have the same geometry, so only visibility tells them apart.
    txtLand = makeHint(Frame2, "txtLand", 4290, 525, 2100, 945);
    txtCenter = makeHint(Frame2, "txtCenter", 4290, 525, 2100, 945);
    Text1 = makeHint(Frame2, "Text1", 4290, 525, 2100, 945);
    Command3 = makeButton(Frame2, "Command3", "Help", 5310, 1560, 1080, 345);
    chkCustom = makeCheck(Frame2, "chkCustom", "Custom Voucher", 120, 1320, 1800, 255);
    Label4_1 = label(Frame2, "Label4(1)", "Voucher Printer", 120, 1650, 1200, 255);
    cmbPrinter1 = makeCombo(Frame2, "cmbPrinter1", true, 1350, 1620, 2820, 315);
    Check5 = makeCheck(Frame2, "Check5", "Ask Always", 2040, 1320, 1500, 255);
    Check5->hide();

    // The bottom bar
    Picture1 = DialogTwips::make<QFrame>(this, "Picture1", 0, 7500, 6765, 540);
    Picture1->setAutoFillBackground(true);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(6.75);
    tahoma.setBold(true);
    Command1 = makeButton(Picture1, "Command1", "Save", 4200, 90, 1125, 375);
    Command2 = makeButton(Picture1, "Command2", "Close", 5460, 90, 1125, 375);
    Command1->setFont(tahoma);
    Command2->setFont(tahoma);

    // These labels are never shown: lblRef holds the cheque key, lblPdf the caption of the PDF
    // printer entry, lblHelp the Help text and lblErr the first line of error messages.
    lblRef = label(this, "lblRef", QString(), 0, 0, 0, 0);
    lblPdf = label(this, "lblPdf", "PDF File...", 0, 0, 0, 0);
    lblHelp = label(this, "lblHelp",
                    "Choose the printer that prints the cheques and the way the cheque leaf is fed into "
                    "it. The box under \"Supporting Printers\" names printers known to work with the "
                    "chosen feed. To print into a PDF file, choose the PDF entry of a printer list, or "
                    "type a file name that ends in \".pdf\".",
                    0, 0, 0, 0);
    lblErr = label(this, "lblErr", "The change could not be stored.", 0, 0, 0, 0);
    for (QLabel* l : {lblRef, lblPdf, lblHelp, lblErr})
        l->hide();

    // The lists are filled from SettingsRules; editable ones start with an empty edit text and the
    // others with no item chosen, so only stored values choose anything.
    cmbD->addItems(SettingsRules::divisors());
    cmbDec->addItems(SettingsRules::minorUnits());
    cmbDec->setEditText(QString());
    txtACurr->addItems(SettingsRules::arabicUnits());
    txtACurr->setEditText(QString());
    txtADec->addItems(SettingsRules::arabicMinors());
    txtADec->setEditText(QString());
    cmbTheme->addItems(SettingsRules::themeNames());
    cmbTheme->setCurrentIndex(-1);
    cmbBar->addItems(SettingsRules::barLayouts());
    cmbBar->setCurrentIndex(-1);
    cmbAlign->addItems(SettingsRules::alignments());
    cmbAlign->setCurrentIndex(-1);
    cmbOrient->addItems(SettingsRules::feedModes());
    // cmbOrient shows "Portrait" until Form_Activate reads the stored feed.
    cmbOrient->setEditText(QStringLiteral("Portrait"));

    connect(cmbFont, &QComboBox::editTextChanged, this, &frmSettings::cmbFont_Click);
    connect(cmbSize, &QComboBox::currentTextChanged, this, &frmSettings::cmbSize_Click);
    connect(cmbAlign, &QComboBox::currentTextChanged, this, &frmSettings::cmbAlign_Click);
    // The sample shows the decimals chosen beside it.
    connect(cmbD, &QComboBox::currentTextChanged, this, &frmSettings::cmbAlign_Click);
    connect(cmbOrient, &QComboBox::editTextChanged, this, &frmSettings::cmbOrient_Click);
    connect(Check2, &QCheckBox::toggled, this, &frmSettings::Check2_Click);
    connect(Check3, &QCheckBox::toggled, this, &frmSettings::Check3_Click);
    connect(Check4, &QCheckBox::toggled, this, &frmSettings::Check4_Click);
    connect(chkBalance, &QCheckBox::toggled, this, &frmSettings::chkBalance_Click);
    connect(Check6, &QCheckBox::toggled, this, &frmSettings::Check6_Click);
    connect(cmbDays, &QComboBox::currentTextChanged, this, &frmSettings::cmbDays_Click);
    connect(cmbTheme, &QComboBox::currentTextChanged, this, &frmSettings::cmbTheme_Click);
    connect(txtSymb, &QLineEdit::textChanged, this, &frmSettings::txtSymb_Change);
    connect(Command1, &QPushButton::clicked, this, &frmSettings::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmSettings::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmSettings::Command3_Click);
    connect(FrameCommand3, &QPushButton::clicked, this, &frmSettings::FrameCommand3_Click);
    connect(FrameCommand4, &QPushButton::clicked, this, &frmSettings::FrameCommand4_Click);
    // activated fires only on a choice the user makes, so setting the edit text from code never
    // opens the PDF file dialog.
    connect(cmbPrinter, &QComboBox::activated, this, [this](int i) { printerChosen(cmbPrinter, i); });
    connect(cmbPrinter1, &QComboBox::activated, this, [this](int i) { printerChosen(cmbPrinter1, i); });
    // m_lastPrinter keeps the last text other than the PDF caption, one slot per printer box, so
    // printerChosen can put it back when the file dialog is cancelled.
    connect(cmbPrinter, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (t != lblPdf->text())
            m_lastPrinter[0] = t;
    });
    connect(cmbPrinter1, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (t != lblPdf->text())
            m_lastPrinter[1] = t;
    });
    // The filter watches Delete in the two picture boxes and focus loss in the height box.
    for (QWidget* w : {static_cast<QWidget*>(txtLogo), static_cast<QWidget*>(txtImg),
                       static_cast<QWidget*>(txtHeight)})
        w->installEventFilter(this);
}

frmSettings* frmSettings::open(QWidget* owner)
{
    frmSettings* w = Forms::get<frmSettings>();
    // Only with an account name does lblRef receive the account key; otherwise lblRef is left as
    // it is.
    if (!FaceLink::accountName().isEmpty())
        w->lblRef->setText(QString::number(FaceLink::accountKey()));
    if (owner && w->parentWidget() != owner)
        w->setParent(owner, w->windowFlags());
    WindowKit::bringForward(w);
    return w;
}

bool frmSettings::openIfNoPrinter(QWidget* owner)
{
    // Returns false without touching any window when a printer is stored; unlike open, it shows
    // the dialog without setting lblRef or calling bringForward.
    if (!setting(kSettings, QStringLiteral("Printer"), QString()).isEmpty())
        return false;
    frmSettings* w = Forms::get<frmSettings>();
    if (owner && w->parentWidget() != owner)
        w->setParent(owner, w->windowFlags());
    w->show();
    return true;
}

// Loading: each step that fails leaves its controls and goes on.
void frmSettings::Form_Load()
{
    // "100" is chosen in cmbD first, and getData replaces it only when the stored value is one of
    // the listed items.
    setListed(cmbD, QStringLiteral("100"));
    MainMod::connectDb();
    prepareWindow(this);
    // With m_meAct false, cmbSize_Click does not redraw the preview while the stored style is set;
    // Form_Activate sets it true.
    m_meAct = false;
    addSize();
    addFonts();
    addPrinter();
    getData();
    // The amount preview is drawn once after loading, whether or not cmbAlign or cmbD fired a
    // change.
    cmbAlign_Click();
}

void frmSettings::addSize()
{
    // Blocking signals keeps the fill from calling cmbSize_Click.
    const QSignalBlocker quiet(cmbSize);
    cmbSize->addItems(SettingsRules::styles());
    cmbSize->setCurrentIndex(-1);
}

void frmSettings::addFonts()
{
    // Filling the list is no choice of font: the preview stays as designed.
    const QSignalBlocker quiet(cmbFont);
    cmbFont->clear();
    // The installed font families are listed sorted, ignoring case.
    QStringList fonts = QFontDatabase::families();
    fonts.sort(Qt::CaseInsensitive);
    cmbFont->addItems(fonts);
    cmbFont->setEditText(QString());
}

void frmSettings::addPrinter()
{
    QStringList names = SettingsRules::printerNames();
    // With no installed printer, the list still starts with SettingsRules::kNoPrinter.
    if (names.isEmpty())
        names << SettingsRules::kNoPrinter;
    // Printing into a PDF file is offered whether or not a printer is installed.
    names << lblPdf->text();
    // Both boxes get the same list, so the PDF entry is the last item of each, which printerChosen
    // relies on.
    for (QComboBox* box : {cmbPrinter, cmbPrinter1}) {
        box->clear();
        box->addItems(names);
        box->setEditText(QString());
    }
}

void frmSettings::getData()
{
    // An account key of 0 stops here: the settings row, the two per-account store values and the
    // picture flag are then not read.
    m_key = GVariables::getAccKey(FaceLink::accountName());
    if (m_key == 0)
        return;
    m_row = AccountSettings::load(Db::main(), m_key);
    if (m_row) {
        const AccountSettings::Values& v = m_row->values;
        // Setting the edit text fires cmbFont_Click when the text differs, so the preview takes
        // the stored font.
        cmbFont->setEditText(v.font);
        setListed(cmbSize, v.style);
        // The printer is taken from the store, not from the row.
        cmbPrinter->setEditText(setting(kSettings, QStringLiteral("Printer"), QString()));
        cmbDec->setEditText(v.decname);
        txtLogo->setText(v.logo);
        // After the alignment, a stored language "A" checks Option2 and any other value checks
        // Option1.
        setListed(cmbAlign, v.align);
        (v.lng == QLatin1String("A") ? Option2 : Option1)->setChecked(true);
        setListed(cmbD, v.ar);
        txtAr2->setText(v.arr);
        txtCurr->setText(v.curname);
        txtSymb->setText(v.symbol);
        setCheck(Check1, v.block);
        txtACurr->setEditText(v.ar1);
        txtADec->setEditText(v.ar2);
    }
    // The two values kept in the store belong to the account whether or not
    // it has a settings row.
    const QString key = QString::number(m_key);
    // Both values are stored with the account key as the entry name in the sections "line2" and
    // "height"; example: account 7 reads "height"/"7" and falls back to "15".
    setCheck(chk2Line, setting(QStringLiteral("line2"), key, QStringLiteral("0")));
    txtHeight->setText(setting(QStringLiteral("height"), key, QStringLiteral("15")));
    // The picture flag is read only for an account with a settings row.
    if (m_row)
        getImage(m_key);
}

void frmSettings::Form_Activate()
{
    // Check6's own state is the default, so a missing entry leaves it unchanged.
    setCheck(Check6, modReg::readReg(kApp, QStringLiteral("Show"), QStringLiteral("img"), flag(Check6)));
    setCheck(Check5, modReg::getSetting(QStringLiteral("quillet"), QStringLiteral("sec"), QStringLiteral("ask"),
                                        QStringLiteral("0")));
    // The day list is filled on the first activation only.
    if (cmbDays->count() == 0) {
        // Filling the list chooses no day: only the stored one is chosen.
        const QSignalBlocker quiet(cmbDays);
        cmbDays->addItems(SettingsRules::reminderDays());
        cmbDays->setCurrentIndex(-1);
    }
    // From here on, size changes redraw the preview.
    m_meAct = true;
    takeWindowColour(this, {chkBalance, chkCustom});
    // The account's own symbol; the symbol saved last is the default for an
    // account that has none.
    const QString own = m_row ? m_row->values.symbol : QString();
    // Example: an account with symbol "*" shows "*"; one with none shows the symbol saved last, or
    // "#" when nothing was ever saved.
    txtSymb->setText(!own.isEmpty() ? own : setting(kSettings, QStringLiteral("blockSymbol"), QStringLiteral("#")));
    // A box whose state changes here fires its toggled handler, which writes the value just read
    // back into the store; the same holds for Check2, Check3 and Check4 below.
    setCheck(chkBalance, setting(kSettings, QStringLiteral("balance"), QStringLiteral("0")));
    setCheck(chkCustom, setting(kSettings, QStringLiteral("Custom"), QStringLiteral("0")));
    cmbPrinter->setEditText(setting(kSettings, QStringLiteral("Printer"), QString()));
    cmbPrinter1->setEditText(setting(kSettings, QStringLiteral("Printer1"), QString()));
    setListed(cmbBar, setting(kSettings, QStringLiteral("Bar"), QStringLiteral("Vertical")));
    cmbOrient->setEditText(setting(kSettings, QStringLiteral("Orintation"), QStringLiteral("Portrait")));
    // Called directly because the edit text may not have changed, and then editTextChanged does
    // not fire.
    cmbOrient_Click();
    setCheck(Check2, setting(kSettings, QStringLiteral("ref"), QStringLiteral("0")));
    setCheck(Check3, setting(kSettings, QStringLiteral("google"), QStringLiteral("1")));
    setCheck(Check4, setting(kSettings, QStringLiteral("days"), QStringLiteral("0")));
    setListed(cmbDays, setting(kSettings, QStringLiteral("noDays"), QStringLiteral("3")));
    setListed(cmbTheme, setting(kSettings, QStringLiteral("theme"), QStringLiteral("Olive")));
    setCheck(chkCap, setting(kSettings, QStringLiteral("caps"), QStringLiteral("0")));
    takeWindowColour(this, {chk2Line, chkCap});
    // m_activated marks that the stored values have been read once; showEvent and changeEvent
    // check it.
    m_activated = true;
}

void frmSettings::cmbFont_Click()
{
    // The sample text is the font's own name. Setfont sets size 14 and the style, and then the
    // family is set on that font.
    lblTest->setText(cmbFont->currentText());
    Setfont(cmbSize->currentText());
    QFont f = lblTest->font();
    f.setFamily(cmbFont->currentText());
    lblTest->setFont(f);
}

void frmSettings::cmbSize_Click()
{
    // Size changes redraw only after the first activation.
    if (m_meAct)
        cmbFont_Click();
}

void frmSettings::Setfont(const QString& style)
{
    bool bold = false, italic = false;
    // bold and italic start false and previewStyle sets them from the style text.
    SettingsRules::previewStyle(style, &bold, &italic);
    QFont f = lblTest->font();
    f.setPointSize(14);
    f.setBold(bold);
    f.setItalic(italic);
    lblTest->setFont(f);
}

void frmSettings::cmbAlign_Click()
{
    bool showLine = false;
    // alignPreview builds the sample from the alignment and the divisor in cmbD, and says through
    // showLine whether the divider Line1 belongs in it.
    Label13->setText(SettingsRules::alignPreview(cmbAlign->currentText(), cmbD->currentText(), &showLine));
    Line1->setVisible(showLine);
    if (showLine) {
        QPalette p = Line1->palette();
        // The divider takes Shape1's text colour, so it matches the box drawn around the sample.
        p.setColor(QPalette::WindowText, Shape1->palette().color(QPalette::WindowText));
        Line1->setPalette(p);
    }
}

void frmSettings::cmbOrient_Click()
{
    using SettingsRules::Hint;
    // Only the box whose hint equals feedHint's answer is shown; when the answer matches none of
    // the three, all stay hidden.
    const Hint h = SettingsRules::feedHint(cmbOrient->currentText());
    const struct {
        QPlainTextEdit* box;
        Hint hint;
    } boxes[] = {{txtLand, Hint::Landscape}, {txtCenter, Hint::Center}, {Text1, Hint::Other}};
    for (const auto& b : boxes) {
        if (b.hint == h) {
            // The text box shows the lines; the stored text ends each in CR LF.
            QString text = SettingsRules::hintText(h);
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            // setPlainText runs only when the text differs, so repeated calls leave the shown hint
            // and its scroll position alone.
            if (b.box->toPlainText() != text)
                b.box->setPlainText(text);
        }
        b.box->setVisible(b.hint == h);
    }
}

// These handlers write at once, without waiting for Save.
void frmSettings::Check2_Click() { store(kSettings, QStringLiteral("ref"), flag(Check2)); }
void frmSettings::Check3_Click() { store(kSettings, QStringLiteral("google"), flag(Check3)); }
void frmSettings::Check4_Click() { store(kSettings, QStringLiteral("days"), flag(Check4)); }
void frmSettings::chkBalance_Click() { store(kSettings, QStringLiteral("balance"), flag(chkBalance)); }

void frmSettings::cmbDays_Click()
{
    // An empty text, as when no day is chosen, stores nothing.
    if (!cmbDays->currentText().isEmpty())
        store(kSettings, QStringLiteral("nodays"), cmbDays->currentText());
}

void frmSettings::cmbTheme_Click()
{
    const QString theme = cmbTheme->currentText();
    if (theme.isEmpty())
        return;
    store(kSettings, QStringLiteral("theme"), theme);
    // gTheme follows the stored theme at once.
    gTheme = theme;
}

void frmSettings::Check6_Click()
{
    modReg::writeReg(kApp, QStringLiteral("Show"), QStringLiteral("img"), flag(Check6));
    // gShowImg likewise follows at once; this value goes through writeReg rather than saveSetting.
    gShowImg = Check6->isChecked();
}

// correctedHeight gets the box's text, and its answer replaces that text.
void frmSettings::txtHeight_LostFocus() { txtHeight->setText(SettingsRules::correctedHeight(txtHeight->text())); }

void frmSettings::txtSymb_Change()
{
    // A symbol that reads as a number is wiped; the clear fires textChanged once more, with an
    // empty text.
    if (SettingsRules::readsAsNumber(txtSymb->text()))
        txtSymb->clear();
}

int frmSettings::refKey() const
{
    bool ok = false;
    const int key = lblRef->text().trimmed().toInt(&ok);
    // Example: "12" gives 12, while "", "0", "-3" and "abc" all give 0, which callers treat as no
    // cheque.
    return ok && key > 0 ? key : 0;
}

void frmSettings::report(const QString& error)
{
    MsgBox(lblErr->text() + QLatin1Char('\n') + error, QMessageBox::Ok, QMessageBox::Warning, QString(), this);
}

void frmSettings::Command1_Click()
{
    // These two are written before the row is saved, so they stay stored even when the save fails.
    store(kSettings, QStringLiteral("Custom"), flag(chkCustom));
    modReg::saveSetting(QStringLiteral("quillet"), QStringLiteral("sec"), QStringLiteral("ask"), flag(Check5));
    // The height is corrected here too, for a Save that left the box without
    // taking the focus away.
    txtHeight_LostFocus();

    // Without a settings row nothing goes to the database, and only the store values below are
    // written.
    if (m_row) {
        AccountSettings::Values v;
        v.font = cmbFont->currentText();
        v.style = cmbSize->currentText();
        v.printer = cmbPrinter->currentText();
        v.decname = cmbDec->currentText();
        v.align = cmbAlign->currentText();
        v.ar1 = txtACurr->currentText();
        v.ar2 = txtADec->currentText();
        // Option1 gives "E" and otherwise "A", the reverse of getData's test.
        v.lng = Option1->isChecked() ? QStringLiteral("E") : QStringLiteral("A");
        v.ar = cmbD->currentText();
        v.arr = txtAr2->text();
        v.symbol = txtSymb->text();
        v.curname = txtCurr->text();
        v.block = Check1->isChecked() ? QStringLiteral("1") : QStringLiteral("0");

        QString error;
        AccountSettings::Row saved;
        // saveWithPictures gets the row as loaded, the new values and the logo and image texts,
        // and fills saved with the row as stored.
        if (!AccountSettings::saveWithPictures(Db::main(), m_key, *m_row, v, {txtLogo->text(), txtImg->text()},
                                               &saved, &error)) {
            report(error);
            // On failure the window stays open, and none of the store values below are written.
            return;
        }
        // The stored row replaces m_row, so a later Save starts from it.
        m_row = saved;
    }

    const QString key = QString::number(m_key);
    store(kSettings, QStringLiteral("Printer"), cmbPrinter->currentText());
    store(kSettings, QStringLiteral("Printer1"), cmbPrinter1->currentText());
    store(kSettings, QStringLiteral("Orintation"), cmbOrient->currentText());
    store(kSettings, QStringLiteral("blockSymbol"), txtSymb->text());
    store(kSettings, QStringLiteral("bar"), cmbBar->currentText());
    store(QStringLiteral("line2"), key, flag(chk2Line));
    store(QStringLiteral("height"), key, txtHeight->text());
    store(kSettings, QStringLiteral("caps"), flag(chkCap));
    // The account is reloaded after every value is written, then the window closes and is
    // destroyed.
    FaceLink::reloadAccountOf(m_key);
    close();
}

void frmSettings::Command2_Click() { close(); }

void frmSettings::Command3_Click() { MsgBox(lblHelp->text(), QMessageBox::Ok, QMessageBox::Information, QString(), this); }

// Esc calls reject, which closes through Command2_Click instead of hiding the dialog.
void frmSettings::reject() { Command2_Click(); }

void frmSettings::FrameCommand3_Click()
{
    const QString path = FileDialog::openFile(QStringLiteral("Open"), QString(), QStringLiteral("(*.jpg) (*.jpg)"), this);
    if (path.isEmpty())
        return;
    // The logo path is only shown here; it reaches the database with the next Save.
    txtLogo->setText(path);
}

void frmSettings::FrameCommand4_Click()
{
    const int key = refKey();
    // The cheque image needs a cheque key in lblRef; without one, no file is asked for.
    if (key == 0) {
        MsgBox(QStringLiteral("Select a cheque first"), QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
        return;
    }
    const QString path = FileDialog::openFile(
        QStringLiteral("Open"), QString(),
        QStringLiteral("(*.bmp;*.jpg;*.gif) (*.bmp *.jpg *.gif);;(*.All files) (*)"), this);
    if (path.isEmpty())
        return;
    // The box names the file only once the picture database holds it.
    QByteArray bytes;
    QString error;
    // The file is read and stored in the images database right away, not at Save. A failure in
    // either step names the path in the message and leaves txtImg as it was.
    if (!ChequePicture::readFile(path, &bytes, &error) ||
        !ChequePicture::store(Db::images(), key, bytes, &error)) {
        report(path + QStringLiteral(": ") + error);
        return;
    }
    txtImg->setText(path);
}

void frmSettings::txtLogo_KeyDown(int keyCode)
{
    // "None" is the text that Save then passes on as the logo.
    if (keyCode == Qt::Key_Delete)
        txtLogo->setText(QStringLiteral("None"));
}

void frmSettings::txtImg_KeyUp(int keyCode)
{
    if (keyCode != Qt::Key_Delete)
        return;
    // Unlike the logo, deleting the image also removes the stored picture from the images database
    // at once.
    txtImg->setText(QStringLiteral("None"));
    deleteImg();
}

void frmSettings::deleteImg()
{
    const int key = refKey();
    // Without a cheque key there is nothing to remove, and no message is shown.
    if (key == 0)
        return;
    QString error;
    if (!ChequePicture::remove(Db::images(), key, &error))
        report(error);
}

void frmSettings::getImage(int key)
{
    // When pictureFlag returns nothing, txtImg keeps its text.
    if (auto f = AccountSettings::pictureFlag(Db::main(), key))
        txtImg->setText(*f);
}

void frmSettings::printerChosen(QComboBox* box, int index)
{
    // Only the last entry, the PDF caption, asks for a file.
    if (index != box->count() - 1)
        return;
    // The last entry prints into a PDF file: ask where.
    const int which = box == cmbPrinter ? 0 : 1;
    const QString previous = m_lastPrinter[which];
    const QString path = FileDialog::saveFile(lblPdf->text(), QString(), QStringLiteral("PDF (*.pdf)"), this);
    // Example: cmbPrinter shows "Office Laser", the user picks the PDF entry and cancels the file
    // dialog, and the text goes back to "Office Laser", because m_lastPrinter[0] never took the
    // PDF caption. A chosen path becomes the name that pdfPrinterName makes of it.
    box->setEditText(path.isEmpty() ? previous : SettingsRules::pdfPrinterName(path));
}

bool frmSettings::eventFilter(QObject* watched, QEvent* e)
{
    // txtLogo acts on key press; txtImg acts on release and skips auto-repeat, so holding Delete
    // removes the picture once.
    if (watched == txtLogo && e->type() == QEvent::KeyPress)
        txtLogo_KeyDown(static_cast<QKeyEvent*>(e)->key());
    else if (watched == txtImg && e->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(e)->isAutoRepeat())
        txtImg_KeyUp(static_cast<QKeyEvent*>(e)->key());
    else if (watched == txtHeight && e->type() == QEvent::FocusOut)
        txtHeight_LostFocus();
    // The event is always passed on, so the boxes still handle their own keys and focus.
    return QDialog::eventFilter(watched, e);
}

void frmSettings::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The first showing is the first activation, whether or not the desktop
    // hands the window the focus.
    if (!m_activated)
        Form_Activate();
}

void frmSettings::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    if (e->type() != QEvent::ActivationChange)
        return;
    if (!isActiveWindow()) {
        // m_lostTo records the window that took the activation, which may be none.
        m_lostTo = QApplication::activeWindow();
        return;
    }
    // Coming back from another window of the program re-reads the stored
    // values; coming back from a message or file dialog of this one does not.
    QWidget* from = m_lostTo;
    m_lostTo = nullptr;
    bool ownDialog = false;
    // Walks up from that window's parents. Example: a message box whose parent is this dialog
    // leads back to this, so returning from it reloads nothing, while returning from the main
    // window does.
    for (QWidget* p = from; p && !ownDialog; p = p->parentWidget())
        ownDialog = p == this;
    // Nothing is read again before the first activation, or when no window was recorded.
    if (m_activated && from && !ownDialog)
        Form_Activate();
}

void frmSettings::closeEvent(QCloseEvent* e)
{
    // The registry entry is removed only if it still names this dialog, so a newer instance under
    // the same class name stays registered.
    if (Forms::registry().value(staticMetaObject.className()) == this)
        Forms::registry().remove(staticMetaObject.className());
    // Closing is unloading: QDialog's own handler would turn it into a reject.
    e->accept();
}
