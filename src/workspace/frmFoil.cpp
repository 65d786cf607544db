/*
 * Builds and runs the header strip above the cheque window: the title with its second copy, the
 * running total, the amount-language box with its Russian currency box and Arabic options, and the
 * hidden copies box. Each child is placed in twips through placeChild, and Form_Resize re-lays the
 * width-bound children whenever the strip is resized. Choices are saved through modReg and
 * mirrored into the globals gAmtLang, gArabOpts, gArabOpts1 and gPrintCount. Right presses on the
 * strip, the title, the logo or the total open the menu of the face: the window given to setFace,
 * or else the existing frmMain.
 */
#include "workspace/frmFoil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include "kit/FormEvents.h"
#include "kit/Forms.h"
#include "kit/MODThm.h"
#include "kit/WindowSetup.h"
#include "kit/modLang.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "runtime/Numbers.h"
#include "runtime/Twips.h"
#include "runtime/modReg.h"
#include "workspace/ShellRules.h"
#include "workspace/frmMain.h"

namespace {

// Settings section for the Russian currency and the print counts. The language and Arabic flags
// are stored under the executable's name instead.
const QString kApp = QStringLiteral("Quillet");

template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A flag of the store: "1" ticks, any other number clears; a text that is
// not a number leaves the box as it is.
void setFlag(QCheckBox* box, const QString& value)
{
    // A number other than 1, such as 2, clears the box. Text that toNumber rejects changes
    // nothing.
    if (const auto n = Runtime::toNumber(value))
        box->setChecked(*n == 1);
}

QString flagText(const QCheckBox* box) { return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); }

// Sets a box's text; its change handler runs only when the text changes.
void setText(QComboBox* box, const QString& text)
{
    // Skipping an unchanged text keeps Form_Load and Form_Activate from firing editTextChanged,
    // and therefore cmbALang_Change, when the box already shows that language.
    if (box->currentText() != text)
        box->setEditText(text);
}

}  // namespace

