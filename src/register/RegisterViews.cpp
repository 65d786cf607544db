/*
 * Builds the SQL of the register's views. build() gathers each view's list conditions and
 * positional parameters in a Where, and for DayWise and Interval a second Where for the
 * brought-forward sums of the rows before the period. listStatement and listSums share the query's
 * where and parameters, so the list and its totals cover the same rows. exactSums rewrites a sums
 * statement to add amounts in thousandths at each account's decimals, which accountDecimals reads;
 * bankDivisor and findNumber answer the bank's divisor and a typed cheque number.
 */
#include "register/RegisterViews.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <limits>

#include "data/Db.h"
#include "data/SchemaCatalogue.h"
#include "runtime/Numbers.h"

namespace Register {

namespace {

// The undated security cheques carry this cheque date; the date views and
// the brought-forward sums leave them out.
const QDate kSecurityDay(2000, 1, 1);

// Conditions and values are appended together and in order, so each ? lines up with its value.
struct Where {
    QStringList parts;
    QVariantList params;
    // The index into params of a day range's lower bound, by column.
    QHash<QString, int> lowParam;  // column -> its lower bound's parameter
    void add(const QString& cond, const QVariantList& values = {})
    {
        parts << cond;
        params << values;
    }
    // [first, last], whatever time of day the column holds.
    void days(const QString& column, const QDate& first, const QDate& last)
    {
        // Recorded before add, so it points at first: with two values already bound, the index is
        // 2.
        lowParam.insert(column, int(params.size()));
        // Half-open to the next day: first = last = one day covers every time of that day.
        add(QStringLiteral("%1 >= ? AND %1 < ?").arg(column), {first, last.addDays(1)});
    }
    void text(const QString& column, const QString& value)
    {
        // "All" adds no condition.
        if (!isAll(value))
            add(Db::ciEquals(column), {value});
    }
    void notSecurity()
    {
        add(QStringLiteral("NOT (c.cdate >= ? AND c.cdate < ?)"), {kSecurityDay, kSecurityDay.addDays(1)});
    }
    void bankKey(const QString& bank, int key)
    {
        // Filters by the account key the caller passes, not by the bank's text.
        if (!isAll(bank))
            add(QStringLiteral("c.AccAutokey = ?"), {key});
    }
    QString sql() const { return parts.join(QStringLiteral(" AND ")); }
};

Statement sums(const Where& w)
{
    // Only the two amount sums, on the same join as the list.
    return {QStringLiteral("SELECT SUM(c.amt), SUM(c.amtRec)") + fromJoin() + QStringLiteral(" WHERE ") + w.sql(),
            w.params};
}

}  // namespace

// Matches "All" exactly, case included.
bool isAll(const QString& text) { return text == QLatin1String("All"); }

QString fromJoin()
{
    return QStringLiteral(" FROM tblChequeDet c INNER JOIN tblLogin l ON c.userAutokey = l.UserAutokey");
}

QString selectHead()
{
    return QStringLiteral("SELECT c.CAutokey, c.odate, c.party, c.cdate, c.bank, c.cno, c.amt, l.username1, c.ref,"
                          " c.amtRec, c.status, c.AccAutokey") +
           fromJoin();
}

ListQuery build(View view, const Filters& f, int company, int bankKey)
{
    ListQuery q;
    q.company = company;
    Where list;
    Where bf;
    switch (view) {
    case View::DayWise:
        list.days(QStringLiteral("c.cdate"), f.day, f.day);
        list.text(QStringLiteral("c.bank"), f.bank);
        list.text(QStringLiteral("c.party"), f.party);
        list.add(QStringLiteral("c.compAutokey = ?"), {company});
        q.orderColumn = QStringLiteral("c.cdate");
        // DayWise carries forward every earlier cheque date, security cheques left out.
        bf.add(QStringLiteral("c.cdate < ?"), {f.day});
        bf.notSecurity();
        bf.bankKey(f.bank, bankKey);
        bf.text(QStringLiteral("c.party"), f.party);
        bf.add(QStringLiteral("c.compAutokey = ?"), {company});
        q.broughtForward = sums(bf);
        break;
    case View::Interval:
        list.days(QStringLiteral("c.odate"), f.from, f.to);
        list.text(QStringLiteral("c.bank"), f.bank);
        list.text(QStringLiteral("c.party"), f.party);
        list.add(QStringLiteral("c.compAutokey = ?"), {company});
        list.text(QStringLiteral("c.status"), f.status);
        list.text(QStringLiteral("l.username1"), f.user);
        q.orderColumn = QStringLiteral("c.odate");
        // The status and user filter the list, not the sums.
        bf.add(QStringLiteral("c.odate < ?"), {f.from});
        bf.bankKey(f.bank, bankKey);
        bf.text(QStringLiteral("c.party"), f.party);
        bf.notSecurity();
        bf.add(QStringLiteral("c.compAutokey = ?"), {company});
        q.broughtForward = sums(bf);
        break;
    case View::Prepared:
        list.days(QStringLiteral("c.odate"), f.day, f.day);
        // Unlike the other views, Prepared filters the bank by account key.
        list.bankKey(f.bank, bankKey);
        list.text(QStringLiteral("c.party"), f.party);
        list.add(QStringLiteral("c.compAutokey = ?"), {company});
        list.text(QStringLiteral("c.status"), f.status);
        q.orderColumn = QStringLiteral("c.cdate");
        // Cheque dates may be missing here; those rows come first.
        q.orderMayBeNull = true;
        break;
    case View::Find:
        list.add(QStringLiteral("c.cno = ?"), {f.number});
        list.add(QStringLiteral("c.compAutokey = ?"), {company});
        q.orderColumn = QStringLiteral("c.cdate");
        q.orderMayBeNull = true;
        break;
    case View::Security:
        // The flag is compared as the text "1".
        list.add(QStringLiteral("c.sec = ?"), {QStringLiteral("1")});
        list.days(QStringLiteral("c.cdate"), f.from, f.to);
        list.text(QStringLiteral("c.bank"), f.bank);
        list.text(QStringLiteral("c.party"), f.party);
        list.add(QStringLiteral("c.compAutokey = ?"), {company});
        q.orderColumn = QStringLiteral("c.cdate");
        break;
    }
    q.where = list.sql();
    q.params = list.params;
    // -1 when the order column has no day range: Prepared ranges odate but orders by cdate;
    // DayWise's cdate bound is parameter 0.
    q.orderLowParam = list.lowParam.value(q.orderColumn, -1);
    return q;
}

Statement listStatement(const ListQuery& q)
{
    // CAutokey after the order column gives rows with equal dates a fixed order.
    return {selectHead() + QStringLiteral(" WHERE ") + q.where + QStringLiteral(" ORDER BY ") + q.orderColumn +
                (q.orderMayBeNull ? QStringLiteral(" NULLS FIRST") : QString()) +
                QStringLiteral(", c.CAutokey"),
            q.params};
}

Statement listSums(const ListQuery& q)
{
    // The same where and parameters, so COUNT(*) is the list's row count.
    return {QStringLiteral("SELECT SUM(c.amt), SUM(c.amtRec), COUNT(*)") + fromJoin() + QStringLiteral(" WHERE ") +
                q.where,
            q.params};
}

Decimals accountDecimals(const QSqlDatabase& db, int company, QString* error)
{
    // An account's first settings row decides, as for the bank lookup.
    const Db::Snapshot rs = Db::Snapshot::open(
        db,
        QStringLiteral("SELECT s.AccAutokey, s.ar FROM tblBankSettings s INNER JOIN tblAccount a"
                       " ON a.AccAutokey = s.AccAutokey WHERE a.compAutokey = ? ORDER BY s.BSAutokey"),
        {company});
    // On failure the error is set and whatever rows the snapshot holds are still read.
    if (!rs.ok() && error)
        *error = rs.error();
    Decimals out;
    QSet<int> seen;
    for (int i = 0; i < rs.count(); ++i) {
        const int key = rs.at(i, 0).toInt();
        // Rows are in BSAutokey order, so only an account's first settings row counts.
        if (seen.contains(key))
            continue;
        seen.insert(key);
        // Only three-decimal accounts are kept; any key absent means 2.
        if (Runtime::amountDecimals(rs.at(i, 1).toString()) == 3)
            out.insert(key, 3);
    }
    return out;
}

Statement exactSums(const QSqlDatabase& db, const Statement& sums, const Decimals& decimals)
{
    // Each row's decimals: 3 for the keys of three-decimal accounts.
    QString d = QStringLiteral("2");
    QVariantList dParams;
    if (!decimals.isEmpty()) {
        QStringList marks;
        QList<int> keys = decimals.keys();
        // Sorted, so the statement and its parameters come out the same for the same accounts.
        std::sort(keys.begin(), keys.end());
        for (int key : keys) {
            marks << QStringLiteral("?");
            dParams << key;
        }
        d = QStringLiteral("(CASE WHEN c.AccAutokey IN (%1) THEN 3 ELSE 2 END)").arg(marks.join(QLatin1Char(',')));
    }
    const bool pg = Schema::engineOf(db) == Schema::Engine::PostgreSQL;
    auto total = [&](const char* column) {
        const QString sum = QStringLiteral("SUM(%1)").arg(Db::thousandths(db, QString::fromLatin1(column), d));
        // On PostgreSQL each sum is cast to bigint.
        return pg ? QStringLiteral("CAST(%1 AS bigint)").arg(sum) : sum;
    };
    // Keeps the given statement's FROM and WHERE, so its text must hold " FROM ".
    const int from = sums.sql.indexOf(QLatin1String(" FROM "));
    Statement out;
    out.sql = QStringLiteral("SELECT ") + total("c.amt") + QStringLiteral(", ") + total("c.amtRec") +
              QStringLiteral(", COUNT(*), MAX(") + d + QLatin1Char(')') + sums.sql.mid(from);
    // d appears three times before the WHERE (both totals and MAX), so its keys are bound three
    // times ahead of the sums' own.
    out.params = dParams + dParams + dParams + sums.params;
    return out;
}

QString bankDivisor(const QSqlDatabase& db, const QString& bankText, int bankKey)
{
    const QString hundred = QStringLiteral("100");
    if (isAll(bankText))
        return hundred;
    const QString ar = Db::scalar(db,
                                  QStringLiteral("SELECT ar FROM tblBankSettings WHERE AccAutokey = ?"
                                                 " ORDER BY BSAutokey LIMIT 1"),
                                  {bankKey})
                           .toString();
    // An account with no settings row, or an empty ar, divides by 100.
    return ar.isEmpty() ? hundred : ar;
}

std::optional<FindNumber> findNumber(const QString& typed)
{
    const auto value = Runtime::toNumber(typed);
    if (!value)
        return std::nullopt;
    FindNumber out;
    // The box's text is made with the six-zero pattern, and the number searched is read back from
    // that text, so both agree.
    out.boxText = Runtime::formatNumber(*value, u"000000");
    const auto shown = Runtime::toNumber(out.boxText);
    // A value outside qint32 finds nothing.
    if (!shown || *shown < std::numeric_limits<qint32>::min() || *shown > std::numeric_limits<qint32>::max())
        return std::nullopt;
    // Rounded half to even.
    out.number = int(Runtime::roundHalfEven(*shown));
    return out;
}

}  // namespace Register
