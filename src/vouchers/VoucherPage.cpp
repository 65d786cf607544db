/*
 * Builds the printable payment and receipt voucher pages from fixed designs measured in twips.
 * Each Design::Item becomes a PageItem, a QLabel that carries its twips rectangle, font, colours
 * and text. draw paints every visible item in twips on any painter. The screen paints through
 * paintEvent, scaled by m_scale/15, and the printer through Command1_Click, scaled by
 * resolution/1440, so both share one drawing. placeOnScreen picks m_scale so the whole page fits
 * the available screen, and event fits it again once the desktop's frame is known. openFilled
 * unloads any earlier page, then fills a new one from a VoucherFill and shows it. The bill lines
 * are held in the hidden FG grid, which draw reads back into the Frame item.
 */
#include "vouchers/VoucherPage.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QHeaderView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include "kit/FormEvents.h"
#include "kit/Forms.h"
#include "kit/WindowSetup.h"
#include "kit/modLang.h"
#include "data/Globals.h"
#include "kit/WindowKit.h"
#include "runtime/Numbers.h"
#include "ui/Dialogs.h"
#include "ui/PrinterChoice.h"
#include "ui/WindowPlace.h"
#include "vouchers/VoucherPrint.h"
#include "vouchers/VoucherText.h"

namespace {

// Form_Load gives this family to the text items when Arabic is in use.
const QString kArabicFont = QStringLiteral("Arabic Transparent");

// The Arabic label font of the layouts is not on Linux desktops: an
// installed font with Arabic letters stands in for it.
void installArabicStandIn()
{
    // The static lambda runs once per process; font substitutions apply to the whole application.
    static const bool done = [] {
        if (!QFontDatabase::hasFamily(kArabicFont)) {
            QStringList stand;
            // The families are listed in order of preference, and only installed ones are kept.
            for (const char* f : {"Noto Sans Arabic", "Noto Naskh Arabic", "DejaVu Sans"})
                if (QFontDatabase::hasFamily(QString::fromLatin1(f)))
                    stand << QString::fromLatin1(f);
            // With none installed, nothing is substituted and Qt's own font fallback applies.
            if (!stand.isEmpty())
                QFont::insertSubstitutions(kArabicFont, stand);
        }
        return true;
    }();
    Q_UNUSED(done);
}

QFont pointFont(const char* family, double size, bool bold)
{
    // Sizes are kept in points, because draw turns points into a pixel size in twips.
    QFont f(QString::fromLatin1(family));
    f.setPointSizeF(size);
    f.setBold(bold);
    return f;
}

}  // namespace

// One window layout in twips: the page size, the window font, the print button's rectangle and the
// items in drawing order.
struct VoucherPage::Design {
    struct Item {
        const char* name;
        PageItem::Kind kind;
        // For Line items these four values are the end points, not a rectangle.
        int l, t, w, h;        // lines: x1, y1, x2, y2
        const char* font;      // nullptr: the window font
        double size;
        bool bold;
        Qt::Alignment align;
        const char* caption;
        int flags;             // kWrap, kBorder, kWhite, kAuto, kHidden
    };
    const char* name;
    const char* title;
    bool payment;
    QSize size;
    QFont windowFont;
    QRect command1;
    QList<Item> items;
};

