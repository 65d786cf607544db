// Design mode of the cheque window: the toggle, the placeholders, the rulers,
// selecting, moving and sizing the fields with the mouse and the arrow keys,
// font sizes, and storing the layout.
//
// A drag works in screen pixels: the field stays put while an outline on an
// overlay follows the pointer, and the field is moved once, at the release.
// A drag holds the mouse for the window from the press to the release: the
// press may hide the widget it landed on (a handle), and a hidden widget
// loses the grab Qt gives the pressed widget. The filter below forwards what
// the window and its boxes receive to the window's handlers; the pointer is
// kept inside the window by clamping what is read, not by confining the
// cursor.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <cmath>

#include "kit/CaptionFit.h"
#include "kit/Forms.h"
#include "kit/OpenerTable.h"
#include "kit/WindowSetup.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/Lookups.h"
#include "runtime/Twips.h"
#include "kit/LangText.h"
#include "ui/Dialogs.h"
#include "workspace/ChequeLayout.h"
#include "workspace/DesignRules.h"
#include "workspace/frmMain.h"
#include "workspace/frmRulers.h"
#include "workspace/frmSize.h"

namespace {

// Twips per screen pixel; every pixel-to-twips conversion in this file multiplies by it.
constexpr double kTpp = Twips::kPerPixel;
// A handle is a square five pixels wide, held in twips because handles are placed with place().
constexpr double kHandleTwips = 5 * kTpp;
constexpr int kGripThickness = 4;  // pixels of the sizing frame
// Pixels on each side of the square corner grips; the edge grips run between two corners.
constexpr int kGripCorner = 9;

// Converts a point in face pixels to face twips by scaling both axes.
QPointF twipsAt(const QPointF& pixels) { return pixels * kTpp; }

// The outline of a drag, drawn inverted over the face.
class DragOverlay : public QWidget {
public:
    // The overlay lets mouse events through to the face beneath it, so a drag's moves and release
    // still reach the face and its filter.
    explicit DragOverlay(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }
    // The band is kept in global screen pixels, the same space the drag works in.
    void setBand(const QRect& screen)
    {
        m_band = screen;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The band's global corners are mapped into the overlay's own coordinates; normalized()
        // keeps the rectangle valid when a drag has put the right edge left of the left edge or
        // the bottom above the top.
        const QRect r = QRect(mapFromGlobal(m_band.topLeft()), mapFromGlobal(m_band.bottomRight())).normalized();
        // Inverting the destination keeps the outline visible over any colour of the face or its
        // fields.
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.setPen(QPen(Qt::black, 3));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    }

private:
    QRect m_band;
};

// A piece of the window's sizing frame.
class FrameGrip : public QWidget {
public:
    // The index picks the cursor here and, through startFrameSize, the edges this piece moves.
    FrameGrip(int index, QWidget* parent) : QWidget(parent), index(index)
    {
        setCursor(DesignRules::handleCursor(index));
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
        setPalette(p);
        hide();
    }
    const int index;
};

// A plain-text box receives its mouse events on its viewport, so the viewport is what must be
// watched and given a cursor.
QWidget* mouseTarget(QWidget* box)
{
    if (auto* e = qobject_cast<QPlainTextEdit*>(box))
        return e->viewport();
    return box;
}

// A text box's pointer is the text pointer; others have the default.
void defaultPointer(QWidget* box)
{
    if (qobject_cast<QLineEdit*>(box) || qobject_cast<QPlainTextEdit*>(box))
        mouseTarget(box)->setCursor(Qt::IBeamCursor);
    else
        box->unsetCursor();
}

// The header strip, when it is open.
void hideHeaderStrip()
{
    // Every top-level window named frmFoil is hidden.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmFoil"))
            w->hide();
}

}  // namespace

// Routes the events of the face, its design boxes, the handles and the
// frame to the window's design handlers.
class DesignEvents : public QObject {
public:
    // Parented to the face, so it is destroyed with it.
    explicit DesignEvents(frmMain* face) : QObject(face), f(face) {}
    ~DesignEvents() override
    {
        // The face goes: so do its rulers and the design-mode flag.
        Forms::unload<frmR1>();
        gDesignMode = false;
    }

