#pragma once
// Places and sizes of the dialogs' controls are kept in twips, 15 to a
// pixel on screen.

#include <QLabel>
#include <QSize>
#include <QWidget>

namespace DialogTwips {

constexpr int kPerPixel = 15;

inline int px(int twips) { return (twips + kPerPixel / 2) / kPerPixel; }

inline QSize size(int width, int height) { return {px(width), px(height)}; }

inline void place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(px(left), px(top), px(width), px(height));
}

// A control with its documented name at its place; args are what the
// control's constructor takes before its parent (a caption, say).
template <class W, class... Args>
W* make(QWidget* parent, const char* name, int left, int top, int width, int height, const Args&... args)
{
    auto* w = new W(args..., parent);
    w->setObjectName(QString::fromLatin1(name));
    place(w, left, top, width, height);
    return w;
}

// A label with its documented name and designed caption.
inline QLabel* label(QWidget* parent, const char* name, const QString& caption, int left, int top,
                     int width, int height)
{
    return make<QLabel>(parent, name, left, top, width, height, caption);
}

// A hidden label that holds a message or a format for the language file.
inline QLabel* hiddenLabel(QWidget* parent, const char* name, const QString& text)
{
    QLabel* l = label(parent, name, text, 0, 0, 15, 15);
    l->hide();
    return l;
}

}  // namespace DialogTwips
