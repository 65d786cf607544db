/*
 * Spells amounts in Arabic: number writes the part below a thousand from the unit and tens tables,
 * then level and join put the thousands, millions and billions groups in front, each count spelled
 * again by number. getArabicWords rounds the displayed amount once and spells its whole part and
 * fraction separately.
 */
#include "words/modArab.h"

#include "runtime/Currency.h"
#include "runtime/Numbers.h"

namespace modArab {

namespace {

// Above this the billions count, read modulo 1000, would lose its higher digits.
constexpr qint64 kLargest = 999999999999LL;

const char16_t* const kUnits[10] = {u"",     u"واحد", u"اثنان",  u"ثلاثة",  u"اربعة",
                                    u"خمسة", u"ستة",  u"سبعة",  u"ثمانية", u"تسعة"};
const char16_t* const kTens[10] = {u"",      u"عشر",   u"عشرون", u"ثلاثون", u"اربعون",
                                   u"خمسون", u"ستون", u"سبعون", u"ثمانون", u"تسعون"};

const QString kAnd = QStringLiteral(" و");
const QString kHundred = QStringLiteral("مائة");

// Joins a level to everything below it, with " و" only when both have words.
QString join(const QString& upper, const QString& lower)
{
    if (upper.isEmpty())
        return lower;
    if (lower.isEmpty())
        return upper;
    // The conjunction carries its blank before it and none after, so it attaches to the front of
    // the lower words.
    return upper + kAnd + lower;
}

QString number(qint64 n);

// A thousands, millions or billions level: its own words for 1 and 2, the
// count's words with the plural for 3 to 10, with the singular above. The
// billions have no plural of their own (plural equals singular).
QString level(qint64 group, const char16_t* one, const char16_t* two, const char16_t* plural,
              const char16_t* singular)
{
    if (group == 0)
        return {};
    if (group == 1)
        return QString::fromUtf16(one);
    if (group == 2)
        return QString::fromUtf16(two);
    // A count from 3 up is spelled by number: 5 thousand takes the plural word, 11 thousand the
    // singular.
    return number(group) + QString::fromUtf16(group <= 10 ? plural : singular);
}

QString number(qint64 n)
{
    const int u = int(n % 10), t = int(n / 10 % 10), h = int(n / 100 % 10);
    const QString unit = QString::fromUtf16(kUnits[u]);
    QString tens = QString::fromUtf16(kTens[t]);
    // Units come before tens, joined by the conjunction: 25 reads five, conjunction, twenty.
    if (!unit.isEmpty() && t > 1)
        tens = unit + kAnd + tens;
    if (tens.isEmpty())
        tens = unit;
    // Ten alone takes a final ة; 11 and 12 have fixed forms; 13 to 19 put the unit word, a blank,
    // then the ten word.
    if (u == 0 && t == 1)
        tens += u'ة';
    if (u == 1 && t == 1)
        tens = QStringLiteral("احدى عشر");
    if (u == 2 && t == 1)
        tens = QStringLiteral("اثنى عشر");
    if (u > 2 && t == 1)
        tens = unit + u' ' + tens;

    QString hundreds;
    if (h == 1)
        hundreds = kHundred;
    else if (h == 2)
        hundreds = QStringLiteral("مئتان");
    else if (h > 2)
        hundreds = number(h).chopped(h == 8 ? 2 : 1) + kHundred;  // ثمانية -> ثمان

    // Each join puts a higher group in front: 1,000,005 joins the million word, over an empty
    // thousands level, to the five word.
    QString words = join(hundreds, tens);
    words = join(level(n / 1000 % 1000, u"الف", u"الفان", u" آلاف", u" الف"), words);
    words = join(level(n / 1000000 % 1000, u"مليون", u"مليونان", u" ملايين", u" مليون"), words);
    words = join(level(n / 1000000000 % 1000, u"مليار", u"ملياران", u" مليار", u" مليار"), words);
    return words;
}

}  // namespace

AmountWords getArabicNumber(qint64 n)
{
    if (n < 0 || n > kLargest)
        return {QString(), false};
    return {number(n), true};
}

AmountWords getArabicWords(const QString& amount, const QString& decimals,
                           const QString& currencySymbol, const QString& unitName,
                           const QString& subUnitName)
{
    QString text = amount;
    // Commas and the symbol go before parsing, so "#1,234.50" is read as 1234.50.
    text.remove(u',');
    if (!currencySymbol.isEmpty())
        text.remove(currencySymbol);
    const auto value = Runtime::Currency::fromText(text);
    if (!value || value->raw() < 0)
        return {QString(), false};

    // Whole part and fraction from one rounded figure, so the two always
    // agree (0.999 with two decimals is one unit, not none).
    const int places = decimals == QLatin1String("1000") ? 3 : 2;
    const QString figure = Runtime::plainAmount(*value, places);
    const qsizetype point = figure.indexOf(u'.');
    // "1234.50" splits into whole 1234 and fraction 50; with decimals "1000" the fraction would be
    // 500.
    const qint64 whole = figure.left(point).toLongLong();
    const qint64 fraction = figure.mid(point + 1).toLongLong();
    // Checked after rounding, which can carry into the whole part: 999,999,999,999.999 becomes
    // 1,000,000,000,000.00.
    if (whole > kLargest)
        return {QString(), false};

    const QString unit = unitName.isEmpty() ? QStringLiteral(" درهم") : unitName;
    const QString subUnit = subUnitName.isEmpty() ? QStringLiteral(" فلس") : subUnitName;
    const QString wholeWords = number(whole);
    const QString fractionWords = number(fraction);
    const QString closing = QStringLiteral(" فقط لا غير");

    // Four shapes: whole and fraction, whole only, fraction only, or zero; only the first ends
    // with a blank.
    if (!wholeWords.isEmpty() && fraction > 0)
        return {wholeWords + unit + kAnd + fractionWords + subUnit + closing + u' ', true};
    if (!wholeWords.isEmpty())
        return {wholeWords + unit + closing, true};
    if (fraction > 0)
        return {fractionWords + subUnit + closing, true};
    return {QStringLiteral(" صفر"), true};
}

}  // namespace modArab
