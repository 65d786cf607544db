#include "kit/CaptionFit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <functional>

namespace CaptionFit {
namespace {

const char* const kDesignedWidth = "captionFitWidth";
const char* const kDesignedSize = "captionFitPointSize";
const char* const kFittedWidth = "captionFittedWidth";
const char* const kFittedSize = "captionFittedPointSize";
constexpr int kClearance = 3;  // pixels between a caption and the next control

// Blanks at the end take no visible room; a single "&" marks the access key.
QString visibleText(QString text, bool mnemonic)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    if (mnemonic) {
        text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
        text.remove(QLatin1Char('&'));
        text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    }
    return text;
}

bool isCaptioned(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return !label->text().isEmpty() && label->textFormat() != Qt::RichText && !label->wordWrap() &&
               label->pixmap().isNull();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return !button->text().isEmpty();
    return false;
}

// The room to the control's right that no shown sibling takes, within its
// parent.
int freeRight(const QWidget* w)
{
    const QWidget* parent = w->parentWidget();
    if (!parent)
        return 0;
    const QRect g = w->geometry();
    int limit = parent->width();
    for (const QObject* o : parent->children()) {
        const auto* s = qobject_cast<const QWidget*>(o);
        if (!s || s == w || s->isWindow() || s->isHidden())
            continue;
        const QRect r = s->geometry();
        if (r.contains(g))
            continue;  // a frame or background behind the control
        if (r.bottom() >= g.top() && r.top() <= g.bottom() && r.right() > g.right())
            limit = std::min(limit, r.left() > g.right() ? r.left() : g.right() + 1);
    }
    return std::max(0, limit - 1 - g.right());
}

bool growsRight(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->alignment() & Qt::AlignLeft;
    return qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w);
}

// A fitting remembers what it changed (the designed value and the one it
// set); the next pass puts the designed value back, unless the window has
// set another value since, which is then the design.
template <class T, class Get, class Set>
void restoreDesigned(QWidget* w, const char* designed, const char* fitted, Get get, Set set)
{
    const QVariant was = w->property(designed), mine = w->property(fitted);
    if (was.isValid() && mine.isValid() && mine.value<T>() == get())
        set(was.value<T>());
    w->setProperty(designed, QVariant::fromValue(get()));
    w->setProperty(fitted, QVariant());
}

void restoreWidth(QWidget* w)
{
    restoreDesigned<int>(
        w, kDesignedWidth, kFittedWidth, [w] { return w->width(); }, [w](int v) { w->resize(v, w->height()); });
}

void restoreSize(QWidget* w)
{
    restoreDesigned<double>(
        w, kDesignedSize, kFittedSize, [w] { return w->font().pointSizeF(); },
        [w](double v) {
            QFont f = w->font();
            f.setPointSizeF(v);
            w->setFont(f);
        });
}

// What the fitting leaves, for the next pass to recognise.
void remember(QWidget* w)
{
    w->setProperty(kFittedWidth, w->width());
    w->setProperty(kFittedSize, w->font().pointSizeF());
}

void shrink(QWidget* w, const std::function<int()>& over)
{
    QFont f = w->font();
    while (over() > 0 && f.pointSizeF() - 0.25 >= kMinimumPointSize) {
        f.setPointSizeF(f.pointSizeF() - 0.25);
        w->setFont(f);
    }
}

int boxOverflow(const QLineEdit* box)
{
    const int frame = box->hasFrame() ? 2 * box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
    const QMargins m = box->textMargins();
    const int room = box->width() - frame - m.left() - m.right() - 4;  // the box's own margins
    return QFontMetrics(box->font()).horizontalAdvance(box->text()) - room;
}

void fitControl(QWidget* w)
{
    // Start again from the design.
    restoreWidth(w);
    restoreSize(w);
    if (!growsRight(w)) {
        shrink(w, [w] { return overflow(w); });
    } else {
        // A caption that ends at its control's edge must not run into the
        // control beside it.
        const auto over = [w] { return overflow(w) + std::max(0, kClearance - freeRight(w)); };
        if (over() > 0) {
            w->resize(w->width() + std::max(0, std::min(over(), freeRight(w) - kClearance)), w->height());
            shrink(w, over);
        }
    }
    remember(w);
}

}  // namespace

int overflow(const QWidget* w)
{
    if (!isCaptioned(w))
        return 0;
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        const int indent = label->indent() < 0 ? 0 : label->indent();
        const int room = label->contentsRect().width() - 2 * label->margin() - indent;
        const bool mnemonic = label->buddy() != nullptr;
        return QFontMetrics(label->font()).horizontalAdvance(visibleText(label->text(), mnemonic)) - room;
    }
    const auto* button = qobject_cast<const QAbstractButton*>(w);
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = button->text();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    int padding = 0;
    if (qobject_cast<const QCheckBox*>(button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(button))
        contents = QStyle::SE_RadioButtonContents;
    else
        padding = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, button);
    const int room = button->style()->subElementRect(contents, &opt, button).width() - padding;
    return QFontMetrics(button->font()).horizontalAdvance(visibleText(button->text(), true)) - room;
}

void fitBoxText(QLineEdit* box)
{
    restoreSize(box);
    shrink(box, [box] { return boxOverflow(box); });
    box->setProperty(kFittedSize, box->font().pointSizeF());
}

void restoreFont(QWidget* box) { restoreSize(box); }

void fit(QWidget* window)
{
    if (!window)
        return;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() == window && w->isVisibleTo(window) && isCaptioned(w))
            fitControl(w);
    }
}

}  // namespace CaptionFit