frmFoil::frmFoil(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmFoil"));
    setAutoFillBackground(true);
    setBackColor(Qt::white);

    Shape1 = named(new QFrame(this), "Shape1");
    Shape1->setFrameShape(QFrame::Box);
    // The frame covers the whole strip (see Form_Resize), so it passes presses through to the
    // strip's mousePressEvent.
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);

    QFont title(QStringLiteral("Times New Roman"));
    title.setPointSizeF(15.75);
    title.setBold(true);
    Label1 = named(new QLabel(this), "Label1");
    Label1->setFont(title);
    Label1->setAutoFillBackground(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // These colours hold only until setTitle picks new ones from the bar colour.
    QPalette dark = Label1->palette();
    dark.setColor(QPalette::WindowText, Qt::darkGray);
    Label1->setPalette(dark);
    Label3 = named(new QLabel(this), "Label3");
    Label3->setFont(title);
    QPalette white = Label3->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    Label3->setPalette(white);
    // Only a shadow of the title: presses go to the title beneath.
    Label3->setAttribute(Qt::WA_TransparentForMouseEvents);
    Label4 = named(new QLabel(this), "Label4");
    Label4->setAutoFillBackground(true);
    QPalette rule = Label4->palette();
    rule.setColor(QPalette::Window, Qt::darkGray);
    Label4->setPalette(rule);

    QFont total(QStringLiteral("Arial"));
    total.setPointSizeF(8.25);
    total.setBold(true);
    lblTot = named(new QLabel(this), "lblTot");
    lblTot->setFont(total);
    Label7 = named(new QLabel(QStringLiteral("Amount Lang"), this), "Label7");

    cmbALang = named(new QComboBox(this), "cmbALang");
    cmbALang->setEditable(true);
    cmbALang->setInsertPolicy(QComboBox::NoInsert);
    cmbALang->setCompleter(nullptr);
    QStringList languages = {"Arabic", "English", "French", "German", "Portuguese", "Russian", "Spanish"};
    languages.sort();
    cmbALang->addItems(languages);
    // English stands only until Form_Load puts the saved amount language in the box.
    cmbALang->setEditText(QStringLiteral("English"));
    cmbRuss = named(new QComboBox(this), "cmbRuss");
    cmbRuss->setEditable(true);
    cmbRuss->setInsertPolicy(QComboBox::NoInsert);
    cmbRuss->setCompleter(nullptr);
    cmbRuss->addItems({QStringLiteral("\u0440\u0443\u0431"), QStringLiteral("\u0434\u043e\u043b"),
                       QStringLiteral("\u0435\u0432\u0440"), QStringLiteral("\u0433\u0440\u0438\u0432")});
    // Shown only while the language box reads Russian (see cmbALang_Click and cmbALang_Change).
    cmbRuss->hide();

    Image1 = named(new QLabel(this), "Image1");
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap(QDir(MainMod::programDir()).filePath(QStringLiteral("Icons/logo.png"))));

    // Created with "1" before its handler is connected, so this first text is neither saved nor
    // counted.
    txtNo = named(new QLineEdit(QStringLiteral("1"), this), "txtNo");
    txtNo->setAlignment(Qt::AlignCenter);
    txtNo->hide();
    Label6 = named(new QLabel(QStringLiteral("No. Prints"), this), "Label6");
    Label6->hide();
    chkArab = named(new QCheckBox(QStringLiteral("Move Payee Right "), this), "chkArab");
    chkArab->setEnabled(false);
    chkArab->hide();
    chkArab1 = named(new QCheckBox(QStringLiteral("Arabic Words"), this), "chkArab1");
    chkArab1->hide();

    placeChild(Label1, {0, 0, 0, 360});
    // Sits 45 twips right of and 15 above Label1 and is raised in front of it below. Its width of
    // 0 is replaced by setTitle once the title text is known.
    placeChild(Label3, {45, -15, 0, 360});
    placeChild(Label4, {0, 340, 0, 50});
    placeChild(lblTot, {0, 360, 5655, 255});
    Label7->adjustSize();
    // adjustSize fits the label to its text, and that pixel size is turned back into twips for
    // placeChild.
    placeChild(Label7, {120, 720, Twips::fromPixels(Label7->width()), Twips::fromPixels(Label7->height())});
    placeChild(cmbALang, {1320, 600, 1215, 315});
    placeChild(cmbRuss, {5400, 480, 975, 315});
    placeChild(Image1, {0, 480, 1875, 435});
    placeChild(txtNo, {3960, 600, 495, 315});
    placeChild(Label6, {2880, 660, 1000, 255});
    placeChild(chkArab, {6600, 480, 1800, 255});
    placeChild(chkArab1, {6600, 780, 1800, 255});
    Label3->raise();

    // These children are covered by the filter so that a press on them also reaches
    // Form_MouseDown.
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, Image1, lblTot})
        w->installEventFilter(this);
    // An entry counts as chosen only from the list (or the arrow keys):
    // a typed text that the user leaves or confirms with Enter is no choice.
    for (QComboBox* box : {cmbALang, cmbRuss}) {
        disconnect(box->lineEdit(), &QLineEdit::editingFinished, box, nullptr);
        disconnect(box->lineEdit(), &QLineEdit::returnPressed, box, nullptr);
    }
    connect(cmbALang, &QComboBox::activated, this, [this] { cmbALang_Click(); });
    // This signal also fires when a list choice changes the text, so a choice runs cmbALang_Change
    // as well as cmbALang_Click.
    connect(cmbALang, &QComboBox::editTextChanged, this, [this] { cmbALang_Change(); });
    connect(cmbRuss, &QComboBox::activated, this, [this] { cmbRuss_Click(); });
    connect(chkArab, &QCheckBox::toggled, this, [this] { chkArab_Click(); });
    connect(chkArab1, &QCheckBox::toggled, this, [this] { chkArab1_Click(); });
    // textChanged fires for programmatic setText too, which is what setCopies relies on.
    connect(txtNo, &QLineEdit::textChanged, this, [this] { txtNo_Change(); });

    // Placed before Form_Load so Form_Resize has a size to lay out. Form_Load then moves the strip
    // only vertically.
    place({0, 0, 10305 - 20, 1200});
    Form_Load();
    FormEvents::onActivate(this, [this] { Form_Activate(); });
}

