#pragma once
// Failing comparisons show texts as text, not as lists of code units.

#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
