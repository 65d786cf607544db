#pragma once
// The library windows' lists: filled afresh, nothing chosen afterwards.

#include <QComboBox>
#include <QStringList>

namespace ListFill {

inline void fill(QComboBox* c, const QStringList& names)
{
    c->clear();
    c->addItems(names);
    c->setCurrentIndex(-1);
    if (c->isEditable())
        c->clearEditText();
}

}  // namespace ListFill
