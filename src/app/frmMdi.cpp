/*
 * Builds the icon bar window and keeps each child's place in twips, turning it into pixels at 15
 * twips a pixel through place(), while placeWindow() and fitOnScreen() do the same for the window
 * itself. The constructor makes the pictures, captions, logo and link pane, then runs Form_Load,
 * which connects to the database, fills the link, lays the icons out in a column and enables only
 * icons that have an opener. Each activation may switch to the one-row layout and show or hide the
 * link pane from the registry. An event filter on the icons, captions and background pane drives
 * hover pictures and clicks, and closing runs the exit question, the cheque window's hooks and the
 * program's end in that order.
 */
#include "app/frmMdi.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QUrl>

#include "kit/Forms.h"
#include "app/IconBar.h"
#include "app/Openers.h"
#include "kit/WindowSetup.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "kit/WindowKit.h"
#include "ui/Dialogs.h"
#include "ui/WindowPlace.h"
#include "runtime/modReg.h"

namespace {

// Twips at 96 pixels per inch: 1440 twips per inch / 96 = 15, so px(435) gives 29 pixels and
// px(7440) gives 496.
constexpr double kTwipsPerPixel = 15.0;

// Function-local statics, so the cheque window can set its hooks before any icon bar exists; empty
// until set, and Form_QueryUnload skips an empty one.
std::function<void()>& chequeWindowUnloader()
{
    static std::function<void()> f;
    return f;
}

// An empty query means there is nothing to ask, and the program may end.
std::function<bool()>& chequeWindowQuery()
{
    static std::function<bool()> f;
    return f;
}

// Defaults to ending the event loop with code 0; setProgramEnd replaces it.
std::function<void()>& programEnd()
{
    static std::function<void()> f = [] { QCoreApplication::exit(0); };
    return f;
}

// Pictures are looked up in the Icons folder under the program's directory; a missing file gives a
// null pixmap and so an empty label.
QString picturePath(const QString& file)
{
    return QDir(MainMod::programDir()).filePath(QStringLiteral("Icons/") + file);
}

// Scaled contents make the picture stretch to whatever geometry place() later gives the label.
QLabel* pictureLabel(QWidget* parent, const QString& name, const QString& file)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setScaledContents(true);
    l->setPixmap(QPixmap(picturePath(file)));
    return l;
}

// place() rounds left, top, width and height separately, so a right edge can land a pixel away
// from the rounded sum of left and width.
int px(double twips) { return qRound(twips / kTwipsPerPixel); }

// The image number of an icon name: "Image7" -> 7.
int imageIndex(const char* image) { return QByteArray(image + 5).toInt(); }

}  // namespace