    // The box and its mouse target both map to the box, so a press on a text box's viewport is
    // handled as a press on the box itself.
    void watchBox(QWidget* box, bool noMenu)
    {
        for (QWidget* w : {box, mouseTarget(box)}) {
            boxes.insert(w, box);
            w->installEventFilter(this);
        }
        if (noMenu)
            menuless << box;
    }
    void watch(QWidget* w) { w->installEventFilter(this); }
    // A control of the face that design mode disables: Qt gives a disabled
    // button its own presses, where the face should have them.
    void watchDisabled(QWidget* w)
    {
        // Skips a control already in the list, so toggling design mode again does not install the
        // filter a second time.
        if (!disabled.contains(w)) {
            disabled << w;
            w->installEventFilter(this);
        }
    }

    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool faceEvent(QEvent* e);
    bool boxEvent(QWidget* box, QEvent* e);
    bool dragEvent(QEvent* e);

    frmMain* f;
    // Maps each watched widget, box or viewport, to the box it stands for.
    QHash<QObject*, QWidget*> boxes;
    QList<QWidget*> menuless;
    QList<QObject*> disabled;
};

// Checks run in this order: the face, the design boxes, the frame grips, the disabled controls,
// then the handles; the first match decides the event.
bool DesignEvents::eventFilter(QObject* o, QEvent* e)
{
    if (o == f)
        return faceEvent(e);
    if (QWidget* box = boxes.value(o))
        return boxEvent(box, e);
    // A press with another button is still consumed but starts no frame drag.
    if (auto* grip = dynamic_cast<FrameGrip*>(o)) {
        auto* me = static_cast<QMouseEvent*>(e);
        switch (e->type()) {
        case QEvent::MouseButtonPress:
            if (me->button() == Qt::LeftButton)
                f->startFrameSize(grip->index, me->globalPosition().toPoint());
            return true;
        case QEvent::MouseMove:
            f->followFrame(me->globalPosition().toPoint());
            return true;
        case QEvent::MouseButtonRelease:
            // A grip index of -1 makes followFrame ignore further moves.
            f->m_frameGrip = -1;
            return true;
        default:
            return false;
        }
    }
    // A disabled control's press is rewritten in face coordinates: the event's own position is
    // relative to the control, so it is mapped from the global position.
    if (disabled.contains(o) && !static_cast<QWidget*>(o)->isEnabled()) {
        if (e->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(e);
            f->Form_MouseDown(me->button(), twipsAt(f->mapFromGlobal(me->globalPosition())),
                              me->globalPosition().toPoint());
            return true;
        }
        return dragEvent(e);
    }
    // indexOf gives -1 for anything that is not a handle, so only the eight handles reach this
    // branch.
    if (const int index = f->picHandle.indexOf(qobject_cast<QWidget*>(o)); index >= 0) {
        if (e->type() == QEvent::MouseButtonPress) {
            f->picHandle_MouseDown(index, static_cast<QMouseEvent*>(e)->button());
            return true;
        }
        return dragEvent(e);
    }
    return false;
}

bool DesignEvents::faceEvent(QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(e);
        // Presses reach the face where no control takes them: on its empty
        // area and on its disabled controls.
        const QPoint at = me->position().toPoint();
        // childAt can return a grandchild; climbing to the face's direct child tests the control
        // that was actually placed on the face.
        QWidget* c = f->childAt(at);
        while (c && c->parentWidget() != f)
            c = c->parentWidget();
        // A press that reached the face from an enabled child is left to ordinary handling.
        if (c && c->isEnabled())
            return false;
        f->Form_MouseDown(me->button(), twipsAt(me->position()), me->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        return dragEvent(e);
    // Returning false lets the face still handle its own resize after the frame is rearranged.
    case QEvent::Resize:
        f->designResized();
        return false;
    default:
        return false;
    }
}

bool DesignEvents::dragEvent(QEvent* e)
{
    auto* me = static_cast<QMouseEvent*>(e);
    if (e->type() == QEvent::MouseMove) {
        const QPoint pointer = me->globalPosition().toPoint();
        // With no drag, moves are handled only while the design caption is shown, so the rulers
        // can follow the pointer; otherwise they pass on untouched.
        if (f->mDragState == 0 && !f->designCaption())
            return false;
        f->Form_MouseMove(twipsAt(f->mapFromGlobal(me->globalPosition())), pointer);
        // A move is consumed only during a drag.
        return f->mDragState != 0;
    }
    if (e->type() == QEvent::MouseButtonRelease) {
        if (f->mDragState == 0)
            return false;
        f->Form_MouseUp(me->button());
        return true;
    }
    return false;
}

