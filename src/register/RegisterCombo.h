#pragma once
// The register's sorted lists: entries kept in alphabetical order without
// regard to case.

#include <QComboBox>
#include <QString>

namespace Register {

inline void addSorted(QComboBox* box, const QString& text)
{
    int at = 0;
    while (at < box->count() && QString::compare(box->itemText(at), text, Qt::CaseInsensitive) <= 0)
        ++at;
    box->insertItem(at, text);
}

}  // namespace Register
