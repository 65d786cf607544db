#pragma once
// Shared by the words tests: tables write each blank of an expected text as
// "␣" so runs of blanks can be counted on the page, and a failing comparison
// shows the texts with their blanks marked the same way.

#include <QString>
#include <ostream>

#include "words/AmountWords.h"

inline QString blanks(const char* text)
{
    return QString::fromUtf8(text).replace(QChar(u'␣'), QChar(u' '));
}

inline QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << QString(text).replace(QChar(u' '), QChar(u'␣')).toStdString() << '"';
}

inline void PrintTo(const AmountWords& words, std::ostream* os)
{
    PrintTo(words.text, os);
    *os << (words.inRange ? " (in range)" : " (out of range)");
}
