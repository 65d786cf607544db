#include "WindowGeometry.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QWidget>

namespace WindowGeometry {
namespace {

struct Room {
    int need = 0;
    int have = 0;
};

// The width a caption needs and the width its control gives it; need 0 when
// the control carries no caption to check.
Room roomOf(QWidget* w)
{
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->text().isEmpty() || label->textFormat() == Qt::RichText || label->wordWrap() ||
            !label->pixmap().isNull())
            return {};
        const QFontMetrics fm(label->font());
        const int indent = label->indent() < 0 ? 0 : label->indent();
        return {fm.horizontalAdvance(shown(label->text())), label->contentsRect().width() - 2 * label->margin() - indent};
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        if (button->text().isEmpty())
            return {};
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        QStyle::SubElement contents = QStyle::SE_PushButtonContents;
        int padding = 0;
        if (qobject_cast<QCheckBox*>(button))
            contents = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<QRadioButton*>(button))
            contents = QStyle::SE_RadioButtonContents;
        else
            padding = 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, button) / 2;
        const QRect r = button->style()->subElementRect(contents, &opt, button);
        return {QFontMetrics(button->font()).horizontalAdvance(shown(button->text())), r.width() - padding};
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // A box's text is checked as it stands: design mode's placeholders,
        // the cheque number.
        if (edit->text().isEmpty())
            return {};
        const int frame = edit->hasFrame() ? 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
        const QMargins m = edit->textMargins();
        return {QFontMetrics(edit->font()).horizontalAdvance(edit->text()),
                edit->width() - frame - m.left() - m.right() - 4};  // the box's own 2-pixel margins
    }
    return {};
}

// A control of the window's own making, not a part Qt builds inside one.
bool isControl(const QWidget* w)
{
    const QString name = w->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

// A widget that holds laid-out controls: the window, a frame, a plain bar or
// panel, a tab page. A composite control (a grid, a combo box) holds parts.
bool isHolder(const QWidget* w, const QWidget* window)
{
    if (w == window)
        return true;
    if (!isControl(w) && !qobject_cast<const QStackedWidget*>(w->parentWidget()))
        return false;
    const QMetaObject* m = w->metaObject();
    if (qobject_cast<const QStackedWidget*>(w->parentWidget()) &&
        qobject_cast<const QTabWidget*>(w->parentWidget()->parentWidget()))
        return true;  // a tab page
    return m == &QWidget::staticMetaObject || m == &QGroupBox::staticMetaObject || m == &QFrame::staticMetaObject;
}

// A label without caption or picture is a drawn bar or line that other
// controls stand on; a control of no size shows nothing.
bool isBackdrop(const QWidget* w)
{
    if (w->width() <= 0 || w->height() <= 0)
        return true;
    const auto* label = qobject_cast<const QLabel*>(w);
    return label && label->text().isEmpty() && label->pixmap().isNull();
}

// Where a control shows itself in its holder: a caption only where its text
// stands (a label's box is often wider and taller than its text), any other
// control its whole box.
QRect inkOf(const QWidget* w)
{
    const auto* label = qobject_cast<const QLabel*>(w);
    if (!label || !label->pixmap().isNull() || label->wordWrap() || label->textFormat() == Qt::RichText)
        return w->geometry();
    const QFontMetrics fm(label->font());
    const QSize text(fm.horizontalAdvance(shown(label->text())), fm.height());
    const QRect inside = label->contentsRect().marginsRemoved(
        QMargins(label->margin(), label->margin(), label->margin(), label->margin()));
    const QRect ink = QStyle::alignedRect(label->layoutDirection(), label->alignment(), text.boundedTo(inside.size()),
                                          inside);
    return ink.translated(w->pos());
}

// A control drawn wholly on a panel beneath it (stacked above it, as a
// holder's controls are) is the panel's content, not covered by it.
bool standsOn(const QWidget* above, const QWidget* panel, const QWidget* window)
{
    return isHolder(panel, window) && panel->geometry().contains(above->geometry());
}

QString place(const QWidget* w)
{
    const QRect r = w->geometry();
    return QStringLiteral("%1 [%2,%3 %4x%5]").arg(w->objectName()).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace

QString shown(const QString& caption)
{
    QString s = caption;
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    s.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    s.remove(QLatin1Char('&'));
    s.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return s;
}

QStringList cutCaptions(QWidget* window)
{
    QStringList out;
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (w->window() != window || !w->isVisibleTo(window))
            continue;
        const Room room = roomOf(w);
        if (room.need > room.have) {
            QString text;
            if (auto* l = qobject_cast<QLabel*>(w))
                text = l->text();
            else if (auto* b = qobject_cast<QAbstractButton*>(w))
                text = b->text();
            else if (auto* e = qobject_cast<QLineEdit*>(w))
                text = e->text();
            out << QStringLiteral("%1.%2: \"%3\" needs %4, has %5")
                       .arg(window->objectName(), w->objectName(), text)
                       .arg(room.need)
                       .arg(room.have);
        }
    }
    return out;
}

QStringList overlaps(QWidget* window, const QStringList& backdrops)
{
    QStringList out;
    QList<QWidget*> holders{window};
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->window() == window && w->isVisibleTo(window) && isHolder(w, window))
            holders << w;
    for (QWidget* holder : holders) {
        QList<QWidget*> controls;
        for (QObject* o : holder->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || w->isWindow() || !w->isVisibleTo(window) || !isControl(w) || isBackdrop(w) ||
                backdrops.contains(w->objectName()) || w->testAttribute(Qt::WA_TransparentForMouseEvents))
                continue;
            // Wholly outside its holder a control is put out of sight on
            // purpose (a Cancel button that only takes Esc).
            if (!w->geometry().intersects(holder->rect()))
                continue;
            controls << w;
        }
        for (int i = 0; i < controls.size(); ++i) {
            const QRect a = inkOf(controls[i]);
            if (!holder->rect().contains(a))
                out << QStringLiteral("%1: %2 runs past the edge of %3")
                           .arg(window->objectName(), place(controls[i]), place(holder));
            for (int j = i + 1; j < controls.size(); ++j)
                if (a.intersects(inkOf(controls[j])) && !standsOn(controls[j], controls[i], window))
                    out << QStringLiteral("%1: %2 covers %3")
                               .arg(window->objectName(), place(controls[i]), place(controls[j]));
        }
    }
    return out;
}

}  // namespace WindowGeometry