namespace {
// Flag bits that combine; lblAmt, for example, uses kBorder|kWhite.
enum { kWrap = 1, kBorder = 2, kWhite = 4, kAuto = 8, kHidden = 16 };
using K = PageItem::Kind;
constexpr Qt::Alignment L = Qt::AlignLeft, C = Qt::AlignHCenter, R = Qt::AlignRight;

// Captions and lines of the signature row: x of the line, x and width of the
// caption, the lines' y and the captions' y.
QList<VoucherPage::Design::Item> signatures(const int (&x)[4][3], int lineY, int capY)
{
    // Each row gives a line name, a caption name and the caption text. Form_Activate pairs
    // captions with their lines by these same names.
    static const char* names[4][3] = {{"Line1(1)", "Label2(7)", "Prepared By"},
                                      {"Line1(2)", "Label2(9)", "Finance Manager"},
                                      {"Line1(3)", "Label2(10)", "G.M."},
                                      {"Line1(0)", "Label2(11)", "Received By"}};
    QList<VoucherPage::Design::Item> out;
    for (int i = 0; i < 4; ++i) {
        // Each signature line is 2160 twips long. In the payment layout the first runs from 720 to
        // 2880 at y 9120.
        out.append({names[i][0], K::Line, x[i][0], lineY, x[i][0] + 2160, lineY, nullptr, 0, false, L, "", 0});
        // x[i][1] is the caption's left edge and x[i][2] its width.
        out.append({names[i][1], K::Text, x[i][1], capY, x[i][2], 255, "Arial", 9.75, true, L, names[i][2], 0});
    }
    return out;
}

const VoucherPage::Design& paymentDesign()
{
    // Built on the first call only; each later call returns the same object.
    static const VoucherPage::Design d = [] {
        VoucherPage::Design d{"frmRP", "PV Print", true, QSize(11610, 10080), pointFont("Arial", 8.25, false),
                              QRect(9480, 9600, 1695, 375), {}};
        d.items = {
            {"lblComp", K::Text, 840, 360, 6015, 375, "Arial", 11.25, true, L, "", 0},
            {"lblAdd", K::Text, 840, 720, 3735, 735, nullptr, 0, false, L, "", kWrap},
            {"Image1", K::Picture, 8640, 120, 2295, 1215, nullptr, 0, false, L, "", 0},
            {"Label1(0)", K::Text, 3480, 1920, 3975, 375, "Arial", 12.75, true, C, "Payment Voucher", 0},
            {"Line2", K::Line, 4320, 2280, 6600, 2280, nullptr, 0, false, L, "", 0},
            {"lblVno", K::Text, 7560, 1920, 3375, 375, "Arial", 12, true, R, "Voucher No.", 0},
            {"Label2(0)", K::Text, 720, 2400, 1455, 255, "Arial", 9.75, true, L, "Voucher Date:", 0},
            {"VDate", K::Text, 2160, 2400, 1815, 255, "Arial", 9.75, false, L, "", 0},
            {"Label5", K::Shadow, 8760, 2580, 2175, 315, nullptr, 0, false, L, "", 0},
            {"lblAmt", K::Text, 8640, 2520, 2175, 315, "Arial", 12, true, R, "0.00", kBorder | kWhite},
            {"Label2(1)", K::Text, 720, 2760, 1455, 255, "Arial", 9.75, true, L, "Paid To         :", 0},
            {"To", K::Text, 2160, 2760, 8655, 255, "Arial", 9.75, false, L, "", kAuto},
            {"Label2(2)", K::Text, 720, 3120, 1455, 255, "Arial", 9.75, true, L, "Being for       :", 0},
            {"ref", K::Text, 2160, 3120, 8655, 255, "Arial", 9.75, false, L, "", 0},
            {"Label2(3)", K::Text, 720, 3480, 1455, 255, "Arial", 9.75, true, L, "Sum of          :", 0},
            {"txtWords", K::Text, 2160, 3480, 8655, 375, nullptr, 0, false, L, "", kWrap},
            {"Shape1", K::Box, 720, 4200, 10095, 1455, nullptr, 0, false, L, "", 0},
            {"Label4", K::Text, 960, 4080, 1215, 255, nullptr, 0, false, L, " Cheque Details", kWhite},
            {"Label2(4)", K::Text, 1200, 4440, 1215, 255, "Arial", 9.75, true, L, "Cheque No.", 0},
            {"cno", K::Text, 2640, 4440, 1815, 255, "Arial", 9.75, false, L, "", 0},
            {"Label2(5)", K::Text, 1200, 4800, 1455, 255, "Arial", 9.75, true, L, "Cheque Date.", 0},
            {"cdate", K::Text, 2640, 4800, 1815, 255, "Arial", 9.75, false, L, "", 0},
            {"Label2(6)", K::Text, 1200, 5160, 1455, 255, "Arial", 9.75, true, L, "Bank Name.", 0},
            {"cbank", K::Text, 2640, 5160, 4095, 255, "Arial", 9.75, false, L, "", 0},
            {"Label3", K::Text, 960, 5760, 615, 255, nullptr, 0, false, L, " Details", kWhite},
            {"Picture2", K::Frame, 720, 6120, 10095, 1815, nullptr, 0, false, L, "", 0},
            {"Picture1", K::Surface, 840, 6240, 9975, 1575, nullptr, 0, false, L, "", 0},
            {"Label1(8)", K::Text, 7560, 8040, 1215, 255, "Tahoma", 8.25, true, L, "Total", 0},
            {"lblTotal", K::Text, 8640, 8040, 1935, 255, "Tahoma", 8.25, true, R, "0.00", 0},
        };
        static const int x[4][3] = {{720, 1080, 2535}, {3480, 3720, 2535}, {6240, 7080, 1215}, {9000, 9600, 1455}};
        d.items += signatures(x, 9120, 9240);
        return d;
    }();
    return d;
}

const VoucherPage::Design& receiptDesign()
{
    static const VoucherPage::Design d = [] {
        VoucherPage::Design d{"frmRP2", "RV Print.", false, QSize(11310, 9585),
                              pointFont("MS Sans Serif", 8.25, false), QRect(8760, 9120, 2055, 375), {}};
        d.items = {
            {"lblComp", K::Text, 600, 480, 6015, 375, "Arial", 11.25, true, L, "", 0},
            {"lblAdd", K::Text, 600, 960, 3735, 735, nullptr, 0, false, L, "", kWrap},
            {"Image1", K::Picture, 8040, 360, 2295, 1215, nullptr, 0, false, L, "", 0},
            {"Label1", K::Text, 3240, 1920, 3975, 375, "Arial", 12.75, true, C, "Receipt Voucher", 0},
            {"Line2", K::Line, 4200, 2280, 6240, 2280, nullptr, 0, false, L, "", 0},
            {"lblVno", K::Text, 6960, 2040, 3375, 375, "Arial", 12, true, R, "Voucher No.", 0},
            {"Label2(0)", K::Text, 480, 2520, 1695, 255, "Arial", 9.75, true, L, "Voucher Date    :", 0},
            {"VDate", K::Text, 2160, 2520, 1815, 255, "Arial", 9.75, false, L, "", 0},
            {"Label5", K::Shadow, 8160, 2700, 2175, 315, nullptr, 0, false, L, "", 0},
            {"lblAmt", K::Text, 8040, 2640, 2175, 315, "Arial", 12, true, R, "0.00", kBorder | kWhite},
            {"Label2(1)", K::Text, 480, 2880, 1575, 255, "Arial", 9.75, true, L, "Received From :       :", 0},
            {"To", K::Text, 2160, 2880, 8655, 255, "Arial", 9.75, false, L, "", kAuto},
            {"Label2(2)", K::Text, 480, 3240, 1575, 255, "Arial", 9.75, true, L, "Being for          :", 0},
            {"ref", K::Text, 2160, 3240, 8655, 255, "Arial", 9.75, false, L, "", 0},
            {"Label2(3)", K::Text, 480, 3720, 1695, 255, "Arial", 9.75, true, L, "Sum of             :", 0},
            {"txtWords", K::Text, 2160, 3720, 8655, 495, nullptr, 0, false, L, "", kWrap},
            {"Shape1", K::Box, 480, 4200, 9855, 1455, nullptr, 0, false, L, "", 0},
            {"Label4", K::Text, 720, 4080, 1215, 255, nullptr, 0, false, L, " Cheque Details", kWhite},
            {"Label2(4)", K::Text, 960, 4440, 5775, 255, "Arial", 9.75, true, L, "Cheque No.", 0},
            {"cno", K::Text, 2400, 4440, 1815, 255, "Arial", 9.75, false, L, "", 0},
            {"Label2(5)", K::Text, 960, 4800, 1455, 255, "Arial", 9.75, true, L, "Cheque Date.", 0},
            {"cdate", K::Text, 2400, 4800, 1815, 255, "Arial", 9.75, false, L, "", 0},
            {"Label2(6)", K::Text, 960, 5160, 1455, 255, "Arial", 9.75, true, L, "Bank Name.", kHidden},
            {"cbank", K::Text, 2400, 5160, 4095, 255, "Arial", 9.75, false, L, "", kHidden},
            {"Label3", K::Text, 480, 5640, 975, 255, nullptr, 0, false, L, "Details", 0},
            {"Picture2", K::Frame, 480, 5880, 9875, 1815, nullptr, 0, false, L, "", 0},
            {"Picture1", K::Surface, 490, 5890, 9845, 1695, nullptr, 0, false, L, "", 0},
        };
        static const int x[4][3] = {{480, 840, 2535}, {3240, 3480, 2535}, {6000, 6840, 1215}, {8760, 9360, 1455}};
        d.items += signatures(x, 8640, 8760);
        return d;
    }();
    return d;
}

}  // namespace

