/*
 * Lays text out word by word and starts a new line whenever the caller's measure says the next
 * word would overflow width. Blanks and carriage returns between words are handled as they are
 * met. twipsMeasure supplies a measure from a screen font, converted to twips.
 */
#include "data/WrapText.h"

#include <QFont>
#include <QFontMetricsF>

#include "runtime/Twips.h"

namespace MainMod {
namespace {

// Any character above the blank belongs to a word, including every non-ASCII one. Characters at or
// below code 32 only separate words.
bool inWord(QChar c) { return c.unicode() > 32; }

QString trimBlanks(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && s.at(e - 1) == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

}  // namespace

QStringList wrapText(const QString& text, const TextMeasure& measure, double width)
{
    // A single line that fits is returned as is, so its leading and trailing blanks are kept.
    if (!text.contains(QLatin1Char('\r')) && measure(text) <= width)
        return {text};

    QStringList lines{QString()};
    double w = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype start = i;
        while (i < n && inWord(text.at(i)))
            ++i;
        const QString word = text.mid(start, i - start);
        // With width 100, a line measuring 60 and a word measuring 50, 110 > 100 gives a new line.
        // When the first word alone is too wide, the empty starting line stays and comes back as
        // "".
        if (w + measure(word) > width)
            lines.append(QString());
        lines.last() += word;
        // Each width is measured over the whole line rather than added up, so a measure that is
        // not additive is still respected.
        w = measure(lines.last());
        for (; i < n && !inWord(text.at(i)); ++i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
                lines.last() += QLatin1Char(' ');
                w = measure(lines.last());
            } else if (c == QLatin1Char('\r')) {
                // A carriage return gives a new empty line. A following "\n" is skipped, so "\r\n"
                // breaks once.
                lines.append(QString());
                w = 0;
            }
        }
    }
    // Trimming removes the blank left after each line's last word.
    for (QString& line : lines)
        line = trimBlanks(line);
    return lines;
}

TextMeasure twipsMeasure(const QFont& font)
{
    // The font metrics are captured by value, so the measure does not depend on the font object
    // afterwards.
    return [fm = QFontMetricsF(font)](const QString& s) { return fm.horizontalAdvance(s) * Twips::kPerPixel; };
}

}  // namespace MainMod
