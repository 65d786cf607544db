#pragma once
// Word wrap of the payee and the amount in words over the lines of the cheque
// face. The width of a text is whatever the caller's measure says, in the unit
// of the width (twips on the face), so the rule can be tested with a stub.

#include <QString>
#include <QStringList>
#include <functional>

class QFont;

namespace MainMod {

using TextMeasure = std::function<double(const QString&)>;

// The text split into lines (line 1 is element 0):
//  - no carriage return and not wider than width: the text itself, untouched;
//  - otherwise words (runs of characters above code 32) are laid out in turn;
//    a word that would make the line wider than width starts a new line, even
//    when the current line is empty; words are never split;
//  - a blank or tab adds one blank, a carriage return starts a new line, a
//    line feed and other control characters are dropped;
//  - every line loses its leading and trailing blanks.
QStringList wrapText(const QString& text, const TextMeasure& measure, double width);

// Widths in twips of texts drawn in font on screen (15 twips per pixel).
TextMeasure twipsMeasure(const QFont& font);

}  // namespace MainMod
