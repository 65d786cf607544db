/*
 * Keeps a process-wide table from window names to routines that open those windows. set and
 * setWith register routines, has tells whether a name has one, and open calls it. Names are
 * lowercased both when stored and when looked up, so "frmAccList" and "FRMACCLIST" refer to the
 * same entry.
 */
#include "kit/OpenerTable.h"

#include <QHash>

namespace Openers {
namespace {
using Opener = std::function<void(const QVariant&)>;
QHash<QString, Opener>& table()
{
    // Built on first use, so the table exists before any registration or lookup.
    static QHash<QString, Opener> t;
    return t;
}
}  // namespace

void set(const QString& window, std::function<void()> open)
{
    // Wraps the routine so it ignores the handed value; a second set under the same name replaces
    // the first.
    table().insert(window.toLower(), [open = std::move(open)](const QVariant&) { open(); });
}
void setWith(const QString& window, std::function<void(const QVariant&)> open)
{
    table().insert(window.toLower(), std::move(open));
}
bool has(const QString& window) { return table().contains(window.toLower()); }
bool open(const QString& window) { return open(window, QVariant()); }
bool open(const QString& window, const QVariant& value)
{
    auto it = table().find(window.toLower());
    if (it == table().end())
        return false;
    // A copy: the opener may replace the table's entries while it runs.
    const Opener opener = it.value();
    opener(value);
    return true;
}
void clear() { table().clear(); }

}  // namespace Openers