// Outside design mode every event passes through to the box, so entry works as usual.
bool DesignEvents::boxEvent(QWidget* box, QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(e);
        // Called in every mode, because outside design it restores the box's pointer.
        f->box_MouseDown(box, me->button(), me->globalPosition().toPoint());
        if (!f->mDesign)
            return false;
        // The press is consumed so the box places no caret, so focus is given here to let the
        // arrow keys reach box_KeyDown.
        if (me->button() == Qt::LeftButton)
            box->setFocus(Qt::MouseFocusReason);
        // Left and right presses are consumed; a right press that passed would also open the box's
        // own context menu.
        return me->button() == Qt::LeftButton || me->button() == Qt::RightButton;
    }
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        // Moves and releases over a box count only while a drag is running.
        return f->mDragState != 0 && dragEvent(e);
    case QEvent::KeyPress:
        // The box still moves its caret.
        f->box_KeyDown(box, static_cast<QKeyEvent*>(e)->key());
        return false;
    case QEvent::ContextMenu:
        // Returning true swallows the box's context menu only while menus are suppressed and the
        // box is on the list.
        return f->menuSuppressed() && menuless.contains(box);
    default:
        return false;
    }
}

// ===================================================================
// Building
// ===================================================================

void frmMain::buildDesign()
{
    // Each placeholder is a hidden line edit laid over the control it stands for during design.
    auto placeholder = [this](const char* name, const QRectF& box) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QString::fromLatin1(name));
        place(t, box);
        t->hide();
        return t;
    };
    Text4 = placeholder("Text4", twipsOf(dt));
    Text5 = placeholder("Text5", twipsOf(Combo1));
    // The stamp placeholder takes only Image3's top-left; its size is fixed at 1935 by 375 twips.
    aptxt = placeholder("aptxt", {twipsOf(Image3).left(), twipsOf(Image3).top(), 1935, 375});
    aptxt->setText(QStringLiteral("AP Image"));

    // The labels are never shown; their texts are read later for messages, and lblNoAccount's %1
    // is filled with the account name.
    auto message = [this](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        l->setObjectName(QString::fromLatin1(name));
        l->hide();
        return l;
    };
    lblInDesign = message("lblInDesign",
                          "The cheque design is open. Save it with \"Save Cheque Design\" before selecting a bank.");
    lblNoLayout = message("lblNoLayout",
                          "This bank has no saved cheque design yet. Save the design first, then set the font sizes.");
    lblNotSaved = message("lblNotSaved", "The cheque design could not be saved.");
    lblNoAccount = message("lblNoAccount", "The bank account %1 is not in the database.");

    // One overlay and eight grips serve the whole window; grips are numbered clockwise from the
    // top-left corner.
    m_band = new DragOverlay(this);
    for (int i = 0; i < 8; ++i)
        m_frameGrips << new FrameGrip(i, this);

    auto* events = new DesignEvents(this);
    m_designEvents = events;
    events->watch(this);
    for (QWidget* g : m_frameGrips)
        events->watch(g);
    // txtLogo is in the design family but not on this list, so its context menu is never
    // swallowed.
    const QList<QWidget*> menuless{aptxt, Text1, Text2, Text3, Text4, Text5, Text6};
    for (QWidget* box : designFamily())
        events->watchBox(box, menuless.contains(box));
    // dt is watched as a box too, although it is not in the design family.
    events->watchBox(dt, false);

    connect(newbank, &QAction::triggered, this, &frmMain::newbank_Click);
}

// The fields a design can move and store: the placeholders, the entry boxes and the logo box.
QList<QWidget*> frmMain::designFamily() const
{
    return {aptxt, Text1, Text2, Text3, Text4, Text5, Text6, txtLogo};
}

// Builds the eight handles once; a second call returns at once. It needs buildDesign to have run,
// because it uses the event router.
void frmMain::makeHandles()
{
    if (!picHandle.isEmpty())
        return;
    auto* events = static_cast<DesignEvents*>(m_designEvents);
    for (int i = 0; i < 8; ++i) {
        auto* h = new QFrame(this);
        h->setObjectName(QStringLiteral("picHandle(%1)").arg(i));
        h->setFrameShape(QFrame::NoFrame);
        h->setAutoFillBackground(true);
        QPalette p = h->palette();
        p.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
        h->setPalette(p);
        // Handles start at the face's origin with their final size; showHandles moves them before
        // they are shown.
        place(h, {0, 0, kHandleTwips, kHandleTwips});
        h->raise();
        h->setCursor(DesignRules::handleCursor(i));
        h->hide();
        events->watch(h);
        picHandle << h;
    }
    // A fresh set of handles has no control selected.
    mSelCtl = nullptr;
}