// Clicks pass through the items to the page. Plain text keeps captions from being read as rich
// text.
PageItem::PageItem(Kind k, QWidget* parent) : QLabel(parent), kind(k)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextFormat(Qt::PlainText);
}

// twips keeps the unscaled rectangle; the widget's geometry follows the page's scale. The 15-twip
// minimum gives a horizontal line, whose rectangle has zero height, a widget of non-zero size.
void PageItem::setTwips(const QRect& r)
{
    twips = r;
    if (const auto* page = qobject_cast<const VoucherPage*>(parentWidget()))
        page->placeAt(this, QRect(r.topLeft(), r.size().expandedTo(QSize(15, 15))));
}

VoucherPage::VoucherPage(const Design& design, QWidget* parent)
    : QWidget(parent, WindowSetup::fixedDialogFlags()),
      m_payment(design.payment),
      m_size(design.size),
      m_command1(design.command1)
{
    installArabicStandIn();
    setObjectName(QString::fromLatin1(design.name));
    setWindowTitle(QString::fromLatin1(design.title));
    // The page starts at its natural size; placeOnScreen may shrink it later.
    setFixedSize(WindowSetup::twipsToPixels(m_size.width()), WindowSetup::twipsToPixels(m_size.height()));
    setFont(design.windowFont);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    for (const Design::Item& s : design.items) {
        auto* it = new PageItem(s.kind, this);
        it->setObjectName(QString::fromLatin1(s.name));
        if (s.kind == K::Line) {
            it->line = QLine(s.l, s.t, s.w, s.h);
            // A rectangle built from two corners includes both; normalized keeps it valid
            // whichever way the line runs.
            it->setTwips(QRect(QPoint(s.l, s.t), QPoint(s.w, s.h)).normalized());
        } else {
            it->setTwips(QRect(s.l, s.t, s.w, s.h));
        }
        // Items with no font of their own take the window font.
        it->pageFont = s.font ? pointFont(s.font, s.size, s.bold) : design.windowFont;
        it->setFont(it->pageFont);
        it->align = s.align;
        it->wrap = s.flags & kWrap;
        it->border = s.flags & kBorder;
        it->autoSize = s.flags & kAuto;
        // kWhite gives a white background, a Shadow is grey, and a Box gets a light grey outline.
        if (s.flags & kWhite)
            it->back = Qt::white;
        if (s.kind == K::Shadow)
            it->back = QColor(0x80, 0x80, 0x80);
        if (s.kind == K::Box)
            it->ink = QColor(0xC0, 0xC0, 0xC0);
        it->setText(QString::fromUtf8(s.caption));
        if (s.flags & kHidden)
            it->hide();
        m_items << it;
    }
    Command1 = WindowSetup::addControl<QPushButton>(this, QStringLiteral("Command1"), design.command1.left(),
                                                    design.command1.top(), design.command1.width(),
                                                    design.command1.height(), QStringLiteral("Print"));
    // FG is never shown; it holds the bill lines, which draw paints inside the Frame item.
    FG = WindowSetup::addControl<QTableWidget>(this, QStringLiteral("FG"), 720, 6120, 1000, 500);
    FG->hide();
    // txtDet stays hidden; it holds the description text.
    txtDet = WindowSetup::addControl<QPlainTextEdit>(this, QStringLiteral("txtDet"), 720, 6120, 15, 210);
    txtDet->setReadOnly(true);
    txtDet->setFont(pointFont("Arial", 8.25, true));
    txtDet->hide();
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    FormEvents::onActivate(this, [this] { Form_Activate(); });
    // The language is applied before the page is placed and shown.
    Form_Load();
    placeOnScreen();
}

