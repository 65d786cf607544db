#pragma once
// The registry of open windows: each window class has at most one instance,
// created on first use and forgotten when it is destroyed. Windows of
// different folders reach one another through here.

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace Forms {

QHash<QByteArray, QPointer<QWidget>>& registry();

// The open instance, or nullptr.
template <class T>
T* existing()
{
    auto it = registry().find(T::staticMetaObject.className());
    return it == registry().end() ? nullptr : qobject_cast<T*>(it.value().data());
}

// The open instance, created (not shown) when there is none.
template <class T>
T* get()
{
    if (T* w = existing<T>())
        return w;
    T* w = new T();
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    registry().insert(T::staticMetaObject.className(), QPointer<QWidget>(w));
    return w;
}

// Closes and destroys the instance, when there is one.
template <class T>
void unload()
{
    if (T* w = existing<T>()) {
        registry().remove(T::staticMetaObject.className());
        w->close();
        delete w;
    }
}

void unloadAll();

}  // namespace Forms
