#pragma once
// The cheque date pattern: kept program-wide as Settings\dFormat and per
// account as tblBankSettings.orient. Patterns are written as the users know
// them ("dd-MM-yyyy", "dd-MMM-yyyy", "MM-dd-yyyy"); a date pattern has no
// time in it, so "m" and "mm" always mean the month, never minutes, and the
// letters d, m and y count in either case.

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace ChequeDate {

inline const QString kDefault = QStringLiteral("dd-MM-yyyy");

// The patterns the date dialog offers.
QStringList offered();

// The same pattern in Qt's date-format syntax (for QDate::toString and a
// date editor's display format); any other letter is kept as a literal.
QString toQtPattern(const QString& pattern);

// The date written by the pattern; month names are English, whatever the
// machine's locale.
QString format(const QDate& date, const QString& pattern);

// The account's pattern (orient); nullopt when the account has no settings
// row or the pattern is empty. Key 0 names no account.
std::optional<QString> accountPattern(const QSqlDatabase& db, int accKey, QString* error = nullptr);

// Stores the pattern program-wide, and into the account's row when it has
// one (key 0: program-wide only). False, with the reason, when the database
// refused it; the program-wide value is stored by then. A pattern too long
// for the row's column is refused before anything is stored.
bool change(const QSqlDatabase& db, int accKey, const QString& pattern, QString* error = nullptr);

}  // namespace ChequeDate
