/*
 * Implements the batch rules over rows of nine text cells, with amounts held as Runtime::Currency
 * whose raw value counts ten-thousandths (unit = 10^(4 - decimals)). The input-box helpers turn
 * box texts into whole numbers, amounts and cheque numbers, and generate combines them into
 * instalment rows whose shares add up to the total. The editing helpers renumber rows, switch
 * their account or fill blank cheque numbers in place. paste parses clipboard lines and takes all
 * of them or none, and total, checkValid and notPositive check a list before it prints.
 */
#include "batch/BatchRules.h"

#include <algorithm>
#include <limits>
#include <QSet>

#include "data/Lookups.h"
#include "runtime/Dates.h"
#include "runtime/Numbers.h"

namespace Batch {

namespace {

const QString kDateFmt = QStringLiteral("dd-MM-yyyy");

QString dateText(const QDate& d) { return Runtime::formatDate(d, kDateFmt); }

// A number of the box as a whole 16-bit number, a half to the even neighbour.
std::optional<int> whole16(const QString& text)
{
    const auto n = Runtime::toNumber(text);
    if (!n)
        return std::nullopt;
    const qint64 r = Runtime::roundHalfEven(*n);
    // The 16-bit range is -32768..32767: "40000" gives nothing, so count() rejects it and
    // interval() falls back to 1, while "2.5" rounds to 2.
    if (r < std::numeric_limits<qint16>::min() || r > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return int(r);
}

// Gives 10^n, and 1 for n of 0 or less; share passes 4 - decimals, giving a unit of 100 at two
// decimals and 10 at three.
qint64 pow10(int n)
{
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// total / n in units of 10^-decimals, a half away from zero as the amount
// pattern rounds; cut towards zero instead where n - 1 rounded shares would
// exceed the total, so the last row's remainder never changes sign.
Runtime::Currency share(Runtime::Currency total, int n, int decimals)
{
    const qint64 unit = pow10(4 - decimals);
    const qint64 units = total.raw() / unit;  // exact: the total is at the decimals
    qint64 each = units / n;
    const qint64 rest = units % n;
    // Rounds half away from zero by comparing twice the remainder with n: 0.05 over 3 rows is 5
    // units, 1 remainder 2, and 4 >= 3 lifts each share to 2.
    if (2 * (rest < 0 ? -rest : rest) >= n)
        each += units < 0 ? -1 : 1;
    // For 0.02 over 4 rows (2 units), the remainder of 2 rounds each share up to 1, but three
    // shares of 1 would exceed 2, so each falls back to 0 and the last row takes 0.02.
    if ((each < 0 ? -each : each) * (n - 1) > (units < 0 ? -units : units))
        each = units / n;
    return Runtime::Currency::fromRaw(each * unit);
}

}  // namespace

Row emptyRow() { return Row(ColumnCount, QString()); }

int withWork(const Rows& rows)
{
    // Serial, Entered, Bank and Spare are left out, so a row holding only those counts as empty.
    static constexpr Col typed[] = {Payee, ChequeDate, Cno, Ref, Amount};
    return int(std::count_if(rows.cbegin(), rows.cend(), [](const Row& r) {
        return std::any_of(std::begin(typed), std::end(typed), [&](Col c) { return !r.value(c).trimmed().isEmpty(); });
    }));
}

int decimals(const QString& divisor) { return Runtime::amountDecimals(divisor); }

QString amountText(Runtime::Currency value, int decimals) { return Runtime::plainAmount(value, decimals); }

QString zeroAmount(int decimals) { return amountText(Runtime::Currency(), decimals); }

bool zeroAt(const QString& amount, int decimals)
{
    const auto v = Runtime::Currency::fromText(amount);
    if (!v)
        return true;
    // The amount is written at the decimals and read back, so it is judged as it would print.
    const auto shown = Runtime::Currency::fromText(amountText(*v, decimals));
    return !shown || shown->raw() == 0;
}

int zeroRows(const Rows& rows, int decimals)
{
    int n = 0;
    for (const Row& r : rows)
        n += zeroAt(r.value(Amount), decimals);
    return n;
}

std::optional<int> count(const QString& text) { return whole16(text); }

int interval(const QString& text) { return whole16(text).value_or(1); }

CountRule countLeft(const QString& text)
{
    const auto n = count(text);
    // A count that is not a number becomes "1" and leaves the interval alone; a count such as 5
    // keeps its text and sets no interval.
    if (!n)
        return {QStringLiteral("1"), std::nullopt};
    CountRule rule{text, std::nullopt};
    switch (*n) {
    case 2: rule.interval = 6; break;
    case 3: rule.interval = 4; break;
    case 4: rule.interval = 3; break;
    case 6: rule.interval = 2; break;
    case 12: rule.interval = 1; break;
    default: break;
    }
    return rule;
}

std::optional<Preset> preset(const QString& mode)
{
    if (mode == QLatin1String("Monthly"))
        return Preset{12, 1};
    if (mode == QLatin1String("Quarterly"))
        return Preset{4, 3};
    if (mode == QLatin1String("Half Yearly"))
        return Preset{2, 6};
    return std::nullopt;
}

QString totalLeft(const QString& text, int decimals)
{
    const auto v = Runtime::Currency::fromText(text);
    return v ? amountText(*v, decimals) : zeroAmount(decimals);
}

QString intervalChanged(const QString& text)
{
    return Runtime::isNumber(text) ? text : QStringLiteral("1");
}

bool needsFirstFree(const QString& text) { return !Runtime::isNumber(text); }

QString chequeNo(qint64 number) { return Runtime::formatNumber(double(number), u"000000"); }

qint64 startNumber(const QString& box) { return qint64(Runtime::roundHalfAway(Runtime::toNumber(box).value_or(0))); }

QString firstFree(const QString& accountName, QString* error)
{
    QString why;
    // An empty name gives key 0, so last stays 0 and the result is "000001"; getLastCno is asked
    // only for a positive key with no error.
    const int key = accountName.isEmpty() ? 0 : GVariables::getAccKey(accountName, &why);
    const int last = key > 0 && why.isEmpty() ? MainMod::getLastCno(key, &why) : 0;
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return QString();
    }
    return chequeNo(qint64(last) + 1);
}

QDate chequeDate(const QDate& first, int months, int row)
{
    // Each date is counted from the first date, not from the previous row, so 31 January with 1
    // month gives 28 or 29 February for row 2 and still 31 March for row 3.
    return first.addMonths((row - 1) * months);
}

Rows generate(const Generate& g)
{
    Rows rows;
    const auto c = count(g.count);
    // A count that is not a number makes one row.
    const int n = c.value_or(1);
    if (n <= 0)
        return rows;
    // The total at the account's decimals, split over the rows there are:
    // the last row takes what the equal shares leave, so the rows add up to
    // the total exactly.
    const auto typed = Runtime::Currency::fromText(g.total);
    // The typed total is first rounded to the decimals by a text round trip, which share's exact
    // division relies on; a total that is not a number leaves every amount empty.
    const auto total = typed ? Runtime::Currency::fromText(amountText(*typed, g.decimals)) : std::nullopt;
    const auto each = total ? std::optional(share(*total, n, g.decimals)) : std::nullopt;
    // A start that is not a number gives 0, so the first row is numbered from 0.
    const qint64 start = startNumber(g.start);
    const int months = interval(g.interval);
    for (int i = 1; i <= n; ++i) {
        Row r = emptyRow();
        r[Serial] = QString::number(i);
        r[Entered] = dateText(g.today);
        r[Payee] = g.payee;
        r[Bank] = g.bank;
        r[Cno] = chequeNo(start + i - 1);
        r[Ref] = g.reference;
        if (each) {
            // For 100.00 over 3 rows, each share is 33.33 and the last is 100.00 - 66.66 = 33.34.
            const qint64 last = total->raw() - each->raw() * (n - 1);
            r[Amount] = amountText(i < n ? *each : Runtime::Currency::fromRaw(last), g.decimals);
        }
        r[ChequeDate] = dateText(chequeDate(g.firstDate, months, i));
        rows << r;
    }
    return rows;
}

std::optional<Runtime::Currency> total(const Rows& rows)
{
    qint64 sum = 0;
    for (const Row& r : rows) {
        const auto v = Runtime::Currency::fromText(r.value(Amount));
        // A sum beyond the 64-bit range also gives nothing, like an amount that does not read as a
        // number.
        if (!v || __builtin_add_overflow(sum, v->raw(), &sum))
            return std::nullopt;
    }
    return Runtime::Currency::fromRaw(sum);
}

bool checkValid(const Rows& rows)
{
    for (const Row& r : rows)
        if (!Runtime::isNumber(r.value(Amount)) || !Runtime::isDate(r.value(ChequeDate)))
            return false;
    return true;
}

namespace {
bool positive(const Row& row)
{
    const auto v = Runtime::Currency::fromText(row.value(Amount));
    return v && v->raw() > 0;
}
}  // namespace

QList<int> notPositive(const Rows& rows)
{
    QList<int> out;
    for (int i = 0; i < rows.size(); ++i)
        if (!positive(rows[i]))
            out << i + 1;
    return out;
}

int firstNotPositive(const Rows& rows)
{
    for (int i = 0; i < rows.size(); ++i)
        if (!positive(rows[i]))
            return i + 1;
    return 0;
}

void editRow(Row& row, const QString& payee, const QString& amount, const QDate& date, const QString& cno,
             int decimals)
{
    row[Payee] = payee;
    const auto v = Runtime::Currency::fromText(amount);
    row[Amount] = v ? amountText(*v, decimals) : QStringLiteral("0.00");
    row[ChequeDate] = dateText(date);
    row[Cno] = cno;
}

QString cnoLeft(const QString& text)
{
    const auto n = Runtime::toNumber(text);
    return n ? Runtime::formatNumber(*n, u"000000") : QStringLiteral("000000");
}

void numberFrom(Rows& rows, qint64 first)
{
    for (int i = 0; i < rows.size(); ++i) {
        // Serials are rewritten too, so they run from 1 after a delete.
        rows[i][Serial] = QString::number(i + 1);
        rows[i][Cno] = chequeNo(first + i);
    }
}

void renumber(Rows& rows, const QString& start) { numberFrom(rows, startNumber(start)); }

bool takeAccount(Rows& rows, const QString& account, const QString& start)
{
    const bool other = std::any_of(rows.cbegin(), rows.cend(), [&account](const Row& r) {
        // The account is compared ignoring case; when every row matches, neither banks nor numbers
        // change.
        return r.value(Bank).compare(account, Qt::CaseInsensitive) != 0;
    });
    if (!other)
        return false;
    for (Row& r : rows)
        r[Bank] = account;
    // Once any row differs, every row is renumbered from start, including those already of the
    // account.
    renumber(rows, start);
    return true;
}

void numberBlank(Rows& rows, const QString& start)
{
    // A number typed on any row, above or below, is that row's leaf: a blank
    // row never takes it.
    QSet<qint64> carried;
    // With rows carrying 000005 and 000006, a start of 5 and two blank rows, the blanks take
    // 000007 and 000008.
    for (const Row& r : rows)
        if (const auto n = Runtime::toNumber(r.value(Cno)))
            carried.insert(qint64(Runtime::roundHalfAway(*n)));
    qint64 next = startNumber(start);
    for (Row& r : rows) {
        if (!r.value(Cno).trimmed().isEmpty())
            continue;
        while (carried.contains(next))
            ++next;
        r[Cno] = chequeNo(next++);
    }
}

Pasted paste(const QString& text, const QDate& today, const QString& bank, int decimals)
{
    Pasted out;
    QStringList lines = text.split(QLatin1Char('\n'));
    // Text with no line end gives no rows, and a last line without a line end is dropped.
    lines.removeLast();  // the text after the last line end
    for (QString line : std::as_const(lines)) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringList f = line.split(QLatin1Char('\t'));
        Row r = emptyRow();
        // Every line makes a row, so this is also the line number reported in refused.
        const int number = int(out.rows.size()) + 1;
        r[Serial] = QString::number(number);
        r[Entered] = dateText(today);
        r[Bank] = bank;
        r[Payee] = f.value(0);
        bool refused = false;
        if (f.size() > 1) {
            // An empty field is no date given; a text that is not a date is refused.
            const QDate d = Runtime::toDate(f[1]);
            refused = !d.isValid() && !f[1].trimmed().isEmpty();
            // An empty date field takes today's date; with fewer than two fields, the cheque date
            // stays empty.
            r[ChequeDate] = dateText(d.isValid() ? d : today);
        }
        r[Cno] = f.value(2);
        r[Ref] = f.value(3);
        if (f.size() > 4) {
            // An amount is taken only as written: more decimals than the
            // account has would be rounded to another cheque.
            const auto v = Runtime::exactAmount(f[4], decimals);
            // A number with too many decimals is refused, while a text that is no number at all is
            // kept as typed.
            if (v)
                r[Amount] = amountText(*v, decimals);
            else if (Runtime::isNumber(f[4]))
                refused = true;
            else
                r[Amount] = f[4];
        }
        if (refused)
            out.refused << number;
        out.rows << r;
    }
    if (!out.refused.isEmpty())
        out.rows.clear();
    return out;
}

}  // namespace Batch