// ===================================================================
// The toggle
// ===================================================================

bool frmMain::designCaption() const { return newbank->text() == cap1->text(); }

// The toggle's caption tells the current state: cap opens the design, anything else closes it.
void frmMain::newbank_Click()
{
    if (newbank->text() == cap->text())
        enterDesign();
    else
        leaveDesign();
    // Runs even when entering or leaving was refused, so the frame always matches mDesign.
    applyDesignStyle();
}

void frmMain::enterDesign()
{
    // The design would put another account on the face.
    if (refusedWhileHolding(lblHoldingDesign))
        return;
    // The picker leaves gPickedAcc at "0" when nothing is chosen, which ends the toggle below with
    // the face unchanged.
    gPickedAcc = QStringLiteral("0");
    Openers::open(QStringLiteral("frmAccList.pick"));
    const int key = gPickedAcc.toInt();
    if (key == 0)
        return;
    MBankauto = key;
    // An account with a stored layout loads it; a new one starts from the start number 000000.
    if (ChequeLayout::read(Db::main(), key).hasLayout())
        getBankDet(key);
    else
        txtCno->setText(QStringLiteral("000000"));
    hideHeaderStrip();
    frmR1::showFor(this);

    txtCno->show();
    makereadOnly();
    setDesignButtons(false);
    QString why;
    // Label6 receives the account's name here, and saveDesign later finds the account again by
    // that name.
    const QString accBank = GVariables::getAccBank(key, &why);
    if (!why.isEmpty())
        LangText::showAccountFailure(this, why);
    else
        showAccountName(accBank);

    // The real date, payee and stamp controls are hidden and their placeholders take their exact
    // places.
    dt->hide();
    Combo1->hide();
    Text5->show();
    Text4->show();
    Image3->hide();
    aptxt->show();
    place(Text5, twipsOf(Combo1));
    place(Text4, twipsOf(dt));
    QRectF stamp = twipsOf(aptxt);
    stamp.moveTopLeft(twipsOf(Image3).topLeft());
    place(aptxt, stamp);

    Text1->setText(QStringLiteral("Amount in Digit"));
    Text2->setText(QStringLiteral("Line1"));
    Text6->setPlainText(QStringLiteral("Line2"));
    Text4->setText(QStringLiteral("Date"));
    Text3->setPlainText(QStringLiteral("Ref"));
    Text5->setText(QStringLiteral("Pay Against"));
    // Sample captions are fitted into their boxes so each field shows its extent; Text3 and Text6
    // are plain-text boxes and are not fitted.
    for (QLineEdit* t : {Text1, Text2, Text4, Text5})
        CaptionFit::fitBoxText(t);
    txtLogo->show();

    // The flags and the caption are set last, so a refusal earlier leaves the face outside design
    // mode.
    mDesign = true;
    gDesignMode = true;
    lineSep->hide();
    newbank->setText(cap1->text());
}

void frmMain::leaveDesign()
{
    // A start number that fails the check keeps the design open with nothing stored.
    if (!DesignRules::validStartNumber(txtCno->text())) {
        MsgBox(QStringLiteral("Enter the starting cheque no\nThe number should be 6 digits"), QMessageBox::Ok,
               QMessageBox::NoIcon, QString(), this);
        return;
    }
    // Stored first: when the database refuses, the design stays open and
    // nothing placed is lost.
    QString error;
    if (!saveDesign(&error)) {
        MsgBox(lblNotSaved->text() + QLatin1Char('\n') + error, QMessageBox::Ok, QMessageBox::Warning, QString(),
               this);
        return;
    }
    // Reached only after a successful save.
    closeDesign(true);
}

