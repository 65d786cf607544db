/*
 * Spells a whole part three digits at a time from a caller's vocabulary, and looks up single table
 * words from text.
 */
#include "words/GroupWords.h"

#include "runtime/TextCase.h"

namespace GroupWords {

AmountWords convert(const QString& wholePart, const Vocabulary& v)
{
    const auto value = WordsInput::wholeNumber(wholePart, 12);
    if (!value)
        return {QString(), false};

    QString text;
    qint64 divisor = 1000000000LL;
    for (int group = 0; group < 4; ++group, divisor /= 1000) {
        // The divisor steps from 10^9 down to 1, so group follows the order of scale: 1,002,000
        // gives groups 0, 1, 2 and 0.
        const int g = int(*value / divisor % 1000);
        if (g == 0)
            continue;
        const int h = g / 100, t = g % 100;
        if (h > 0)
            text += v.word(h) + QString::fromUtf8(v.hundred);
        // 47 gives the word of 40 followed by the word of 7.
        if (t >= 20)
            text += v.word(t / 10 * 10) + v.word(t % 10);
        else if (t > 0)
            text += v.word(t);
        text += QString::fromUtf8(v.scale[group]);
    }
    return {Runtime::properCase(text), true};
}

QString tableWord(const QString& number, const Vocabulary& vocabulary)
{
    bool ok = false;
    const int n = number.trimmed().toInt(&ok);
    return ok ? vocabulary.word(n) : QString();
}

}  // namespace GroupWords
