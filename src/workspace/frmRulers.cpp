/*
 * Places two frameless tool windows beside the cheque window and draws tick scales on them.
 * showFor records the face in a shared static pointer, creates and shows both windows, moves them
 * 400 twips left of and above the face, and sizes them to its width and height; follow repeats
 * that sizing after the face changes. alignRulers then gives each Ruler the face's twips at its
 * first pixel, so the ticks line up with the face's own coordinates. frmR1 creates and shows frmR2
 * when it loads and unloads it when destroyed, and frmR2 snaps back to the face's corner on every
 * resize.
 */
#include "workspace/frmRulers.h"

#include <QPainter>
#include <QPointer>
#include <cmath>

#include "kit/Forms.h"
#include "kit/ShellLink.h"
#include "runtime/Twips.h"
#include "workspace/frmMain.h"

namespace {

constexpr double kOffset = 400;       // the rulers' corner, left of and above the face
constexpr double kHRulerLeft = 420;   // HRuler inside frmR1
constexpr double kVRulerTop = 410;    // Vruler inside frmR2
const QColor kFore = QColor(0x85, 0xCD, 0x8E);  // &H008ECD85&

int px(double twips) { return Twips::toPixels(twips); }
double tw(int pixels) { return Twips::fromPixels(pixels); }

// The cheque window the rulers stand beside.
QPointer<const frmMain>& faceOfRulers()
{
    // Shared by showFor, follow and frmR2::backToFace; being a QPointer it turns null once the
    // face is destroyed, so the null checks in alignRulers and backToFace skip placement instead
    // of reading a dead window.
    static QPointer<const frmMain> face;
    return face;
}

Qt::WindowFlags rulerFlags() { return Qt::Tool | Qt::FramelessWindowHint; }

void whiteBackground(QWidget* w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::white);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Owned by the icon bar when it is open.
void ownByIconBar(QWidget* w)
{
    // Reparenting only when the owner differs avoids re-flagging a window that is already owned;
    // rulerFlags is passed again because setParent replaces the window flags.
    QWidget* owner = ShellLink::iconBar();
    if (w->parentWidget() != owner)
        w->setParent(owner, rulerFlags());
}

// The face's twips at a ruler's first pixel.
void alignRulers(const frmMain* face)
{
    if (!face)
        return;
    // Both origins are pixel distances from the face's client origin in global coordinates. For
    // example, if HRuler's left edge lies 10 px right of it, the origin becomes tw(10) twips, and
    // the ruler's first pixel reads that many twips of the face.
    const QPoint origin = face->mapToGlobal(QPoint(0, 0));
    if (frmR1* r1 = Forms::existing<frmR1>())
        r1->HRuler->setOrigin(tw(r1->HRuler->mapToGlobal(QPoint(0, 0)).x() - origin.x()));
    if (frmR2* r2 = Forms::existing<frmR2>())
        r2->Vruler->setOrigin(tw(r2->Vruler->mapToGlobal(QPoint(0, 0)).y() - origin.y()));
}

}  // namespace

// ===================================================================
// Ruler
// ===================================================================

Ruler::Ruler(Qt::Orientation orientation, QWidget* parent) : QWidget(parent), m_orientation(orientation)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Ruler::setBackColor(const QColor& c)
{
    m_back = c;
    update();
}

void Ruler::setForeColor(const QColor& c)
{
    m_fore = c;
    update();
}

// The origin is in face twips, so changing it shifts every tick and the pointer mark.
void Ruler::setOrigin(double twips)
{
    m_origin = twips;
    update();
}

// Nothing shown resets m_pointer, so once set the red mark is drawn on every later paint.
void Ruler::ShowPointer(double twips)
{
    m_pointer = twips;
    update();
}

void Ruler::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_back);
    const bool across = m_orientation == Qt::Horizontal;
    const int length = across ? width() : height();
    const int depth = across ? height() : width();
    QFont f = font();
    f.setPointSizeF(6.5);
    p.setFont(f);
    // A tick every tenth of an inch of the face, longer at the half inch,
    // numbered at each inch.
    const double step = 144;
    // Starts at the first tick at or after the origin and stops past the far end. For example,
    // origin 300 twips gives ceil(300/144) = 3, so the first tick is at 432 twips, (432 - 300) /
    // kPerPixel px in. A negative origin gives negative indices, which are drawn but never
    // numbered.
    for (int i = int(std::ceil(m_origin / step)); ; ++i) {
        const double at = (i * step - m_origin) / Twips::kPerPixel;
        if (at > length)
            break;
        // Each tenth tick (one inch) is two thirds of the depth, each fifth is half, and the rest
        // are a quarter; all of them hang from the bottom or right edge.
        const int len = i % 10 == 0 ? depth * 2 / 3 : i % 5 == 0 ? depth / 2 : depth / 4;
        p.setPen(m_fore.darker(160));
        const int pos = qRound(at);
        if (across)
            p.drawLine(pos, depth - len, pos, depth - 1);
        else
            p.drawLine(depth - len, pos, depth - 1, pos);
        // Only inches past zero are numbered, with i / 10 giving the inch count: i = 20 prints
        // "2".
        if (i % 10 == 0 && i > 0) {
            const QString n = QString::number(i / 10);
            if (across)
                p.drawText(pos + 2, depth / 2, n);
            else
                p.drawText(2, pos + p.fontMetrics().ascent() + 1, n);
        }
    }
    if (m_pointer) {
        // The pointer uses the same twips-to-pixel mapping as the ticks, so it lands on the
        // matching tick.
        const int pos = qRound((*m_pointer - m_origin) / Twips::kPerPixel);
        p.setPen(QPen(Qt::red, 1));
        if (across)
            p.drawLine(pos, 0, pos, depth);
        else
            p.drawLine(0, pos, depth, pos);
    }
}