void frmFoil::placeChild(QWidget* w, const QRectF& twips)
{
    // The twips rectangle is kept as the widget's "twips" property beside the pixel geometry it
    // rounds to.
    w->setProperty("twips", twips);
    w->setGeometry(Twips::toPixels(twips));
}

void frmFoil::place(const QRectF& twips)
{
    m_twips = twips;
    setGeometry(Twips::toPixels(twips));
    // setGeometry triggers resizeEvent only when the size changes, so this call lays out the
    // children even when it does not.
    Form_Resize();
}

void frmFoil::setFace(frmMain* f) { m_face = f; }

// Falls back to the existing frmMain once the face given by setFace is gone or was never set.
frmMain* frmFoil::face() const { return m_face ? m_face.data() : Forms::existing<frmMain>(); }

void frmFoil::setBackColor(const QColor& colour)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
}

void frmFoil::setTitle(const QString& title, const QColor& back)
{
    Label1->setText(title);
    Label3->setText(title);
    // Measures Label3 to the new text so that its twips width fits the title.
    Label3->adjustSize();
    placeChild(Label3, {45, -15, Twips::fromPixels(Label3->width()), 360});
    // The title in front is white, with a dark grey shadow, where white reads
    // on the bar; on a light bar it takes the ink that reads, and the shadow
    // becomes a white highlight.
    const QColor white(Qt::white);
    const bool whiteReads = MODThm::contrast(white, back) >= MODThm::kReadable;
    const QColor front = whiteReads ? white : MODThm::inkOn(back);
    QPalette p = Label1->palette();
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::WindowText, whiteReads ? QColor(Qt::darkGray) : white);
    Label1->setPalette(p);
    QPalette q = Label3->palette();
    q.setColor(QPalette::WindowText, front);
    Label3->setPalette(q);
}

void frmFoil::setCopies(const QString& text)
{
    // setText with the same text emits no textChanged, so the handler is called directly to save
    // and apply the count again.
    if (txtNo->text() == text)
        txtNo_Change();
    else
        txtNo->setText(text);
}

// ===================================================================
// Loading, activation, resizing
// ===================================================================

void frmFoil::Form_Load()
{
    modLang::applyLang(gLangIndex, this);
    WindowSetup::plainLabels(this);  // the title is the account's name
    // Only the vertical position follows the face: the strip keeps its own x and takes the face
    // window's y.
    if (const frmMain* f = face())
        move(x(), f->y());
    setText(cmbALang, modReg::getSetting(modReg::exeName(), QStringLiteral("lang"), QStringLiteral("amtLang")));
    // setEditText does not emit activated, so loading the currency does not save it again through
    // cmbRuss_Click.
    setText(cmbRuss, modReg::getSetting(kApp, QStringLiteral("Lang"), QStringLiteral("Russ")));
    gAmtLang = cmbALang->currentText();
}

void frmFoil::Form_Activate()
{
    // Each activation repaints the option boxes in the strip's current background colour.
    for (QCheckBox* box : {chkArab, chkArab1}) {
        QPalette p = box->palette();
        p.setColor(QPalette::Window, palette().color(QPalette::Window));
        box->setPalette(p);
    }
    // When a stored flag changes a box's state, toggled runs the click handler, which refreshes
    // gArabOpts or gArabOpts1 and saves the same value back.
    setFlag(chkArab, modReg::getSetting(modReg::exeName(), QStringLiteral("sec"), QStringLiteral("Arab")));
    setFlag(chkArab1, modReg::getSetting(modReg::exeName(), QStringLiteral("sec"), QStringLiteral("Arab1")));
    setWindowTitle(QString());
    // gAmtLang may have been changed elsewhere since the last activation. Showing it again also
    // reruns cmbALang_Change when it differs from the box.
    setText(cmbALang, gAmtLang);
}