frmMdi::frmMdi(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMdi"));
    setWindowTitle(QStringLiteral("Quillet"));
    // No maximize button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setMouseTracking(true);
    // Batch Printing, the register and the other windows it owns are
    // minimized without it.
    WindowPlace::minimizeOwnedAlone(this);
    // The first place is IconBar's fixed size; Form_Load replaces it with the column laid out for
    // the actual screen.
    placeWindow(QRectF(0, 0, IconBar::kWindowWidth, IconBar::kWindowHeight));

    // Made first so that everything else stands in front of it.
    Picture2 = new QWidget(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setMouseTracking(true);
    Picture2->installEventFilter(this);
    Image12 = pictureLabel(Picture2, QStringLiteral("Image12"), QStringLiteral("background.png"));
    Image12->setMouseTracking(true);
    Image12->installEventFilter(this);
    {
        // The stored size is in hundredths of a millimetre: pixels divided by dots per metre gives
        // metres, times 100000; 800 pixels at 3780 dots per metre gives about 21164. A missing
        // picture or one without a resolution leaves m_pictureSize empty, and Picture2_Resize then
        // does nothing.
        const QImage img(picturePath(QStringLiteral("background.png")));
        if (!img.isNull() && img.dotsPerMeterX() > 0 && img.dotsPerMeterY() > 0)
            m_pictureSize = QSizeF(img.width() * 100000.0 / img.dotsPerMeterX(),
                                   img.height() * 100000.0 / img.dotsPerMeterY());
    }

    // Each icon gets three labels on the same square: the visible Image[n] and the hidden
    // Normal[n] and Hover[n], whose pictures are copied into it on hover; the names repeat n, so
    // icon 7 has "Image777" and "Image77". The caption sits under the icon and is stored by
    // icon.label, not by n.
    for (const IconBar::Icon& icon : IconBar::icons()) {
        const int n = imageIndex(icon.image);
        const QString normal = QString::fromLatin1(icon.picture) + QStringLiteral(".png");
        const QString hover = QString::fromLatin1(icon.picture) + QStringLiteral("_hover.png");
        Normal[n] = pictureLabel(this, QStringLiteral("Image%1%1%1").arg(n), normal);
        Hover[n] = pictureLabel(this, QStringLiteral("Image%1%1").arg(n), hover);
        Image[n] = pictureLabel(this, QString::fromLatin1(icon.image), normal);
        Image[n]->setToolTip(QString::fromLatin1(icon.tooltip));
        Image[n]->setMouseTracking(true);
        Image[n]->installEventFilter(this);
        const QRectF at(icon.left, icon.top, IconBar::kIconSize, IconBar::kIconSize);
        for (QLabel* l : {Normal[n], Hover[n], Image[n]})
            place(l, at);
        Normal[n]->hide();
        Hover[n]->hide();

        auto* caption = new QLabel(QString::fromLatin1(icon.caption), this);
        caption->setObjectName(QStringLiteral("Label1(%1)").arg(icon.label));
        caption->setAlignment(Qt::AlignCenter);
        caption->setMouseTracking(true);
        caption->installEventFilter(this);
        place(caption, QRectF(icon.left, icon.top + IconBar::kIconSize, IconBar::kLabelWidth,
                              IconBar::kLabelHeight));
        Label1[icon.label] = caption;
    }

    Image10 = pictureLabel(this, QStringLiteral("Image10"), QStringLiteral("logo.png"));
    place(Image10, QRectF(480, 0, 1875, 435));

    Label2 = new QLabel(QStringLiteral("   cheque printing solution"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAutoFillBackground(true);
    QPalette tag = Label2->palette();
    tag.setColor(QPalette::Window, Qt::black);
    tag.setColor(QPalette::WindowText, Qt::white);
    Label2->setPalette(tag);
    place(Label2, QRectF(240, 480, 2295, 255));

    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    place(Label3, QRectF(240, 480, 2295, 255));
    Label3->hide();

    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    QPalette strip = Picture1->palette();
    strip.setColor(QPalette::Window, QColor(30, 55, 100));
    Picture1->setPalette(strip);
    place(Picture1, QRectF(0, 7440, 2895, 135));

    ads = new QLabel(this);
    ads->setObjectName(QStringLiteral("ads"));
    ads->setTextFormat(Qt::RichText);
    ads->setWordWrap(true);
    ads->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ads->setOpenExternalLinks(false);
    ads->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    ads->setFocusPolicy(Qt::StrongFocus);
    // The pane starts left of the window's edge; keep the link in sight.
    ads->setContentsMargins(px(350) + 4, 4, 4, 4);
    connect(ads, &QLabel::linkActivated, this, [this] { openAddress(); });
    // Placed at -360 twips here; Form_Load moves it to -350 and sizes it, and it stays hidden
    // until Form_Activate reads a google setting of 1.
    place(ads, QRectF(-360, 7560, 3135, 2655));
    ads->hide();

    lblExit = new QLabel(this);
    lblExit->setObjectName(QStringLiteral("lblExit"));
    // Only its text is used, as the question passed to WindowKit::askExit.
    lblExit->hide();

    // Running Form_Load from the constructor connects to the database and lays out the window as
    // soon as it is made, before it is shown.
    Form_Load();
}

QRectF frmMdi::twips(const QWidget* w)
{
    // A null widget, or one never given to place(), gives an empty rectangle.
    return w ? w->property("twips").toRectF() : QRectF();
}

void frmMdi::place(QWidget* w, const QRectF& t)
{
    // The property holds the exact twips; reOrder and Form_Resize read it back, change it and
    // place again, so pixels are never rounded twice.
    w->setProperty("twips", t);
    w->setGeometry(px(t.left()), px(t.top()), px(t.width()), px(t.height()));
}

void frmMdi::placeWindow(const QRectF& t)
{
    setProperty("twips", t);
    const QRect asked(px(t.left()), px(t.top()), px(t.width()), px(t.height()));
    setGeometry(asked);
    fitOnScreen();
}

void frmMdi::fitOnScreen()
{
    // The computed place is the whole screen's: the desktop's panels and the
    // window's frame must not push any of it out of sight.
    const QRect before = geometry();
    WindowPlace::fitWindow(this, true);
    if (geometry() == before)
        return;
    // Twips stay exact for what did not change.
    QRectF t = twips(this);
    // The position is always taken back from pixels, but width and height only when they changed:
    // a width of 2900 twips shows as 193 pixels and would become 2895 if rewritten from pixels.
    t.moveTopLeft(QPointF(geometry().x() * kTwipsPerPixel, geometry().y() * kTwipsPerPixel));
    if (width() != before.width())
        t.setWidth(width() * kTwipsPerPixel);
    if (height() != before.height())
        t.setHeight(height() * kTwipsPerPixel);
    setProperty("twips", t);
}

QRect frmMdi::iconArea() const
{
    // In the column the background pane covers all but the icons' strip; in
    // the row it lies behind the icons, so the whole window counts.
    QRect area = rect();
    // Picture2 has x() > 0 only once Form_Resize has placed it; a hidden or unplaced pane leaves
    // the whole window. The result is in screen coordinates.
    if (!m_horizontal && !Picture2->isHidden() && Picture2->x() > 0)
        area.setWidth(Picture2->x());
    return QRect(mapToGlobal(area.topLeft()), area.size());
}

void frmMdi::setChequeWindowUnloader(std::function<void()> unload)
{
    chequeWindowUnloader() = std::move(unload);
}

void frmMdi::setChequeWindowQuery(std::function<bool()> mayEnd)
{
    chequeWindowQuery() = std::move(mayEnd);
}

void frmMdi::setProgramEnd(std::function<void()> end)
{
    programEnd() = std::move(end);
}

bool frmMdi::unload()
{
    // With no icon bar open there is nothing to ask and the result is true; otherwise close() is
    // false when Form_QueryUnload refuses.
    if (frmMdi* w = Forms::existing<frmMdi>())
        return w->close();
    return true;
}

QString frmMdi::ReadfileGoogle()
{
    QFile f(MainMod::configFile(QStringLiteral("search.dat")));
    // A search.dat that cannot be opened gives an empty address, which navigate() turns into a
    // hidden pane.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // The file's bytes are read as UTF-8 and IconBar::searchAddress takes the address from them.
    return IconBar::searchAddress(QString::fromUtf8(f.readAll()));
}

void frmMdi::Form_Load()
{
    MainMod::connectDb();
    prepareWindow(this);

    // An empty or invalid address hides the pane here, before it is sized.
    navigate(ReadfileGoogle());
    ads->setFocus();
    // The pane's height is the window's current twips height less 5000, so a 9000-twip window
    // gives 4000; the left of -350 matches the margin set in the constructor.
    place(ads, QRectF(-350, twips(ads).top(), 3500, twips(this).height() - 5000));

    const QRect screenPx = WindowPlace::screen(this);
    // The screen's pixel size is turned into twips first: a screen 1920 pixels wide is 28800
    // twips.
    placeWindow(IconBar::verticalWindow(screenPx.width() * kTwipsPerPixel,
                                        screenPx.height() * kTwipsPerPixel));

    QFont font(IconBar::labelFont(gLangName));
    font.setBold(false);
    // Every label whose name starts with "Label" (the ten captions, the tag line and Label3) and
    // the exit question get the language's font, not bold.
    for (QLabel* l : findChildren<QLabel*>()) {
        if (l->objectName().startsWith(QLatin1String("Label")) || l == lblExit)
            l->setFont(font);
    }

    // An icon whose window is not part of this build stays disabled.
    for (const IconBar::Icon& icon : IconBar::icons())
        Image[imageIndex(icon.image)]->setEnabled(Openers::has(QString::fromLatin1(icon.opener)));
}

void frmMdi::Form_Activate()
{
    const QString bar = modReg::getSetting(QStringLiteral("Quillet"), QStringLiteral("Settings"),
                                           QStringLiteral("bar"));
    // Any value other than exactly "Vertical", a missing setting included, switches to the row,
    // and this runs again on every activation.
    if (bar != QLatin1String("Vertical"))
        reOrder();

    // A number equal to 1 shows the pane, any other number hides it, and a value that is not a
    // number leaves it as it is.
    bool ok = false;
    const double google = modReg::getSetting(QStringLiteral("Quillet"), QStringLiteral("Settings"),
                                             QStringLiteral("google"))
                              .trimmed()
                              .toDouble(&ok);
    if (ok)
        ads->setVisible(google == 1);
}

void frmMdi::reOrder()
{
    const QRect screenPx = WindowPlace::screen(this);
    const IconBar::Row row = IconBar::horizontal(screenPx.width() * kTwipsPerPixel,
                                                 screenPx.height() * kTwipsPerPixel);
    placeWindow(row.window);
    // row.icons is keyed by image name such as "Image3"; imageIndex turns the key into the slot.
    // The captions keep their column places.
    for (auto it = row.icons.cbegin(); it != row.icons.cend(); ++it) {
        QLabel* icon = Image[imageIndex(it.key().toLatin1().constData())];
        place(icon, it.value());
        // On a narrow screen the row reaches the logo: the icons stay clickable.
        icon->raise();
    }
    for (QWidget* w : {static_cast<QWidget*>(Image10), static_cast<QWidget*>(Label2),
                       static_cast<QWidget*>(Label3)}) {
        QRectF t = twips(w);
        // Logo, tag line and Label3 keep their width and top and end 500 twips from the right
        // edge: in a 28800-twip row the 1875-wide logo moves to 26425.
        t.moveLeft(row.window.width() - t.width() - 500);
        place(w, t);
    }
    // Nothing sets it back to false, so the flag stays true for the window's life.
    m_horizontal = true;
}

void frmMdi::Form_Resize()
{
    // The window's own size rules once the user or the desktop has changed it.
    QRectF self = twips(this);
    // Twips are overwritten from the pixel size only when the rounded twips no longer match it, so
    // rounding alone never disturbs exact twips.
    if (px(self.width()) != width() || px(self.height()) != height()) {
        self.setSize(QSizeF(width() * kTwipsPerPixel, height() * kTwipsPerPixel));
        setProperty("twips", self);
    }
    // Label3's width 2295 plus 580 reserves 2875 twips on the left for the icon strip: a
    // 12000-twip window gives a 9125-wide pane starting at 2875. When the window is no wider than
    // that, the pane keeps its last place.
    const double paneWidth = self.width() - (twips(Label3).width() + 580);
    if (paneWidth <= 0)
        return;
    place(Picture2, QRectF(self.width() - paneWidth, 0, paneWidth, self.height()));
}

void frmMdi::Picture2_Resize()
{
    if (m_pictureSize.isEmpty())
        return;
    const QRectF pane = twips(Picture2);
    // Runs on each resize of Picture2 through the event filter; IconBar::backgroundPicture fits
    // the picture's stored size into the pane.
    place(Image12, IconBar::backgroundPicture(pane.size(), m_pictureSize));
}

void frmMdi::Form_MouseMove() { restoreIcons(); }

void frmMdi::hoverIcon(int n)
{
    // One icon is lit at a time: the one under the mouse.
    for (int m = 0; m < 10; ++m)
        if (m != n)
            Image[m]->setPixmap(Normal[m]->pixmap());
    Image[n]->setPixmap(Hover[n]->pixmap());
    // The tooltip is refreshed from the caption, so it follows the caption's current text.
    for (const IconBar::Icon& icon : IconBar::icons()) {
        if (imageIndex(icon.image) == n)
            Image[n]->setToolTip(Label1[icon.label]->text());
    }
}

void frmMdi::restoreIcons()
{
    for (int n = 0; n < 10; ++n)
        Image[n]->setPixmap(Normal[n]->pixmap());
}

void frmMdi::navigate(const QString& address)
{
    m_address = address;
    const QUrl url = QUrl::fromUserInput(address);
    // fromUserInput accepts addresses typed without a scheme; a blank or invalid address clears
    // the pane and hides it.
    if (address.trimmed().isEmpty() || !url.isValid()) {
        ads->clear();
        ads_NavigateError();
        return;
    }
    // The link target is the fully encoded URL and the visible text the address as written, both
    // HTML-escaped; with external links off, a click only emits linkActivated.
    ads->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                     .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), address.toHtmlEscaped()));
}

