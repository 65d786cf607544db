#include "words/modRussian.h"

#include "runtime/Numbers.h"
#include "runtime/TextCase.h"

namespace modRussian {

namespace {

// Units and teens in one table 0 to 19; 0 and 10 are empty ("десять" is a tens word).
const char16_t* const kUnits[20] = {
    u"",             u"один ",         u"два ",          u"три ",           u"четыре ",
    u"пять ",        u"шесть ",        u"семь ",         u"восемь ",        u"девять ",
    u"",             u"одиннадцать ",  u"двенадцать ",   u"тринадцать ",    u"четырнадцать ",
    u"пятнадцать ",  u"шестнадцать ",  u"семнадцать ",   u"восемнадцать ",  u"девятнадцать "};
const char16_t* const kTens[10] = {u"",          u"десять ",     u"двадцать ",   u"тридцать ",
                                   u"сорок ",    u"пятьдесят ",  u"шестьдесят ", u"семьдесят ",
                                   u"восемьдесят ", u"девяносто "};
const char16_t* const kHundreds[10] = {u"",          u"сто ",      u"двести ",   u"триста ",
                                       u"четыреста ", u"пятьсот ", u"шестьсот ", u"семьсот ",
                                       u"восемьсот ", u"девятьсот "};

// Scale words by form: after 1, after 2 to 4, after 0, 5 to 9 or a teen.
const char16_t* const kScales[3][3] = {
    {u"тысяча ", u"тысячи ", u"тысяч "},             // thousands
    {u"миллион ", u"миллиона ", u"миллионов "},      // millions
    {u"миллиард ", u"миллиарда ", u"миллиардов "},   // thousand millions
};

struct CurrencyForms {
    const char16_t* key;
    const char16_t* unit[3];
    const char16_t* sub[3];
};
const CurrencyForms kCurrencies[4] = {
    {u"рубли", {u"рубль", u"рубля", u"рублей"}, {u"копейка", u"копейки", u"копеек"}},
    {u"доллары", {u"доллар", u"доллара", u"долларов"}, {u"цент", u"цента", u"центов"}},
    {u"евро", {u"евро", u"евро", u"евро"}, {u"цент", u"цента", u"центов"}},
    {u"гривны", {u"гривна", u"гривны", u"гривен"}, {u"копейка", u"копейки", u"копеек"}},
};
const char16_t* const kMarkers[4] = {u"руб", u"дол", u"евр", u"грив"};

// Form index of a count by its last two digits: 0 after 1, 1 after 2 to 4,
// 2 after 0, 5 to 9 and 11 to 19.
int formOf(qint64 n)
{
    const int lastTwo = int(n % 100), last = int(n % 10);
    if (lastTwo >= 11 && lastTwo <= 19)
        return 2;
    if (last == 1)
        return 0;
    if (last >= 2 && last <= 4)
        return 1;
    return 2;
}

QString str(const char16_t* s) { return QString::fromUtf16(s); }

// The words of one group of three digits; the thousands are feminine.
QString groupWords(int group, bool thousands)
{
    const int h = group / 100, t = group / 10 % 10, u = group % 10;
    QString words = str(kHundreds[h]);
    if (t == 1) {
        words += u == 0 ? str(kTens[1]) : str(kUnits[10 + u]);
    } else {
        words += str(kTens[t]);
        if (thousands && u == 1)
            words += QStringLiteral("одна ");
        else if (thousands && u == 2)
            words += QStringLiteral("две ");
        else
            words += str(kUnits[u]);
    }
    return words;
}

}  // namespace

AmountWords getRussianWords(double amount, const QString& currency)
{
    // Whole part and sub-units from the amount in hundredths, so a fraction
    // of .995 or more carries into the whole part rather than writing 100.
    const auto hundredths = Runtime::scaledHalfEven(amount, 2);
    if (!hundredths || *hundredths < 0 || *hundredths / 100 > 999999999999LL)
        return {QString(), false};
    const qint64 whole = *hundredths / 100;
    const int kopecks = int(*hundredths % 100);

    // Each test looks at the result of the one before; a key, once chosen,
    // is its own lower-case copy.
    QString chosen = currency;
    QString lowered = Runtime::lowerCase(chosen);
    for (int i = 0; i < 4; ++i) {
        if (lowered.contains(str(kMarkers[i])))
            chosen = lowered = str(kCurrencies[i].key);
    }
    const CurrencyForms* forms = nullptr;
    for (const auto& c : kCurrencies) {
        if (chosen == str(c.key))
            forms = &c;
    }
    auto unitForm = [&](int form) {
        if (forms)
            return str(forms->unit[form]);
        return chosen;  // empty, or a currency of no key, as passed
    };
    auto subForm = [&](int form) {
        if (forms)
            return str(forms->sub[form]);
        if (chosen.isEmpty())
            return QString();
        return form == 0 ? QStringLiteral("сотая") : QStringLiteral("сотых");
    };

    QString text;
    const int groups[4] = {int(whole / 1000000000 % 1000), int(whole / 1000000 % 1000),
                           int(whole / 1000 % 1000), int(whole % 1000)};
    for (int g = 0; g < 4; ++g) {
        if (groups[g] == 0)
            continue;
        text += groupWords(groups[g], g == 2);
        if (g < 3)
            text += str(kScales[2 - g][formOf(groups[g])]);
    }
    text += unitForm(formOf(whole));
    text += QStringLiteral(" %1 ").arg(kopecks, 2, 10, QChar(u'0'));
    text += subForm(formOf(kopecks));
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return {text, true};
}

}  // namespace modRussian
