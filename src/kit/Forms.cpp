/*
 * Keeps one window registry shared by every caller.
 */
#include "kit/Forms.h"

namespace Forms {

QHash<QByteArray, QPointer<QWidget>>& registry()
{
    static QHash<QByteArray, QPointer<QWidget>> r;
    return r;
}

void unloadAll()
{
    // The copy is iterated because the registry itself is emptied before any window is deleted.
    const auto all = registry();
    registry().clear();
    for (const auto& w : all)
        delete w.data();
}

}  // namespace Forms
