/*
 * Turns an amount into the cheque's words. compose formats the amount to the configured decimals
 * and hands Arabic in full to its converter. For every other language it takes the whole-part
 * words from wholeWords and adds a language-specific ending for the fraction, then applies
 * capitals and the closing stars. split lays the result over the two words lines using the shared
 * wrapping helper.
 */
#include "workspace/ChequeWords.h"

#include "runtime/Numbers.h"
#include "runtime/TextCase.h"
#include "words/English.h"
#include "words/modArab.h"
#include "words/modFrench.h"
#include "words/modGerman.h"
#include "words/modProt.h"
#include "words/modRussian.h"
#include "words/modSpanish.h"
#include "workspace/AmountFigures.h"

namespace ChequeWords {
namespace {

// The comparison is exact and case-sensitive, so "english" matches no converter.
bool is(const QString& language, const char* name) { return language == QLatin1String(name); }

// The words of the whole part (of the whole amount for Russian); in range
// and empty for a language without a converter here.
AmountWords wholeWords(const QString& plain, const QString& whole, const Settings& s)
{
    const QString& lang = s.language;
    if (is(lang, "English"))
        return English::GetFigures(whole);
    if (is(lang, "French"))
        return modFrench::getFrenchWords(whole);
    if (is(lang, "German"))
        return modGerman::getGermanWords(whole);
    if (is(lang, "Portuguese"))
        return modProt::getPortugueseWords(whole.toDouble(), QString(), QString());
    // Spanish needs the whole part to parse as a currency value; otherwise the result is out of
    // range.
    if (is(lang, "Spanish")) {
        const auto amount = Runtime::Currency::fromText(whole);
        if (!amount)
            return {QString(), false};
        return modSpanish::getSpanishWords(*amount, QString());
    }
    // Russian receives the whole plain amount, decimals included, rather than the whole part.
    if (is(lang, "Russian"))
        return modRussian::getRussianWords(plain.toDouble(), s.russianCurrency);
    return {};
}

}  // namespace

QString minorUnitName(const QString& decName)
{
    if (decName == QLatin1String("Automatic") || decName == QLatin1String("00/100"))
        return QStringLiteral("Fils");
    return decName;
}

AmountWords compose(Runtime::Currency amount, const Settings& s)
{
    // The number of decimals comes from the divisor text, for example "1000" for three.
    const int decimals = Runtime::amountDecimals(s.divisor);
    const QString plain = AmountFigures::plain(amount, decimals);
    // A negative amount is out of range and yields no words.
    if (amount.raw() < 0)
        return {QString(), false};

    if (is(s.language, "Arabic")) {
        // The rounded plain text is parsed again, so the Arabic figures carry the amount already
        // cut to the configured decimals.
        const auto rounded = Runtime::Currency::fromText(plain);
        if (!rounded)
            return {QString(), false};
        return modArab::getArabicWords(AmountFigures::figures(*rounded, s.symbol, decimals), s.divisor, s.symbol,
                                       s.unitName, s.subUnitName);
    }

    const AmountWords words = wholeWords(plain, AmountFigures::wholePart(plain, decimals), s);
    if (!words.inRange)
        return {QString(), false};

    const QString fraction = AmountFigures::decimalPart(plain, decimals);
    // The amount counts as whole when every decimal digit is zero, for example "00" with two
    // decimals.
    const bool whole = fraction == QString(decimals, QLatin1Char('0'));
    QString ending;
    if (is(s.language, "English")) {
        if (whole)
            ending = QStringLiteral("Only ***");
        else
            ending = QStringLiteral("and ") + English::GetFigures(fraction).text + minorUnitName(s.decName) +
                     (decimals == 3 ? QStringLiteral(" Only***") : QStringLiteral(" Only ***"));
    } else if (is(s.language, "Russian")) {
        if (whole)
            ending = QStringLiteral("***");
    } else {
        // Example: 12.50 with two decimals ends "-50/100 ***".
        ending = whole ? QStringLiteral("***")
                       : QStringLiteral("-") + fraction + (decimals == 3 ? QStringLiteral("/1000 ***")
                                                                         : QStringLiteral("/100 ***"));
    }

    QString text = s.currencyName + words.text + ending;
    if (s.caps)
        text = Runtime::upperCase(text);
    // The four stars are added after capitals, so caps never touches them.
    return {text + QStringLiteral("****"), true};
}

Lines split(const QString& text, const MainMod::TextMeasure& measure, double width)
{
    const QStringList lines = MainMod::wrapText(text, measure, width);
    Lines out;
    // Example: wrapped lines "A", "B" and "C" give first "A " and second " B  C ".
    out.first = lines.value(0) + QLatin1Char(' ');
    for (qsizetype i = 1; i < lines.size(); ++i)
        out.second += QLatin1Char(' ') + lines.at(i) + QLatin1Char(' ');
    return out;
}

}  // namespace ChequeWords