void frmMain::closeDesign(bool saved)
{
    // Closing the rulers also leaves the guide for the mouse moves.
    Forms::unload<frmR1>();
    setDesignButtons(true);
    makeEdit();
    mDesign = false;
    gDesignMode = false;

    // dt takes its placeholder's whole box; the payee takes its placeholder's position and width
    // but keeps its own height, and the stamp keeps its own size at the placeholder's top-left.
    place(dt, twipsOf(Text4));
    QRectF pay = twipsOf(Combo1);
    pay.moveTopLeft(twipsOf(Text5).topLeft());
    QRectF stamp = twipsOf(Image3);
    stamp.moveTopLeft(twipsOf(aptxt).topLeft());
    place(Image3, stamp);
    Image3->show();
    pay.setWidth(twipsOf(Text5).width());
    place(Combo1, pay);

    Text5->hide();
    aptxt->hide();
    Text4->hide();
    Combo1->show();
    txtLogo->hide();
    dt->show();
    // Captions used as samples are removed and the fonts that fitting changed are restored, so
    // entry starts with empty boxes.
    for (QLineEdit* t : {Text1, Text2, Text4, Text5}) {
        CaptionFit::restoreFont(t);
        t->clear();
    }
    Text6->clear();
    Text3->clear();

    // Printing and the logo follow the stored design at once.
    mWidth = qRound(faceTwips().width());
    mHight = qRound(faceTwips().height());
    place(Logo, twipsOf(txtLogo));

    setpos();
    clearSelection();
    newbank->setText(cap->text());
    showFoil();
    // A close without a saved design stops here, before the account's settings and number are
    // applied.
    if (!saved)
        return;
    // The account designed is the face's now, with all its print settings,
    // and the box offers the number its next cheque takes, not the design's
    // start, whatever a batch window holds: its rows carry their own numbers.
    applyAccountSettings();
    offerNextNo();
}

// The sizing frame while designing, the plain face otherwise.
void frmMain::applyDesignStyle()
{
    // Tracking lets moves without a button reach the rulers while designing.
    setMouseTracking(mDesign);
    const int w = width(), h = height(), t = kGripThickness, c = kGripCorner;
    // Places in pixels for grips 0 to 7. For a 600 by 400 window the top grip is at (9, 0), 582 by
    // 4, and the right grip is at (596, 9), 4 by 382.
    const QRect places[8] = {{0, 0, c, c},         {c, 0, w - 2 * c, t},     {w - c, 0, c, c},
                             {w - t, c, t, h - 2 * c}, {w - c, h - c, c, c}, {c, h - t, w - 2 * c, t},
                             {0, h - c, c, c},     {0, c, t, h - 2 * c}};
    for (int i = 0; i < m_frameGrips.size(); ++i) {
        // Geometry is recomputed on every call, so designResized keeps the grips on the window's
        // edges.
        m_frameGrips.at(i)->setGeometry(places[i]);
        m_frameGrips.at(i)->setVisible(mDesign);
        // Raised so that no field hides a grip.
        m_frameGrips.at(i)->raise();
    }
}

void frmMain::setDesignButtons(bool enabled)
{
    // The bottom bar's "&Words", "&Add Party", "&Print" and "&Save".
    for (const char* name : {"Command1", "Command3", "Command2", "Command5"})
        if (auto* b = qobject_cast<QWidget*>(WindowSetup::findControl(this, QString::fromLatin1(name)))) {
            b->setEnabled(enabled);
            // Each button is watched from its first disable, so while design mode disables it its
            // presses reach the face.
            static_cast<DesignEvents*>(m_designEvents)->watchDisabled(b);
        }
}

void frmMain::showAccountName(const QString& name)
{
    Label6->setText(name);
    // The label is sized to its text first, then placed at 840 by 120 twips with that size
    // converted to twips.
    Label6->adjustSize();
    place(Label6, {840, 120, Twips::fromPixels(Label6->width()), Twips::fromPixels(Label6->height())});
}

// ===================================================================
// Sizing the window by its frame
// ===================================================================

void frmMain::startFrameSize(int grip, const QPoint& pointer)
{
    // The geometry and pointer at the press are kept, so every move resizes from the start and not
    // from the last move.
    m_frameGrip = grip;
    m_frameStart = geometry();
    m_framePress = pointer;
}

void frmMain::followFrame(const QPoint& pointer)
{
    if (m_frameGrip < 0 || !mDesign)
        return;
    // The smallest face, converted to pixels.
    const QSize minimum(Twips::toPixels(DesignRules::kMinFaceWidth), Twips::toPixels(DesignRules::kMinFaceHeight));
    setGeometry(DesignRules::resizeFrame(m_frameStart, DesignRules::handleEdges(m_frameGrip),
                                         pointer - m_framePress, minimum));
}

void frmMain::designResized()
{
    if (!mDesign)
        return;
    // The face's stored size in pixels is compared with the window; only a mismatch writes the new
    // size to the face.
    const QSize shown(Twips::toPixels(faceTwips().width()), Twips::toPixels(faceTwips().height()));
    if (shown != size()) {
        // The cheque takes the window's new size.
        setFaceSize(Twips::fromPixels(width()), Twips::fromPixels(height()));
        Form_Resize();
    }
    applyDesignStyle();
}

// ===================================================================
// Storing the layout
// ===================================================================

