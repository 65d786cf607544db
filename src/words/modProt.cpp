/*
 * Writes a whole amount in Portuguese words by cutting it into groups of three digits from the
 * quatrillions down. Each group is spelled by groupPart with its scale word. getPortugueseWords
 * joins the groups and adds the sign and the currency name; only the tables and the small u8
 * helper are shared.
 */
#include "words/modProt.h"

#include <cmath>

namespace modProt {

namespace {

const char* const kUnits[20] = {"",        "Um",      "Dois",      "Três",      "Quatro",
                                "Cinco",   "Seis",    "Sete",      "Oito",      "Nove",
                                "Dez",     "Onze",    "Doze",      "Treze",     "Catorze",
                                "Quinze",  "Dezasseis", "Dezassete", "Dezoito", "Dezanove"};
const char* const kTens[10] = {"",          "",         "Vinte",    "Trinta",  "Quarenta",
                               "Cinquenta", "Sessenta", "Setenta", "Oitenta", "Noventa"};
const char* const kHundreds[10] = {"",           "Cento",      "Duzentos",   "Trezentos",
                                   "Quatrocentos", "Quinhentos", "Seiscentos", "Setecentos",
                                   "Oitocentos", "Novecentos"};
// By scale index: 0 units, 1 thousands, 2 millions ... 5 thousand million millions.
const char* const kSingular[6] = {"", " Mil", " Milhão", " Bilião", " Trilião", " Quatrilião"};
const char* const kPlural[6] = {"", " Mil", " Milhões", " Biliões", " Triliões", " Quatriliões"};

QString u8(const char* s) { return QString::fromUtf8(s); }

// The words of one group of three digits with its scale word.
QString groupPart(int v, int scale)
{
    // A lone 1 is "Mil" for thousands and "Um" plus the singular scale word elsewhere, e.g. "Um
    // Milhão", or plain "Um" for the units.
    if (v == 1)
        return scale == 1 ? QStringLiteral("Mil") : u8("Um") + u8(kSingular[scale]);
    // Exactly one hundred is "Cem", e.g. "Cem Mil"; 101 and above use "Cento".
    if (v == 100)
        return u8("Cem") + u8(kPlural[scale]);
    const QString e = QStringLiteral(" e ");
    QString part = u8(kHundreds[v / 100]);
    int r = v % 100;
    if (!part.isEmpty() && r != 0)
        part += e;
    // For 234: "Duzentos", then " e " since 34 remains, then "Trinta", then " e Quatro"; 15 skips
    // this block and takes "Quinze" from kUnits.
    if (r >= 20) {
        part += u8(kTens[r / 10]);
        r %= 10;
        if (!part.isEmpty() && r != 0)
            part += e;
    }
    return part + u8(kUnits[r]) + u8(kPlural[scale]);
}

}  // namespace

AmountWords getPortugueseWords(double amount, const QString& pluralName,
                               const QString& singularName)
{
    // 1e18 keeps the whole part within six groups and within qint64.
    if (!std::isfinite(amount) || std::fabs(amount) >= 1e18)
        return {QString(), false};
    const bool negative = amount < 0;
    const qint64 whole = static_cast<qint64>(std::trunc(std::fabs(amount)));

    QString text;
    qint64 divisor = 1000000000000000LL;
    // divisor follows scale: 10^15 at scale 5, down to 1 at scale 0.
    for (int scale = 5; scale >= 0; --scale, divisor /= 1000) {
        const int v = int(whole / divisor % 1000);
        if (v == 0)
            continue;
        if (!text.isEmpty()) {
            // For 1,000,100 the last group 100 joins with " e ", giving "Um Milhão e Cem"; for
            // 1,234 the 234 joins with ", ".
            const bool joinWithE = scale == 0 && (v < 100 || v % 100 == 0);
            text += joinWithE ? QStringLiteral(" e ") : QStringLiteral(", ");
        }
        text += groupPart(v, scale);
    }
    if (text.isEmpty())
        return {QString(), true};
    if (negative)
        text.prepend(QStringLiteral("Menos "));
    // Both 1 and -1 take the singular name, since whole is taken from the absolute value.
    text += u' ' + (whole == 1 ? singularName : pluralName);
    return {text, true};
}

}  // namespace modProt
