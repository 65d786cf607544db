// Draws the icon bar's pictures (our own simple drawings) into a folder:
//   g++ -std=c++20 -fPIC scripts/draw_icons.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_icons
//   QT_QPA_PLATFORM=offscreen /tmp/draw_icons resources/Icons
// Each icon comes in a normal and a hover picture (brighter tile).

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <functional>

namespace {

// Every drawing below works in this square, with its centre at (36, 36).
const int kSize = 72;  // 1080 twips at 15 twips per pixel

// The image is transparent and premultiplied ARGB, so unpainted parts such as the tile's rounded
// corners stay clear in the PNG.
QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    // 96 / 0.0254 ≈ 3779.5, rounded to 3780.
    img.setDotsPerMeterX(3780);  // 96 dpi
    img.setDotsPerMeterY(3780);
    return img;
}

// The icon's background is a rounded rectangle inset 2 pixels, 68 by 68, so the 2-pixel pen stays
// inside the canvas. Hover uses lighter gradient stops and a gold border.
void tile(QPainter& p, bool hover)
{
    QLinearGradient g(0, 0, 0, kSize);
    g.setColorAt(0, hover ? QColor(120, 180, 255) : QColor(70, 110, 170));
    g.setColorAt(1, hover ? QColor(40, 110, 210) : QColor(30, 55, 100));
    p.setPen(QPen(hover ? QColor(255, 210, 60) : QColor(20, 30, 60), 2));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(2, 2, kSize - 4, kSize - 4), 12, 12);
}

// A white bank front: a roof peaking at (36, 14), three 7-pixel columns at x 18, 30 and 42, and a
// base step.
void bank(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    QPolygonF roof({QPointF(14, 28), QPointF(36, 14), QPointF(58, 28)});
    p.drawPolygon(roof);
    for (int x : {18, 30, 42})
        p.drawRect(QRectF(x, 31, 7, 20));
    p.drawRect(QRectF(14, 53, 44, 6));
}

// A cheque 44 by 24 with two text lines and a small box at its lower right. It is shifted by (dx,
// dy) so that several can be stacked.
void cheque(QPainter& p, qreal dx, qreal dy)
{
    p.setPen(QPen(QColor(30, 40, 70), 1.5));
    p.setBrush(QColor(240, 245, 225));
    p.drawRect(QRectF(12 + dx, 24 + dy, 44, 24));
    p.drawLine(QPointF(16 + dx, 32 + dy), QPointF(44 + dx, 32 + dy));
    p.drawLine(QPointF(16 + dx, 38 + dy), QPointF(50 + dx, 38 + dy));
    p.drawRect(QRectF(40 + dx, 41 + dy, 12, 5));
}

// The head's centre sits 12 * scale above cy, with radius 7 * scale. The shoulders curve from 13 *
// scale left of cx to 13 * scale right of it and close along y = cy + 14 * scale.
void person(QPainter& p, qreal cx, qreal cy, qreal scale, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(cx, cy - 12 * scale), 7 * scale, 7 * scale);
    QPainterPath body;
    body.moveTo(cx - 13 * scale, cy + 14 * scale);
    body.cubicTo(cx - 13 * scale, cy - 4 * scale, cx + 13 * scale, cy - 4 * scale, cx + 13 * scale,
                 cy + 14 * scale);
    body.closeSubpath();
    p.drawPath(body);
}

// A green disc of radius 10 with a white cross made of 12 by 3 bars. The add icons use it as a
// badge at (54, 52).
void plus(QPainter& p, qreal cx, qreal cy)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 200, 90));
    p.drawEllipse(QPointF(cx, cy), 10, 10);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(cx - 6, cy - 1.5, 12, 3));
    p.drawRect(QRectF(cx - 1.5, cy - 6, 3, 12));
}