namespace {

// Collects every field's rectangle in twips as the layout stores it.
DesignRules::Surface surfaceOf(const frmMain& f)
{
    // While designing the placeholders stand for the date, the payee and the
    // stamp; the payee keeps the combo's own height.
    const bool designing = !f.Text4->isHidden();
    DesignRules::Surface s;
    s.cheque = f.faceTwips();
    s.ref = f.twipsOf(f.Text3);
    s.date = f.twipsOf(designing ? static_cast<QWidget*>(f.Text4) : f.dt);
    const QRectF payee = f.twipsOf(designing ? static_cast<QWidget*>(f.Text5) : f.Combo1);
    s.pay = QRectF(payee.left(), payee.top(), payee.width(), f.twipsOf(f.Combo1).height());
    s.words = f.twipsOf(f.Text2);
    s.amount = f.twipsOf(f.Text1);
    s.words2 = f.twipsOf(f.Text6);
    // Only the stamp's position is stored.
    s.stamp = f.twipsOf(designing ? static_cast<QWidget*>(f.aptxt) : f.Image3).topLeft();
    s.logo = f.twipsOf(f.txtLogo);
    // A start number that is not a number is read as 0.
    s.cno = f.txtCno->text().toInt();
    return s;
}

}  // namespace

bool frmMain::saveDesign(QString* error)
{
    // A design belongs to an account: one the database no longer holds (or
    // cannot say it holds) gets nothing stored under no account.
    QString why;
    // Key 0 means the name was not found, or the lookup failed and why holds the reason.
    const int key = GVariables::getAccKey(Label6->text(), &why);
    if (key == 0) {
        if (error)
            *error = why.isEmpty() ? lblNoAccount->text().arg(Label6->text()) : why;
        return false;
    }
    MBankauto = key;
    // An account that already has a layout row is updated; otherwise a new row is added.
    if (ChequeLayout::read(Db::main(), MBankauto).hasLayout())
        return updateDesign(error);
    return addDesign(error);
}

bool frmMain::updateDesign(QString* error)
{
    // The key is looked up again by name, with no error reported from this lookup.
    const int key = GVariables::getAccKey(Label6->text());
    if (!ChequeLayout::writeLayout(Db::main(), key, DesignRules::layoutColumns(surfaceOf(*this), false), nullptr,
                                   error))
        return false;
    admenu();
    return true;
}

bool frmMain::addDesign(QString* error)
{
    // The layout row and its settings row go in together or not at all.
    Db::Transaction t(Db::main());
    // Any early return below leaves before t.commit, so the commit is reached only when both
    // writes succeeded.
    if (!ChequeLayout::writeLayout(Db::main(), MBankauto, DesignRules::layoutColumns(surfaceOf(*this), true),
                                   nullptr, error))
        return false;
    QString copyError;
    // A failed copy with an empty message is not treated as a failure.
    if (!copyrow(GVariables::getAccKey(Label6->text()), &copyError) && !copyError.isEmpty()) {
        if (error)
            *error = copyError;
        return false;
    }
    if (!t.commit(error))
        return false;
    admenu();
    return true;
}