// ===================================================================
// frmR1: the horizontal ruler
// ===================================================================

frmR1::frmR1(QWidget* parent) : QWidget(parent, rulerFlags())
{
    setObjectName(QStringLiteral("frmR1"));
    whiteBackground(this);
    // Designed size is 8280 by 390 twips. HRuler starts 420 twips in, leaving the corner to frmR2.
    resize(px(8280), px(390));
    HRuler = new Ruler(Qt::Horizontal, this);
    HRuler->setObjectName(QStringLiteral("HRuler"));
    HRuler->setBackColor(Qt::white);
    HRuler->setForeColor(kFore);
    HRuler->setGeometry(px(kHRulerLeft), 0, width() - px(kHRulerLeft), height());
    // Runs during construction, so creating frmR1 also creates frmR2 and puts it at frmR1's
    // top-left corner.
    Form_Load();
}

// The vertical ruler goes away together with the horizontal one.
frmR1::~frmR1() { Forms::unload<frmR2>(); }

void frmR1::Form_Load()
{
    frmR2* r2 = Forms::get<frmR2>();
    ownByIconBar(r2);
    r2->show();
    r2->move(pos());
}

void frmR1::resizeEvent(QResizeEvent*)
{
    // The std::max keeps the width from going negative when the window is narrower than 420 twips.
    HRuler->setGeometry(px(kHRulerLeft), 0, std::max(0, width() - px(kHRulerLeft)), height());
    if (frmR2* r2 = Forms::existing<frmR2>())
        r2->move(pos());
}

void frmR1::showFor(const frmMain* face)
{
    // Recorded before the windows are made, so frmR2's constructor, through backToFace, already
    // sees this face.
    faceOfRulers() = face;
    frmR1* r1 = Forms::get<frmR1>();
    ownByIconBar(r1);
    r1->show();
    frmR2* r2 = Forms::get<frmR2>();
    if (face) {
        const double left = tw(face->x()), top = tw(face->y());
        // Each move changes one coordinate and keeps the other. For example, a face at x = 2000
        // twips puts both windows' left edges at 1600 twips.
        r1->move(px(left - kOffset), r1->y());
        r1->move(r1->x(), px(top - kOffset));
        r2->move(px(left - kOffset), r2->y());
        r2->move(r2->x(), px(top - kOffset));
        // The width is the face's width plus the offset, so the scale runs from the corner to the
        // face's right edge; a face 9000 twips wide gives 9400.
        r1->resize(px(tw(face->width()) + kOffset), r1->height());
        r2->resize(r2->width(), px(tw(face->height()) + kOffset));
    }
    // Runs after the moves, so mapToGlobal reads the new positions; with a null face it does
    // nothing.
    alignRulers(face);
}

void frmR1::follow(const frmMain* face)
{
    frmR1* r1 = Forms::existing<frmR1>();
    frmR2* r2 = Forms::existing<frmR2>();
    if (!face || !r1 || !r2)
        return;
    // The horizontal ruler keeps its left.
    r1->resize(px(tw(face->width()) + kOffset), r1->height());
    r1->move(r1->x(), px(tw(face->y()) - kOffset));
    // The vertical ruler likewise keeps its top and takes the face's new left.
    r2->resize(r2->width(), px(tw(face->height()) + kOffset));
    r2->move(px(tw(face->x()) - kOffset), r2->y());
    alignRulers(face);
}

// ===================================================================
// frmR2: the vertical ruler
// ===================================================================

frmR2::frmR2(QWidget* parent) : QWidget(parent, rulerFlags())
{
    setObjectName(QStringLiteral("frmR2"));
    whiteBackground(this);
    // Designed size is 420 by 5340 twips; Shape1 fills the 375-twip corner square above Vruler,
    // which starts 410 twips down.
    resize(px(420), px(5340));
    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    QPalette grey = Shape1->palette();
    grey.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    Shape1->setPalette(grey);
    Shape1->setGeometry(0, 0, px(375), px(375));
    Vruler = new Ruler(Qt::Vertical, this);
    Vruler->setObjectName(QStringLiteral("Vruler"));
    Vruler->setBackColor(Qt::white);
    Vruler->setForeColor(kFore);
    Vruler->setGeometry(0, px(kVRulerTop), width(), std::max(0, height() - px(kVRulerTop)));
    backToFace();
}

void frmR2::backToFace()
{
    if (const frmMain* face = faceOfRulers())
        move(px(tw(face->x()) - kOffset), px(tw(face->y()) - kOffset));
}

void frmR2::resizeEvent(QResizeEvent*)
{
    // Every resize pulls the window back to the face's corner; with no face recorded it stays
    // where it is.
    backToFace();
    Vruler->setGeometry(0, px(kVRulerTop), width(), std::max(0, height() - px(kVRulerTop)));
}