void VoucherPage::placeAt(QWidget* w, const QRect& twips) const
{
    // The scale is applied to twips before converting them to pixels: at m_scale 0.5, an item at
    // 720 twips is placed as if at 360.
    const auto px = [this](int t) { return WindowSetup::twipsToPixels(t * m_scale); };
    w->setGeometry(px(twips.left()), px(twips.top()), px(twips.width()), px(twips.height()));
}

void VoucherPage::placeOnScreen()
{
    // The page is the paper's size: on a small screen it is shown smaller,
    // whole, rather than with its foot (Print, the signatures) off the screen.
    const QMargins frame = WindowPlace::frameOf(this);
    const QSize natural(WindowSetup::twipsToPixels(m_size.width()), WindowSetup::twipsToPixels(m_size.height()));
    // The page's natural size is measured against the available screen area less the window frame.
    m_scale = WindowPlace::scaleToFit(natural, WindowPlace::available(this).size().shrunkBy(frame));
    // The frame used for this fit is remembered, so event can tell when the desktop's frame
    // differs.
    m_placedFrame = frame;
    setFixedSize(WindowSetup::twipsToPixels(m_size.width() * m_scale),
                 WindowSetup::twipsToPixels(m_size.height() * m_scale));
    // Every item is placed again from its unscaled twips at the new scale.
    for (PageItem* it : m_items)
        it->setTwips(it->twips);
    placeAt(Command1, m_command1);
    if (m_scale < 1.0) {
        // Smaller, the button still takes its caption whole.
        const QRect r(Command1->pos(), Command1->size().expandedTo(Command1->minimumSizeHint()));
        // The enlarged button is kept within the page's rectangle.
        Command1->setGeometry(WindowPlace::inside(r, rect()));
    }
    WindowPlace::centre(this);
    update();
}