// Writes one font size into the account's layout row; a size that is not a number is written as 0.
void frmMain::upDate(const QString& column, const QString& size)
{
    const QVariant key = ChequeLayout::layoutKey(Db::main(), MBankauto);
    // An invalid key means the account has no layout row yet, so there is nothing to update.
    if (!key.isValid()) {
        MsgBox(lblNoLayout->text(), QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
        return;
    }
    QString error;
    if (!Db::update(Db::main(), QStringLiteral("tblBankDetails"), key, {{column, size.toInt()}}, &error))
        MsgBox(error, QMessageBox::Ok, QMessageBox::NoIcon, QString(), this);
}

// ===================================================================
// Selection, handles and the outline
// ===================================================================

CRect::Screen frmMain::screenOf(const QWidget* control) const
{
    // Pixels map to twips from the origin of the control's parent on screen, one kTpp per pixel on
    // each axis; with no control or no parent the face is used.
    const QWidget* parent = control && control->parentWidget() ? control->parentWidget() : this;
    return {parent->mapToGlobal(QPoint(0, 0)), kTpp, kTpp};
}

CRect::CtrlBox frmMain::boxOf(const QWidget* control) const
{
    const QRectF r = twipsOf(control);
    return {r.left(), r.top(), r.width(), r.height()};
}

// Gives an empty rectangle when no drag is running.
QRect frmMain::rubberBand() const { return mDragState != 0 ? mDragRect.toQRect() : QRect(); }

void frmMain::drawRubberBand()
{
    auto* band = static_cast<DragOverlay*>(m_band);
    // The overlay covers the whole face and is raised on each call, so no field hides the outline.
    band->setGeometry(rect());
    band->setBand(mDragRect.toQRect());
    band->raise();
    band->show();
}

// Handles are placed from mDragRect, so it must hold twips: Form_MouseUp converts it before
// calling here. Hiding applies to every handle whether or not a control is selected.
void frmMain::showHandles(bool visible)
{
    if (visible && mSelCtl) {
        const QRectF field(mDragRect.Left, mDragRect.Top, mDragRect.Width(), mDragRect.Height());
        const QList<QPointF> places =
            DesignRules::handlePlaces(field, QSizeF(kHandleTwips, kHandleTwips), kTpp, kTpp);
        for (int i = 0; i < picHandle.size(); ++i)
            place(picHandle.at(i), QRectF(places.at(i), QSizeF(kHandleTwips, kHandleTwips)));
    }
    for (QWidget* h : picHandle) {
        h->setVisible(visible);
        if (visible)
            h->raise();
    }
}

// Also ends any drag and releases the mouse grab.
void frmMain::clearSelection()
{
    mSelCtl = nullptr;
    showHandles(false);
    mDragState = 0;
    freeMouse();
}

void frmMain::captureMouse()
{
    // The grab is taken only when the face is shown.
    if (isVisible())
        grabMouse();
}

void frmMain::freeMouse()
{
    // Releases only a grab that the face holds, so another widget's grab is left alone.
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
}

void frmMain::beginMove(QWidget* control, const QPoint& pointer)
{
    showHandles(false);
    mSelCtl = control;
    // The pointer becomes its offset from the outline's top-left in screen pixels, so the field
    // keeps its grip point as it moves.
    mDragPoint = pointer;
    mDragRect.SetRectToCtrl(boxOf(control));
    mDragRect.TwipsToScreen(screenOf(control));
    mDragPoint -= QPoint(mDragRect.Left, mDragRect.Top);
    // An immediate repaint clears the hidden handles before the outline is drawn.
    repaint();
    drawRubberBand();
    // State 1 is a move; state 2, set by picHandle_MouseDown, is a size.
    mDragState = 1;
    captureMouse();
}

void frmMain::picHandle_MouseDown(int index, Qt::MouseButton button)
{
    // A press counts only with the left button, a selected control and a visible handle at that
    // index.
    if (button != Qt::LeftButton || !mSelCtl || picHandle.value(index) == nullptr ||
        picHandle.at(index)->isHidden())
        return;
    mDragRect.SetRectToCtrl(boxOf(mSelCtl));
    mDragRect.TwipsToScreen(screenOf(mSelCtl));
    // The outline at the press is kept for finishSize at the release.
    m_sizeStart = mDragRect;
    mDragHandle = index;
    showHandles(false);
    repaint();
    mDragState = 2;
    drawRubberBand();
    captureMouse();
}

void frmMain::Form_MouseMove(const QPointF& twips, const QPoint& pointer)
{
    // The rulers follow the pointer in twips even when no drag is running.
    if (designCaption()) {
        if (frmR1* r1 = Forms::existing<frmR1>())
            r1->HRuler->ShowPointer(float(twips.x()));
        if (frmR2* r2 = Forms::existing<frmR2>())
            r2->Vruler->ShowPointer(float(twips.y()));
    }
    if (mDragState == 0)
        return;
    // The pointer is clamped to the window's frame, so the outline cannot leave the window even
    // though the cursor can.
    const QPoint p = DesignRules::clampPointer(pointer, frameGeometry());
    if (mDragState == 1)
        mDragRect = DesignRules::moveOutline(mDragRect, mDragPoint, p);
    else
        mDragRect = DesignRules::sizeOutline(mDragRect, mDragHandle, p);
    drawRubberBand();
}

void frmMain::Form_MouseUp(Qt::MouseButton button)
{
    // A release of another button leaves a running drag going.
    if (button != Qt::LeftButton || mDragState == 0)
        return;
    m_band->hide();
    if (mSelCtl) {
        if (mDragState == 2) {
            // The minimum field size in pixels is rounded up, so it never falls below the minimum
            // in twips.
            const int minimum = int(std::ceil(DesignRules::kMinFieldTwips / kTpp));
            mDragRect = DesignRules::finishSize(mDragRect, m_sizeStart, mDragHandle, minimum);
        }
        // The outline goes back to twips relative to the control's parent, and the field is placed
        // once, here.
        mDragRect.ScreenToTwips(screenOf(mSelCtl));
        place(mSelCtl, QRectF(mDragRect.SetCtrlToRect()));
        showHandles(true);
    }
    // Without a selected control the release only hides the outline and ends the drag.
    mDragState = 0;
    freeMouse();
}

// ===================================================================
// Presses and keys
// ===================================================================

QList<QWidget*> frmMain::hitCandidates() const
{
    // The face's own controls, the one in front first; labels, pictures,
    // shapes, menus and the editor's own helpers are never picked.
    QList<QWidget*> out;
    const QObjectList& kids = children();
    // Qt keeps a raised widget at the end of its parent's children, so walking backwards tests the
    // frontmost controls first.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* w = qobject_cast<QWidget*>(*it);
        // Windows, hidden widgets, the overlay and the separator line are never candidates.
        if (!w || w->isWindow() || w->isHidden() || w == m_band || w == lineSep)
            continue;
        if (qobject_cast<QLabel*>(w) || qobject_cast<QMenu*>(w) || m_frameGrips.contains(w))
            continue;
        const QString n = w->objectName();
        if (n.startsWith(QLatin1String("Image")) || n.startsWith(QLatin1String("Shape")) ||
            n.startsWith(QLatin1String("Line")))
            continue;
        out << w;
    }
    return out;
}