void frmMdi::openAddress()
{
    // Opens m_address, not the link's href; when the desktop cannot open it the pane is hidden.
    if (!QDesktopServices::openUrl(QUrl::fromUserInput(m_address)))
        ads_NavigateError();
}

void frmMdi::ads_NavigateError() { ads->hide(); }

void frmMdi::iconClicked(int n)
{
    // Only 0 to 9 open anything; other numbers are ignored.
    switch (n) {
    case 0: Image0_Click(); break;
    case 1: Image1_Click(); break;
    case 2: Image2_Click(); break;
    case 3: Image3_Click(); break;
    case 4: Image4_Click(); break;
    case 5: Image5_Click(); break;
    case 6: Image6_Click(); break;
    case 7: Image7_Click(); break;
    case 8: Image8_Click(); break;
    case 9: Image9_Click(); break;
    default: break;
    }
}

namespace {
void openFor(const char* image)
{
    // An image name IconBar does not know opens nothing.
    if (const IconBar::Icon* icon = IconBar::icon(QString::fromLatin1(image)))
        Openers::open(QString::fromLatin1(icon->opener));
}
}  // namespace

// Select Bank: the cheque window's account menu at the mouse.
void frmMdi::Image1_Click()
{
    // In design mode this icon and Image2 do nothing.
    if (!gDesignMode)
        openFor("Image1");
}

