#pragma once
// The register's sorted lists: entries kept in alphabetical order without
// regard to case.

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <algorithm>

namespace Register {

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
    std::stable_sort(all.begin(), all.end(),
                     [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    box->clear();
    box->addItems(all);
}

}  // namespace Register
