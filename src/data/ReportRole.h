#pragma once
// The server's report role: the login a report template's reading runs as.

#include <QSqlDatabase>
#include <QString>

namespace Reports {

// On a database server, the role a report template's reading runs as: one
// per database (roles belong to the whole server), named from the database.
// It logs in nowhere and holds no right of its own; each reading grants it
// the login company's report views alone.
QString reportRole(const QString& database);
// Makes the report role of the connection's database, and lets the login
// switch to it, where the login may create roles; elsewhere the server's
// administrator does (reportRoleStatements). Nothing on SQLite. True when the
// login can switch to the role afterwards.
bool ensureReportRole(const QSqlDatabase& db);
// The two statements that make the report role and let `login` use it, for
// the administrator of a server where the program's login may not.
QString reportRoleStatements(const QString& role, const QString& login);

}  // namespace Reports