void frmMdi::Image0_Click() { openFor("Image0"); }

void frmMdi::Image2_Click()
{
    if (!gDesignMode)
        openFor("Image2");
}

void frmMdi::Image9_Click() { openFor("Image9"); }
void frmMdi::Image6_Click() { openFor("Image6"); }
void frmMdi::Image3_Click() { openFor("Image3"); }
void frmMdi::Image8_Click() { openFor("Image8"); }
void frmMdi::Image4_Click() { openFor("Image4"); }

// User management is for "Admin" only, spelled exactly so.
void frmMdi::Image7_Click()
{
    // The comparison is case-sensitive, so "admin" is refused.
    if (gUserType == QLatin1String("Admin"))
        openFor("Image7");
    else
        MsgBox(QStringLiteral("Access denied  "), QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
}

void frmMdi::Image5_Click() { openFor("Image5"); }

bool frmMdi::Form_QueryUnload()
{
    // The exit question comes first; any answer but Yes keeps the window open and nothing else
    // runs.
    if (!WindowKit::askExit(this, lblExit->text()))
        return false;
    // The cheque window may still refuse, and nothing has been closed at this point.
    if (chequeWindowQuery() && !chequeWindowQuery()())
        return false;
    // Other windows close before the cheque window is unloaded.
    MainMod::closeAll();
    if (chequeWindowUnloader())
        chequeWindowUnloader()();
    return true;
}

bool frmMdi::event(QEvent* e)
{
    // Form_Activate runs before the base class handles the activation, so the layout and the
    // pane's visibility are set on each activation.
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    const bool handled = QWidget::event(e);
    // The frame is known once the window is shown.
    if (e->type() == QEvent::Show)
        fitOnScreen();
    return handled;
}

void frmMdi::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Form_Resize();
}