void frmMain::Form_MouseDown(Qt::MouseButton button, const QPointF& twips, const QPoint& pointer)
{
    // Every press shows the sssss menu's action again.
    sssss->menuAction()->setVisible(true);
    if (button == Qt::LeftButton && mDesign) {
        const QList<QWidget*> candidates = hitCandidates();
        QList<QRectF> boxes;
        for (QWidget* w : candidates)
            boxes << twipsOf(w);
        // A result below zero means no candidate's box holds the point.
        const int hit = DesignRules::hitTest(boxes, twips);
        if (hit >= 0) {
            beginMove(candidates.at(hit), pointer);
            return;
        }
        // A press on empty face clears the selection.
        mSelCtl = nullptr;
        showHandles(false);
    }
    if (button == Qt::RightButton) {
        auto action = [this](const char* name) {
            return qobject_cast<QAction*>(WindowSetup::findControl(this, QString::fromLatin1(name)));
        };
        if (QAction* ext = action("ext"))
            ext->setEnabled(true);
        // exec blocks until the menu closes, so the states below apply to the next time it opens.
        bank->exec(pointer);
        const bool designing = designCaption();
        // While the design caption is shown, the sssss menu and the settings item are disabled.
        sssss->menuAction()->setEnabled(!designing);
        if (!designing)
            sssss->menuAction()->setVisible(true);
        if (QAction* settings = action("mnuSettings"))
            settings->setEnabled(!designing);
    }
}

void frmMain::box_MouseDown(QWidget* box, Qt::MouseButton button, const QPoint& pointer)
{
    if (button == Qt::LeftButton && mDesign) {
        // The arrow pointer replaces the text pointer for the drag; defaultPointer puts it back on
        // any other press.
        mouseTarget(box)->setCursor(Qt::ArrowCursor);
        beginMove(box, pointer);
        return;
    }
    defaultPointer(box);
    if (button != Qt::RightButton || !mDesign)
        return;
    // A box without a font column takes no font size, so its right press does nothing more.
    const QString column = DesignRules::fontColumn(box->objectName());
    if (column.isEmpty())
        return;
    // An empty choice means nothing was picked.
    const QString size = frmSize::pick(this);
    if (!size.isEmpty())
        upDate(column, size);
}

void frmMain::box_KeyDown(QWidget* box, int key)
{
    if (!mDesign)
        return;
    // Each arrow key moves the box by 20 twips; any other key leaves it where it is.
    QPointF by;
    switch (key) {
    case Qt::Key_Left: by = {-20, 0}; break;
    case Qt::Key_Up: by = {0, -20}; break;
    case Qt::Key_Right: by = {20, 0}; break;
    case Qt::Key_Down: by = {0, 20}; break;
    default: return;
    }
    place(box, twipsOf(box).translated(by));
}

// Read-only mode sets the same flag that makeEdit clears; enterDesign sets it and closeDesign
// clears it.
void frmMain::makereadOnly() { m_noMenu = true; }

void frmMain::makeEdit() { m_noMenu = false; }
