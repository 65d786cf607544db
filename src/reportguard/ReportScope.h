#pragma once
// The report tables as the login's company sees them, for one reading, and
// on the server the report role the reading runs as.

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "reportguard/ReportRefusal.h"

namespace Reports {

// The tables a voucher or cheque report reads; every other table (the
// logins, the layouts, the engine's own catalogue) is closed to templates.
const QStringList& reportTables();
bool isReportTable(const QString& name);

// The temporary table that holds the company the views show.
bool isCompanyTable(const QString& name);

// The report tables as the login's company sees them: under each table's
// own name a temporary view of that company's rows, which a name without a
// database or schema reaches first on both engines (SQLite looks in temp
// first, the server in its session's pg_temp). The real tables are read
// only through these views, by a name drawn anew for each reading, so no
// template can write it: on SQLite the views read the main file attached
// under that name, on the server every read of them in the plan carries it
// as the views' own alias.
class CompanyScope {
public:
    // On the server `alsoMake` runs with the views and `alsoDrop` when they
    // go (what the reading needs beside them in the session's temp schema).
    // Every statement that makes them runs within the reading's `deadline`
    // (boundByDeadline): a report table another session holds keeps them
    // waiting no longer.
    CompanyScope(const QSqlDatabase& db, int companyKey, const QDeadlineTimer& deadline,
                 const QStringList& alsoMake = {}, const QStringList& alsoDrop = {});
    ~CompanyScope();
    CompanyScope(const CompanyScope&) = delete;
    CompanyScope& operator=(const CompanyScope&) = delete;

    // Whether a read the server's plan shows is one these views make.
    bool viewRead(const QString& relationSchema, const QString& relation, const QString& readAlias) const;

    // Why the views could not be made (Reason::None when they were).
    Refusal failure() const;
    QString schema;  // the server's schema of the real tables
    QString alias;
    QString role;    // the server's report role, which the reading runs as

private:
    // The database's report role, when the login may switch to it; else the
    // failure names the two statements that make it so.
    bool findRole(const QSqlDatabase& db);

    // The statements that drop the views and what goes with them.
    QStringList dropStatements() const;

    QSqlDatabase m_db;
    QStringList m_alsoDrop;
    QString m_error;
    QString m_noRole;
    bool m_server = false;
    bool m_made = false;
    bool m_attached = false;
};

// For the rest of the server's transaction: each statement ends by what is
// left of `deadline` (statement_timeout), and a wait on another session's
// lock a little before (lock_timeout), so that a statement kept waiting on a
// lock from its start is told as that wait (Reason::Locked), not as the
// time limit. False with the database's reason.
bool boundByDeadline(const QSqlDatabase& db, const QDeadlineTimer& deadline, QString* error);

// For the rest of the transaction, before anything of the template is
// planned: the settings every reading runs under (whatever the login's own),
// bounded by `deadline` (boundByDeadline) and with work_mem of `workMemKb`
// (each step of the plan that keeps rows in memory holds at most that), then
// SET LOCAL ROLE to the report role, so every query the statement makes,
// whatever it calls, has that role's rights. The plan check and the reading
// both take these.
bool asReportReading(const QSqlDatabase& db, const CompanyScope& scope, const QDeadlineTimer& deadline,
                     qint64 workMemKb, QString* error);

}  // namespace Reports