// Each picture's base name paired with the code that paints it over the tile. main writes the
// pictures in this order.
const QList<QPair<QString, std::function<void(QPainter&)>>>& drawings()
{
    static const QList<QPair<QString, std::function<void(QPainter&)>>> d = {
        {QStringLiteral("selectbank"), [](QPainter& p) { bank(p); }},
        {QStringLiteral("batchprint"),
         [](QPainter& p) {
             // The cheques are drawn back to front, so the lower-left one, drawn last, lies on
             // top.
             cheque(p, 6, -8);
             cheque(p, 0, 0);
             cheque(p, -6, 8);
         }},
        {QStringLiteral("settings"),
         [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(Qt::white);
             // Eight turns of 45 degrees make one full circle of teeth around the centre.
             p.translate(36, 36);
             for (int i = 0; i < 8; ++i) {
                 p.drawRect(QRectF(-4, -24, 8, 10));
                 p.rotate(45);
             }
             p.drawEllipse(QPointF(0, 0), 17, 17);
             p.setBrush(QColor(50, 80, 130));
             p.drawEllipse(QPointF(0, 0), 7, 7);
             p.resetTransform();
         }},
        {QStringLiteral("designchq"),
         [](QPainter& p) {
             cheque(p, 0, 2);
             // The frame is moved to (48, 20) and turned 45 degrees, so the 30-pixel body and its
             // tip run down and to the left over the cheque.
             p.translate(48, 20);
             p.rotate(45);
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(250, 200, 40));
             p.drawRect(QRectF(-4, 0, 8, 30));
             p.setBrush(QColor(60, 40, 20));
             p.drawPolygon(QPolygonF({QPointF(-4, 30), QPointF(4, 30), QPointF(0, 38)}));
             p.resetTransform();
         }},
        {QStringLiteral("addbank"),
         [](QPainter& p) {
             bank(p);
             plus(p, 54, 52);
         }},
        {QStringLiteral("addpayee"),
         [](QPainter& p) {
             person(p, 32, 38, 1.2, Qt::white);
             plus(p, 54, 52);
         }},
        {QStringLiteral("dateformat"),
         [](QPainter& p) {
             p.setPen(QPen(QColor(30, 40, 70), 1.5));
             p.setBrush(Qt::white);
             // A calendar page 44 by 40 with a red band 10 high, then a grid of 3 by 4 cells, each
             // 6 by 5, spaced 10 across and 8 down.
             p.drawRect(QRectF(14, 18, 44, 40));
             p.setBrush(QColor(220, 60, 60));
             p.drawRect(QRectF(14, 18, 44, 10));
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(60, 70, 100));
             for (int r = 0; r < 3; ++r)
                 for (int c = 0; c < 4; ++c)
                     p.drawRect(QRectF(18 + c * 10, 32 + r * 8, 6, 5));
         }},
        {QStringLiteral("reports"),
         [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(Qt::white);
             p.drawRect(QRectF(14, 56, 44, 3));
             // Each bar stands on the baseline at y 56, so its top is 56 - h: the fourth bar
             // reaches 56 - 34 = 22.
             const int h[] = {14, 26, 20, 34};
             for (int i = 0; i < 4; ++i)
                 p.drawRect(QRectF(16 + i * 10, 56 - h[i], 7, h[i]));
         }},
        {QStringLiteral("users"),
         [](QPainter& p) {
             // The paler, smaller figure is drawn first so that the front figure covers part of
             // it.
             person(p, 46, 36, 0.95, QColor(200, 215, 240));
             person(p, 30, 42, 1.1, Qt::white);
         }},
        {QStringLiteral("exit"),
         [](QPainter& p) {
             p.setPen(QPen(Qt::white, 3));
             p.setBrush(Qt::NoBrush);
             // A door outline with an arrow leaving it to the right. The shaft runs from x 30 to
             // 58, and two strokes go back to (49, 27) and (49, 45).
             p.drawRect(QRectF(16, 16, 24, 40));
             p.setPen(QPen(QColor(255, 120, 100), 5, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(30, 36), QPointF(58, 36));
             p.drawLine(QPointF(58, 36), QPointF(49, 27));
             p.drawLine(QPointF(58, 36), QPointF(49, 45));
         }},
    };
    return d;
}

void save(const QImage& img, const QString& dir, const QString& name)
{
    img.save(QDir(dir).filePath(name), "PNG");
}

// The product's name in a given box.
void title(QPainter& p, const QRectF& box, int px, const QColor& ink)
{
    // If this family is not installed, Qt's font matching picks a substitute, so the title's look
    // depends on the machine.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(px);
    f.setBold(true);
    p.setFont(f);
    p.setPen(ink);
    p.drawText(box, Qt::AlignCenter, QStringLiteral("Quillet"));
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // The output folder is the first argument or the current folder, and mkpath also creates any
    // missing parents.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(dir);
    for (const auto& [name, draw] : drawings()) {
        // Each drawing is written twice, as name.png and name_hover.png, which makes twenty files
        // from the ten entries.
        for (bool hover : {false, true}) {
            QImage img = canvas(kSize, kSize);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            tile(p, hover);
            draw(p);
            p.end();
            save(img, dir, name + (hover ? QStringLiteral("_hover.png") : QStringLiteral(".png")));
        }
    }

    {  // the logo above the icons, 1875 x 435 twips
        // 1875 / 15 = 125 and 435 / 15 = 29 pixels, using the same 15 twips per pixel as the
        // icons.
        QImage img = canvas(125, 29);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 55, 100));
        p.drawRoundedRect(QRectF(0, 0, 125, 29), 6, 6);
        title(p, QRectF(0, 0, 125, 29), 20, Qt::white);
        p.end();
        save(img, dir, QStringLiteral("logo.png"));
    }
    {  // the background pane: soft bands of blue
        QImage img = canvas(640, 480);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 640, 480);
        g.setColorAt(0, QColor(235, 242, 252));
        g.setColorAt(1, QColor(170, 195, 230));
        p.fillRect(img.rect(), g);
        p.setPen(Qt::NoPen);
        // Six translucent bands, each starting lower with alpha rising from 40 to 90. Each is
        // filled down to the bottom edge, so their overlaps brighten toward the bottom.
        for (int i = 0; i < 6; ++i) {
            p.setBrush(QColor(255, 255, 255, 40 + i * 10));
            QPainterPath wave;
            wave.moveTo(0, 300 + i * 25);
            wave.cubicTo(200, 220 + i * 30, 420, 400 + i * 10, 640, 280 + i * 30);
            wave.lineTo(640, 480);
            wave.lineTo(0, 480);
            wave.closeSubpath();
            p.drawPath(wave);
        }
        // The name is drawn at alpha 90, so it shows faintly over the bands.
        title(p, QRectF(0, 120, 640, 120), 72, QColor(30, 55, 100, 90));
        p.end();
        save(img, dir, QStringLiteral("background.png"));
    }
    {  // the about box's product picture
        QImage img = canvas(320, 160);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // The same stops as the normal, non-hover tile.
        QLinearGradient g(0, 0, 0, 160);
        g.setColorAt(0, QColor(70, 110, 170));
        g.setColorAt(1, QColor(30, 55, 100));
        p.fillRect(img.rect(), g);
        title(p, QRectF(0, 20, 320, 70), 44, Qt::white);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(16);
        p.setFont(f);
        p.setPen(QColor(220, 230, 250));
        p.drawText(QRectF(0, 90, 320, 40), Qt::AlignCenter, QStringLiteral("cheque printing solution"));
        p.end();
        save(img, dir, QStringLiteral("about.png"));
    }
    return 0;
}