bool VoucherPage::event(QEvent* e)
{
    // The base handling runs first, so the event takes its usual effect before any refit.
    const bool done = QWidget::event(e);
    switch (e->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
        // The desktop frames a window after it is shown: a frame other than
        // the one the page was fitted with fits it again.
        if (isVisible() && !m_placing && WindowPlace::frameOf(this) != m_placedFrame) {
            m_placing = true;
            // The refit is queued so it runs after this event, not inside a move or resize.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_placing = false;
                    placeOnScreen();
                },
                Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    return done;
}

void VoucherPage::Form_Load()
{
    modLang::applyLang(gLangIndex, this);
    // The label fonts of the interface language, and of Arabic (which wins).
    QString family;
    // French and Russian use MS Sans Serif. An Arabic interface, or Arabic amounts on the payment
    // page, uses the Arabic font and overrides that choice. The receipt page ignores gAmtLang.
    if (gLangName == QLatin1String("French") || gLangName == QLatin1String("Russian"))
        family = QStringLiteral("MS Sans Serif");
    if (gLangName == QLatin1String("Arabic") || (m_payment && gAmtLang == QLatin1String("Arabic")))
        family = kArabicFont;
    // Other languages keep the design's fonts.
    if (family.isEmpty())
        return;
    // Only items that draw text take the family. Lines, boxes, shadows and pictures are left
    // alone.
    for (PageItem* it : m_items)
        if (it->kind == K::Text || it->kind == K::Frame || it->kind == K::Surface)
            it->pageFont.setFamily(family);
    // The grid's font changes too, because draw takes the bill lines' font from FG.
    QFont grid = FG->font();
    grid.setFamily(family);
    FG->setFont(grid);
}

// A linear search by object name; it returns null when no item has the name, as with lblTotal on
// the receipt page.
PageItem* VoucherPage::item(const QString& name) const
{
    for (PageItem* it : m_items)
        if (it->objectName() == name)
            return it;
    return nullptr;
}

void VoucherPage::Form_Activate()
{
    static const char* pairs[4][2] = {
        {"Label2(7)", "Line1(1)"}, {"Label2(9)", "Line1(2)"}, {"Label2(10)", "Line1(3)"}, {"Label2(11)", "Line1(0)"}};
    // A signature line whose caption is empty is hidden along with it.
    for (const auto& p : pairs)
        if (item(QString::fromLatin1(p[0]))->text().isEmpty())
            item(QString::fromLatin1(p[1]))->hide();
    PageItem* amount = item(QStringLiteral("lblAmt"));
    PageItem* shadow = item(QStringLiteral("Label5"));
    // Worked example: the shadow takes the amount box's width (2175 twips in both designs) and
    // keeps its own position and height.
    shadow->setTwips(QRect(shadow->twips.topLeft(), QSize(amount->twips.width(), shadow->twips.height())));
    // The payment layout keeps a blank after the figures; once, not at every return.
    if (m_payment && !m_blankAdded) {
        amount->setText(amount->text() + QLatin1Char(' '));
        m_blankAdded = true;
    }
    update();
}

void VoucherPage::fill(const VoucherFill& f)
{
    item(QStringLiteral("lblComp"))->setText(f.company);
    item(QStringLiteral("lblAdd"))->setText(f.address);
    PageItem* logo = item(QStringLiteral("Image1"));
    // The logo is stretched to its box unless the company block is hidden.
    logo->stretch = !f.hideCompany;
    // "None" leaves the picture as it is. A path that is not a file gives a null image, which draw
    // skips.
    if (f.logoPath != QLatin1String("None")) {
        QImage image;
        if (QFileInfo(f.logoPath).isFile())
            image.load(f.logoPath);
        logo->picture = image;
    }
    if (!logo->stretch && !logo->picture.isNull())
        logo->setTwips(QRect(logo->twips.topLeft(), logo->picture.size() * 15));
    if (f.hideCompany) {
        item(QStringLiteral("lblAdd"))->hide();
        item(QStringLiteral("lblComp"))->hide();
        // Centred across the page. On the payment page: 11610/2 - 2295/2 - 8640 = 5805 - 1147 -
        // 8640 = -3982, so the left edge moves to 4658.
        logo->setTwips(logo->twips.translated(m_size.width() / 2 - logo->twips.width() / 2 - logo->twips.left(), 0));
    }
    if (f.cash) {
        // For cash the cheque block is hidden, and Label2(4) is reused for the payment type.
        item(QStringLiteral("Label2(4)"))->setText(QStringLiteral("Payment Type : Cash"));
        for (const char* n : {"Label2(5)", "Label2(6)", "Label4", "Shape1", "cno", "cdate", "cbank"})
            item(QString::fromLatin1(n))->hide();
    }
    PageItem* number = item(QStringLiteral("lblVno"));
    // The number is appended to the caption, so fill must run once per page; openFresh gives it a
    // fresh page each time.
    number->setText(number->text() + QLatin1Char(' ') + f.voucherNo);
    item(QStringLiteral("VDate"))->setText(f.voucherDate);
    item(QStringLiteral("To"))->setText(f.payee);
    item(QStringLiteral("ref"))->setText(f.being);
    item(QStringLiteral("cno"))->setText(f.chequeNo);
    item(QStringLiteral("cdate"))->setText(f.chequeDate);
    item(QStringLiteral("cbank"))->setText(f.bank);
    item(QStringLiteral("txtWords"))->setText(f.words);
    item(QStringLiteral("lblAmt"))->setText(f.figures);
    // Only the payment design has a total.
    if (PageItem* total = item(QStringLiteral("lblTotal")))
        total->setText(f.total);
    FG->clear();
    // The header decides the column count; cells past it are dropped below.
    FG->setColumnCount(int(f.billHeader.size()));
    FG->setRowCount(int(f.billRows.size()));
    FG->setHorizontalHeaderLabels(f.billHeader);
    // The widths are kept in twips for draw; widths beyond the column count are ignored.
    m_billWidths = f.billWidths;
    for (int c = 0; c < f.billWidths.size() && c < FG->columnCount(); ++c)
        FG->setColumnWidth(c, WindowSetup::twipsToPixels(f.billWidths.at(c)));
    for (int r = 0; r < f.billRows.size(); ++r)
        for (int c = 0; c < f.billRows.at(r).size() && c < FG->columnCount(); ++c)
            FG->setItem(r, c, new QTableWidgetItem(f.billRows.at(r).at(c)));
    txtDet->setPlainText(f.description);
    update();
}

void VoucherPage::draw(QPainter& p) const
{
    p.save();
    // Left to right, so an Arabic interface does not mirror the layout's coordinates.
    p.setLayoutDirection(Qt::LeftToRight);
    p.setRenderHint(QPainter::Antialiasing, false);
    // One point is 20 twips, so a 9.75 pt font gets a pixel size of 195 on the twips painter.
    auto twipsFont = [](const QFont& f) {
        QFont t(f);
        t.setPixelSize(qMax(1, qRound(f.pointSizeF() * 20.0)));
        return t;
    };
    for (const PageItem* it : m_items) {
        // Items hidden by fill or Form_Activate are left out of both the screen and the print.
        if (it->isHidden())
            continue;
        const QRect r = it->twips;
        switch (it->kind) {
        case K::Text: {
            if (it->back.isValid())
                p.fillRect(r, it->back);
            if (it->border) {
                p.setPen(QPen(Qt::black, 15));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
            }
            if (it->text().isEmpty())
                break;
            p.setFont(twipsFont(it->pageFont));
            p.setPen(it->ink);
            // Bordered text is inset 45 twips at each side and 15 at the top.
            QRect box = it->border ? r.adjusted(45, 15, -45, 0) : r;
            // kAuto widens the text to the page's right edge. For To at 2160 on the 11610-twip
            // payment page, the width is max(8655, 9450) = 9450.
            if (it->autoSize)
                box.setWidth(qMax(box.width(), m_size.width() - box.left()));
            // Text always hangs from the top; it wraps only for items flagged kWrap.
            p.drawText(box, int(it->align | Qt::AlignTop) | (it->wrap ? Qt::TextWordWrap : 0), it->text());
            break;
        }
        case K::Shadow:
            p.fillRect(r, it->back);
            break;
        case K::Line:
            p.setPen(QPen(Qt::black, 15));
            p.drawLine(it->line);
            break;
        case K::Box:
            p.setPen(QPen(it->ink, 15));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r, 150, 150);
            break;
        case K::Picture:
            if (!it->picture.isNull())
                p.drawImage(QRectF(r), it->picture);
            break;
        case K::Frame: {
            p.setPen(QPen(Qt::black, 15));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
            // The bill lines, as the grid showed them, cut at the box's edge.
            p.save();
            const QRect inner = r.adjusted(15, 15, -15, -15);
            p.setClipRect(inner);
            // Each row is 300 twips high. Row -1 is the header, drawn bold.
            constexpr int kRow = 300;
            QFont body = FG->font();
            body.setPointSizeF(FG->font().pointSizeF());
            QFont head = body;
            head.setBold(true);
            int y = inner.top();
            // Rows stop once y passes the frame's inner bottom, so later bill lines are not drawn.
            for (int row = -1; row < FG->rowCount() && y < inner.bottom(); ++row, y += kRow) {
                int x = inner.left();
                p.setFont(twipsFont(row < 0 ? head : body));
                for (int c = 0; c < FG->columnCount(); ++c) {
                    // Stored widths are already in twips. Without one, the grid's pixel width is
                    // multiplied by 15.
                    const int w = c < m_billWidths.size() ? m_billWidths.at(c) : FG->columnWidth(c) * 15;
                    const QRect cell(x, y, w, kRow);
                    p.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 15));
                    p.drawRect(cell);
                    QString text;
                    if (row < 0) {
                        if (const QTableWidgetItem* h = FG->horizontalHeaderItem(c))
                            text = h->text();
                    } else if (const QTableWidgetItem* i = FG->item(row, c)) {
                        text = i->text();
                    }
                    p.setPen(Qt::black);
                    // Numeric cells are right-aligned; header cells never are.
                    const bool number = row >= 0 && Runtime::isNumber(text);
                    p.drawText(cell.adjusted(45, 0, -45, 0),
                               int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter), text);
                    x += w;
                }
            }
            p.restore();
            break;
        }
        case K::Surface:
            break;
        }
    }
    p.restore();
}

void VoucherPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // draw works in twips: at m_scale 1, 15 twips make one pixel.
    p.scale(m_scale / 15.0, m_scale / 15.0);
    draw(p);
}

bool VoucherPage::Command1_Click()
{
    Command1->hide();
    QString error;
    std::unique_ptr<QPrinter> printer = VoucherPrint::voucherPrinter(&error);
    bool ok = false;
    if (printer) {
        // The target is read before printing, for the failure message.
        const QString target = PrintEngine::printTarget(*printer);
        QPainter painter;
        if (PrintEngine::canWrite(*printer, &error) && painter.begin(printer.get())) {
            // Twips to device units at 1440 twips per inch: a 600 dpi printer gives a scale of
            // 600/1440, about 0.4167.
            const double scale = printer->resolution() / 1440.0;
            painter.scale(scale, scale);
            draw(painter);
            // Success needs both the painter's end and a printer that is not in its error state.
            ok = painter.end() && printer->printerState() != QPrinter::Error;
        }
        // A reason already given, for example by canWrite, is kept.
        if (!ok && error.isEmpty())
            error = QStringLiteral("The printer %1 failed to print the voucher.").arg(target);
    }
    if (!ok) {
        // The page stays open to be printed again.
        Command1->show();
        MsgBox(VoucherText::message(objectName(), QStringLiteral("lblFailed"),
                                    QStringLiteral("The voucher was not printed.\n%1"))
                   .arg(error),
               QMessageBox::Ok, QMessageBox::Warning, QString(), this);
        return false;
    }
    WindowKit::unloadSelf(this);
    return true;
}

frmRP::frmRP(QWidget* parent) : VoucherPage(paymentDesign(), parent) {}
frmRP2::frmRP2(QWidget* parent) : VoucherPage(receiptDesign(), parent) {}

namespace {
template <class T>
T* openFresh(const VoucherFill& f)
{
    // A fresh page for every voucher: nothing of an earlier one stays.
    Forms::unload<T>();
    T* w = Forms::get<T>();
    w->fill(f);
    w->show();
    w->placeOnScreen();  // the frame may be known once shown
    return w;
}
}  // namespace

frmRP* frmRP::openFilled(const VoucherFill& f) { return openFresh<frmRP>(f); }
frmRP2* frmRP2::openFilled(const VoucherFill& f) { return openFresh<frmRP2>(f); }
