#pragma once
// One column of batch rows, top to bottom, for comparing in a test.

#include <QStringList>

#include "batch/BatchRules.h"

inline QStringList columnOf(const Batch::Rows& rows, int c)
{
    QStringList out;
    for (const Batch::Row& r : rows)
        out << r.value(c);
    return out;
}
