/*
 * Spells a whole amount up to 999,999,999 in Spanish. getSpanishWords appends the millions,
 * thousands, hundreds and last two digits, each from its own function. All of these draw their
 * words from one table for 0 to 100 that fillWords builds on first use.
 */
#include "words/modSpanish.h"

namespace modSpanish {

namespace {

// Amounts above this are refused with a message in getSpanishWords.
constexpr qint64 kLargest = 999999999LL;

const char* const kHundreds[10] = {"",           "Ciento",     "Doscientos", "Trescientos",
                                   "Cuatrocientos", "Quinientos", "Seicientos", "Setecientos",
                                   "Ochocientos", "Novecientos"};

// n must lie in 0 to 100; callers pass a remainder mod 100 or a value checked to be at most 100.
const QString& table(qint64 n) { return fillWords()[std::size_t(n)]; }

}  // namespace

const std::array<QString, 101>& fillWords()
{
    // Built once, on the first call, and kept for the life of the program.
    static const std::array<QString, 101> words = [] {
        std::array<QString, 101> w;
        const char* const small[16] = {"",      "Un",   "Dos",   "Tres",  "Cuatro", "Cinco",
                                       "Seis",  "Siete", "Ocho", "Nueve", "Diez",   "Once",
                                       "Doce",  "Trece", "Catorce", "Quince"};
        const char* const tens[10] = {"",          "",          "Veinte",  "Treinta", "Cuarenta",
                                      "Cincuenta", "Sesenta",   "Setenta", "Ochenta", "Noventa"};
        for (int i = 0; i <= 15; ++i)
            w[i] = QString::fromLatin1(small[i]);
        // 16 to 19 are "Dieci" plus the lower-case unit: 16 gives "Diecis" + "eis", i.e.
        // "Dieciseis".
        for (int i = 16; i <= 19; ++i)
            w[i] = QStringLiteral("Dieci") + w[i - 10].toLower();
        // 21 to 29 join "Veinti" to the lower-case unit ("Veintiun"); from 31 the tens word, " y "
        // and the unit in proper case ("Treinta y Un").
        for (int i = 20; i <= 99; ++i) {
            const int t = i / 10, u = i % 10;
            if (u == 0)
                w[i] = QString::fromLatin1(tens[t]);
            else if (t == 2)
                w[i] = QStringLiteral("Veinti") + w[u].toLower();
            else
                w[i] = QString::fromLatin1(tens[t]) + QStringLiteral(" y ") + w[u];
        }
        w[100] = QStringLiteral("Cien");
        return w;
    }();
    return words;
}

QString getTwoDigits(qint64 number)
{
    // 100 and 200 both give the empty entry 0, so a whole hundred adds no words here.
    return table(number % 100);
}

QString getHundreds(qint64 number)
{
    const qint64 lastThree = number % 1000;
    // Only exactly 100 (or 1100) is "Cien"; 101 to 199 take "Ciento".
    if (lastThree == 100)
        return QStringLiteral("Cien");
    return QString::fromLatin1(kHundreds[lastThree / 100]);
}

QString getMillions(qint64 amount)
{
    const qint64 c = amount / 1000000;
    if (c == 1)
        return QString::fromUtf8("Un Millón");
    if (c == 100)
        return QStringLiteral("Cien Millones");
    QString part;
    // For 200 millions this gives "Doscientos " plus an empty two-digit word, hence "Doscientos
    // Millones"; below 100 the table word alone leads.
    if (c > 100)
        part = getHundreds(c) + u' ';
    return part + getTwoDigits(c) + QStringLiteral(" Millones");
}

QString getThousands(qint64 amount)
{
    // c keeps the millions: for 1,001,000 it is 1001, so hundreds is empty, h is " " and the
    // result " Un Mil".
    const qint64 c = amount / 1000;
    if (c == 1)
        return QStringLiteral("Mil");
    if (c == 100)
        return QStringLiteral("Cien Mil");
    const QString hundreds = getHundreds(c);
    const QString h = c > 100 ? hundreds + u' ' : QString();
    const QString w = getTwoDigits(c);
    if (!w.isEmpty())
        return h + w + QStringLiteral(" Mil");
    if (!hundreds.isEmpty())
        return h + QStringLiteral(" Mil");
    return h;  // the thousands end in 000: no thousands word
}

AmountWords getSpanishWords(Runtime::Currency amount, const QString& name)
{
    const qint64 a = amount.wholePart();
    if (a > kLargest)
        return {QStringLiteral("La cantidad es muy grande (>999999999.xx)"), false};
    if (amount.raw() < 0)
        return {QString(), false};

    QString text;
    if (a >= 1000000)
        text += getMillions(a) + u' ';
    if (a >= 1000)
        text += getThousands(a) + u' ';
    if (a > 100)
        text += getHundreds(a) + u' ';
    // Up to 100 the whole table is used so that 100 reads "Cien"; above it only the last two
    // digits follow the hundreds word, e.g. 101 gives "Ciento" and "Un".
    if (a > 0)
        text += a <= 100 ? table(a) : getTwoDigits(a);
    else
        text = QStringLiteral("Cero");
    return {text + u' ' + name + QStringLiteral("  "), true};
}

}  // namespace modSpanish