void frmMdi::mouseMoveEvent(QMouseEvent* e)
{
    Form_MouseMove();
    QWidget::mouseMoveEvent(e);
}

void frmMdi::closeEvent(QCloseEvent* e)
{
    if (!Form_QueryUnload()) {
        e->ignore();
        return;
    }
    e->accept();
    // The program ends only after the close is accepted; an ignored close leaves everything
    // running.
    if (programEnd())
        programEnd()();
}

bool frmMdi::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == Picture2 && e->type() == QEvent::Resize) {
        Picture2_Resize();
        // Returning false lets Picture2 still handle its own resize.
        return false;
    }
    if (e->type() == QEvent::MouseMove) {
        if (watched == Picture2 || watched == Image12) {
            // The pane is background too: in the horizontal row it lies
            // between the icons.
            Form_MouseMove();
            // Moves over the pane and its picture are consumed after the icons are restored.
            return true;
        }
        for (int n = 0; n < 10; ++n) {
            if (watched == Image[n]) {
                hoverIcon(n);
                return true;
            }
            if (watched == Label1[n]) {
                // A caption shows its own text as tooltip and puts every icon back to its normal
                // picture.
                Label1[n]->setToolTip(Label1[n]->text());
                restoreIcons();
                return true;
            }
        }
    }
    // Leave is not consumed; it falls through to the base filter.
    if (e->type() == QEvent::Leave) {
        // The mouse has left the icon, for whatever lies beside it or out of
        // the window: its normal picture comes back.
        for (int n = 0; n < 10; ++n)
            if (watched == Image[n])
                Image[n]->setPixmap(Normal[n]->pixmap());
    }
    if (e->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(e);
        for (int n = 0; n < 10; ++n) {
            if (watched == Image[n]) {
                // A click needs the left button released inside an enabled icon, so pressing and
                // dragging off the icon opens nothing; any release on an icon is consumed.
                if (me->button() == Qt::LeftButton && Image[n]->isEnabled() &&
                    Image[n]->rect().contains(me->position().toPoint()))
                    iconClicked(n);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, e);
}
