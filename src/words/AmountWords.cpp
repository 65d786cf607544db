/*
 * Parses the digit text converters take as a whole number, after dropping blanks and one trailing
 * point.
 */
#include "words/AmountWords.h"

namespace WordsInput {

std::optional<qint64> wholeNumber(QStringView text, int maxDigits)
{
    text = text.trimmed();
    if (text.endsWith(u'.'))
        text.chop(1);
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    int significant = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Leading zeros are not counted, so "007" is one significant digit.
        if (significant > 0 || c != u'0')
            ++significant;
        if (significant > maxDigits)
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

}  // namespace WordsInput
