/*
 * Builds what a voucher print shows: the company heading from tblCompMain, the choice between
 * template and built-in page, the amount rounded and split into whole and fraction digits, the
 * figures, the words, and the template file name. words runs amountOf first. An amount text that
 * is no number therefore gives empty words with inRange false before any language routine runs.
 * Arabic returns its routine's text as it stands, and every other language gets the fraction
 * ending appended. voucherPrinter reads the stored printer name and leaves the choice to
 * PrintEngine::choosePrinter.
 */
#include "vouchers/VoucherPrint.h"

#include "data/Db.h"
#include "data/Globals.h"
#include "runtime/Currency.h"
#include "runtime/Numbers.h"
#include "ui/PrinterChoice.h"
#include "runtime/modReg.h"
#include "vouchers/VoucherPage.h"
#include "words/English.h"
#include "words/modArab.h"
#include "words/modFrench.h"
#include "words/modGerman.h"
#include "words/modProt.h"
#include "words/modRussian.h"
#include "words/modSpanish.h"

namespace VoucherPrint {

void fillCompany(VoucherFill& fill, int compKey)
{
    const Db::Snapshot company = Db::Snapshot::open(
        Db::main(), QStringLiteral("SELECT displayname, address FROM tblCompMain WHERE compAutokey = ?"), {compKey});
    // A failed query or a missing row leaves company and address unchanged, so a fresh VoucherFill
    // keeps them empty.
    if (company.ok() && !company.isEmpty()) {
        fill.company = company.text(0);
        fill.address = company.text(1);
    }
}

bool useTemplate(const QString& custom)
{
    const auto n = Runtime::toNumber(custom);
    // A text that is no number gives an empty optional, so it chooses the built-in page just as 0
    // does.
    return n && *n != 0;
}

int decimals(const QString& divisor) { return Runtime::amountDecimals(divisor); }

std::optional<Amount> amountOf(const QString& text, int decimals)
{
    const auto value = Runtime::toNumber(text);
    if (!value)
        return std::nullopt;
    const QString plain = Runtime::plainAmount(*value, decimals);
    // whole is the text before the point that plainAmount writes, and fraction is the text after
    // it, so both come from the already rounded value.
    const int point = int(plain.indexOf(QLatin1Char('.')));
    Amount a;
    a.rounded = Runtime::toNumber(plain).value_or(0);
    a.whole = plain.left(point);
    a.fraction = plain.mid(point + 1);
    return a;
}

QString figures(const Amount& a, int decimals) { return Runtime::groupedAmount(a.rounded, decimals); }

Words words(const QString& language, const QString& amountText, const QString& divisor)
{
    const int d = decimals(divisor);
    const auto a = amountOf(amountText, d);
    if (!a)
        return {QString(), false};
    if (language == QLatin1String("Arabic")) {
        const AmountWords w = modArab::getArabicWords(amountText, divisor, gCurSymbol, gUnitName, gSubUnitName);
        return {w.inRange ? w.text : QString(), w.inRange};
    }
    std::optional<AmountWords> w;
    // The Russian and Portuguese routines take the whole units as a double. English, French and
    // German take the digit text, and Spanish takes a Currency parsed from it, or a default
    // Currency when that parse fails.
    const double whole = a->whole.toDouble();
    if (language == QLatin1String("English"))
        w = English::GetFigures(a->whole);
    else if (language == QLatin1String("French"))
        w = modFrench::getFrenchWords(a->whole);
    else if (language == QLatin1String("German"))
        w = modGerman::getGermanWords(a->whole);
    else if (language == QLatin1String("Russian"))
        w = modRussian::getRussianWords(whole, QString());
    else if (language == QLatin1String("Portuguese"))
        w = modProt::getPortugueseWords(whole, QString(), QString());
    else if (language == QLatin1String("Spanish"))
        w = modSpanish::getSpanishWords(Runtime::Currency::fromText(a->whole).value_or(Runtime::Currency()),
                                        QString());
    // An unknown language leaves w empty and falls through to the ending alone. Only a routine
    // that reports the amount as out of range empties the result.
    if (w && !w->inRange)
        return {QString(), false};
    // The fraction is compared with d zeros. With d 2, "00" gives "***" and "50" gives "- 50/100
    // ***". With d 3, "250" gives "- 250/1000 ***".
    const bool zero = a->fraction == QString(d, QLatin1Char('0'));
    const QString ending = zero ? QStringLiteral("***")
                                : QStringLiteral("- %1/%2 ***").arg(a->fraction, d == 3 ? QStringLiteral("1000")
                                                                                        : QStringLiteral("100"));
    return {(w ? w->text : QString()) + ending, true};
}

QString templateName(VoucherRecords::Kind kind, int compKey)
{
    return QStringLiteral("%1%2.rpx")
        .arg(kind == VoucherRecords::Kind::Payment ? QStringLiteral("rptPV") : QStringLiteral("rptRV"))
        .arg(compKey);
}

}  // namespace VoucherPrint

namespace VoucherPrint {

std::unique_ptr<QPrinter> voucherPrinter(QString* error)
{
    // The setting is read on each call, so a changed Printer1 takes effect on the next job.
    const QString stored = modReg::getSetting(QStringLiteral("Quillet"), QStringLiteral("Settings"),
                                              QStringLiteral("Printer1"));
    return PrintEngine::choosePrinter(stored, false, error);
}

}  // namespace VoucherPrint
