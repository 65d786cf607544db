#pragma once
// The register's sorted lists: entries kept in alphabetical order without
// regard to case.

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <QStringListModel>
#include <algorithm>

namespace Register {

inline bool nameBefore(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; }

// Names sorted without regard to case, equals in the order they came.
inline QStringList sortedNames(QStringList names)
{
    if (!std::is_sorted(names.begin(), names.end(), nameBefore))
        std::stable_sort(names.begin(), names.end(), nameBefore);
    return names;
}

// A sorted list with one entry put before its equals (the lists' "All").
inline QStringList withFirst(const QString& entry, QStringList sorted)
{
    if (!std::is_sorted(sorted.begin(), sorted.end(), nameBefore)) {
        sorted.prepend(entry);
        return sortedNames(sorted);
    }
    sorted.insert(std::lower_bound(sorted.begin(), sorted.end(), entry, nameBefore), entry);
    return sorted;
}

// The same entries in several boxes: one list model they share, filled at
// once (a long payee list costs one copy, not an insertion per entry).
inline void shareEntries(const QList<QComboBox*>& boxes, const QStringList& entries)
{
    auto* model = new QStringListModel(entries, boxes.first());
    for (QComboBox* box : boxes)
        box->setModel(model);
}

// Puts names among the box's entries in one call: all sorted without regard
// to case, entries that compare equal in the order they came (those already
// there first), as if each had been inserted after its equals.
inline void addSorted(QComboBox* box, const QStringList& names)
{
    QStringList all;
    all.reserve(box->count() + names.size());
    for (int i = 0; i < box->count(); ++i)
        all << box->itemText(i);
    all += names;
    box->clear();
    box->addItems(sortedNames(all));
}

}  // namespace Register
