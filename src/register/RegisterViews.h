#pragma once
// The register's five views as statements: which cheques each lists, in
// which order, and which sums it brings forward. Every value is bound; dates
// are compared on the column itself (a day is [day, day + 1)), so the
// indexes on (compAutokey, date) serve both the condition and the order.
// Bank, party, status and user texts compare without regard to letter case;
// the word "All", exactly so, drops the condition.

#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <optional>

namespace Register {

enum class View { DayWise = 0, Interval = 1, Prepared = 2, Find = 3, Security = 4 };

// What a view's controls hold at the moment of a refresh.
struct Filters {
    QString bank = QStringLiteral("All");
    QString party = QStringLiteral("All");
    QString status = QStringLiteral("All");  // "Interval" and "Prepared"
    QString user = QStringLiteral("All");    // "Interval"
    QDate day;   // "Day Wise" (cheque date), "Prepared" (entry date)
    QDate from;  // "Interval" (entry date), "Security Cheque" (cheque date)
    QDate to;
    int number = 0;  // "Find"
};

bool isAll(const QString& text);

struct Statement {
    QString sql;
    QVariantList params;
    bool isEmpty() const { return sql.isEmpty(); }
};

// A view's list as the pieces a paged read needs: the rows are
// "<select> WHERE <where> ORDER BY <orderColumn>, c.CAutokey"; a page goes on
// after the last row read by (orderColumn, CAutokey).
struct ListQuery {
    int company = 0;
    QString where;
    QVariantList params;
    QString orderColumn;       // "c.odate" or "c.cdate"
    bool orderMayBeNull = false;  // nulls come first on both engines
    // The parameter holding the order column's lower bound, -1 for none: a
    // page raises it to the last row read, so the index seeks to the page.
    int orderLowParam = -1;
    Statement broughtForward;     // empty when the view brings nothing forward
};

// The columns every list returns, in this order (the account's key last).
enum Col { CAutokey, odate, party, cdate, bank, cno, amt, username1, ref, amtRec, Status, AccKey, ColCount };
QString selectHead();
// "SELECT ... FROM tblChequeDet c INNER JOIN tblLogin l ON ..." without the
// select list, for statements of other columns.
QString fromJoin();

// bankKey: the key of the company's account named f.bank (0 when none),
// which the brought-forward sums and the "Prepared" list compare.
ListQuery build(View view, const Filters& f, int company, int bankKey);

// The whole list as one statement (tests, benchmarks).
Statement listStatement(const ListQuery& q);
// The list's sums and row count as plain SQL sums (benchmarks compare).
Statement listSums(const ListQuery& q);

// Decimals of the company's accounts that have three (divisor "1000"), by
// account key; every other account has two.
using Decimals = QHash<int, int>;
Decimals accountDecimals(const QSqlDatabase& db, int company, QString* error = nullptr);
// A sums statement (brought forward or the list's) made exact: one row of
// issued and received totals in thousandths, each row rounded to its own
// account's decimals first (null when no row has an amount), the row count,
// and the most decimals among the rows summed (2 or 3; null for no row).
Statement exactSums(const QSqlDatabase& db, const Statement& sums, const Decimals& decimals);

// The divisor the grid writes amounts with after a bank is chosen on "Day
// Wise" or "Interval": "100" for "All", for an account without print
// settings and for an empty divisor; otherwise the divisor of the settings
// of the account with key bankKey.
QString bankDivisor(const QSqlDatabase& db, const QString& bankText, int bankKey);

// "Find": the typed number made into the box's six-digit text and the number
// searched for; nothing when the text is not a number or leaves the 32-bit
// range.
struct FindNumber {
    QString boxText;
    int number = 0;
};
std::optional<FindNumber> findNumber(const QString& typed);

}  // namespace Register