void frmFoil::Form_Resize()
{
    const double w = Twips::fromPixels(width()), h = Twips::fromPixels(height());
    placeChild(Label1, {0, 0, w, 360});
    placeChild(Label4, {0, 340, w, 50});
    // The logo keeps its size and stands 2000 twips left of the strip's right edge.
    placeChild(Image1, {w - 2000, 480, 1875, 435});
    placeChild(Shape1, {0, 0, w, h});
}

void frmFoil::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Keeps the width-bound children and the frame matched to the strip after any resize, not only
    // those made through place.
    Form_Resize();
}

// ===================================================================
// The choices
// ===================================================================

void frmFoil::cmbALang_Click()
{
    const QString lang = cmbALang->currentText();
    // The choice is saved first and then mirrored into gAmtLang, which Form_Activate shows again
    // later.
    modReg::saveSetting(modReg::exeName(), QStringLiteral("lang"), QStringLiteral("amtLang"), lang);
    gAmtLang = lang;
    cmbRuss->setVisible(lang == QLatin1String("Russian"));
    const bool arabic = lang == QLatin1String("Arabic");
    // Each box whose state changes runs its click handler, so the stored Arabic flags and the
    // globals follow the chosen language.
    chkArab1->setChecked(arabic);
    chkArab->setChecked(arabic);
}

void frmFoil::cmbALang_Change()
{
    // A typed language sets the options but becomes the words language only
    // when chosen from the list.
    const QString lang = cmbALang->currentText();
    const bool arabic = lang == QLatin1String("Arabic");
    chkArab1->setChecked(arabic);
    chkArab->setChecked(arabic);
    cmbRuss->setVisible(lang == QLatin1String("Russian"));
}

void frmFoil::chkArab_Click()
{
    gArabOpts = chkArab->isChecked() ? 1 : 0;
    modReg::saveSetting(modReg::exeName(), QStringLiteral("sec"), QStringLiteral("Arab"), flagText(chkArab));
}

void frmFoil::chkArab1_Click()
{
    gArabOpts1 = chkArab1->isChecked() ? 1 : 0;
    modReg::saveSetting(modReg::exeName(), QStringLiteral("sec"), QStringLiteral("Arab1"), flagText(chkArab1));
}

void frmFoil::cmbRuss_Click()
{
    modReg::saveSetting(kApp, QStringLiteral("Lang"), QStringLiteral("Russ"), cmbRuss->currentText());
}

void frmFoil::txtNo_Change()
{
    const QString text = txtNo->text();
    // Example: "2.5" gives 2 (half to even); "40000" lies beyond a 16-bit count, so it gives
    // nothing and the box is reset.
    const std::optional<int> count = ShellRules::copies(text);
    if (!count) {
        txtNo->setText(QStringLiteral("1"));  // runs this handler again for "1"
        return;
    }
    // The typed text, not the rounded count, is saved under the Print section and keyed by the
    // title, so each title keeps its own copies setting.
    modReg::saveSetting(kApp, QStringLiteral("Print"), Label1->text(), text);
    gPrintCount = *count;
}

// ===================================================================
// The cheque window's menu
// ===================================================================

void frmFoil::Form_MouseDown(Qt::MouseButton button, const QPoint& pos)
{
    // Only the right button opens the menu; every other press is accepted and ignored.
    if (button != Qt::RightButton)
        return;
    if (frmMain* f = face())
        f->popupMenu(frmMain::MenuSource::Strip, pos);
}

void frmFoil::mousePressEvent(QMouseEvent* e)
{
    // The global position is passed because the face pops its menu at screen coordinates.
    // Accepting the event stops it from reaching the parent.
    Form_MouseDown(e->button(), e->globalPosition().toPoint());
    e->accept();
}

bool frmFoil::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress && (watched == Label1 || watched == Image1 || watched == lblTot)) {
        auto* me = static_cast<QMouseEvent*>(e);
        Form_MouseDown(me->button(), me->globalPosition().toPoint());
        // Returning true consumes the press, so the label or image does nothing more with it.
        return true;
    }
    return QWidget::eventFilter(watched, e);
}
