#include "data/ReportRole.h"

#include <QCryptographicHash>
#include <QSqlQuery>

#include "data/Db.h"
#include "data/DbHealth.h"
#include "data/SchemaCatalogue.h"

namespace Reports {

QString reportRole(const QString& database)
{
    const QString suffix = QStringLiteral("_report");
    // The server cuts a name past 63 bytes: a long database name keeps a
    // mark of the whole, so two long names never share one role.
    if ((database + suffix).toUtf8().size() <= 63)
        return database + suffix;
    const QString mark = QLatin1Char('_') + QString::fromLatin1(QCryptographicHash::hash(database.toUtf8(),
                                                                  QCryptographicHash::Sha1)
                                                                  .toHex()
                                                                  .left(8));
    QString head = database;
    while ((head + mark + suffix).toUtf8().size() > 63)
        head.chop(1);
    return head + mark + suffix;
}

QString reportRoleStatements(const QString& role, const QString& login)
{
    return QStringLiteral("CREATE ROLE %1 NOLOGIN; GRANT %1 TO %2;").arg(Schema::quotedName(role), Schema::quotedName(login));
}

bool ensureReportRole(const QSqlDatabase& db)
{
    if (Schema::engineOf(db) != Schema::Engine::PostgreSQL)
        return true;
    const QString role = reportRole(Db::scalar(db, QStringLiteral("SELECT current_database()")).toString());
    struct State {
        bool exists = false, usable = false, mayCreate = false, seesSchema = false;
        QString schema;
    };
    auto read = [&](State* st) {
        const Db::Snapshot s = Db::Snapshot::open(
            db,
            QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = ?), "
                           "EXISTS (SELECT 1 FROM pg_roles WHERE rolname = ? AND pg_has_role(current_user, oid, 'MEMBER')), "
                           "rolsuper OR rolcreaterole, "
                           "EXISTS (SELECT 1 FROM pg_roles WHERE rolname = ? AND "
                           "has_schema_privilege(oid, current_schema(), 'USAGE')), current_schema() "
                           "FROM pg_roles WHERE rolname = current_user"),
            {role, role, role});
        if (!s.ok() || s.isEmpty())
            return false;
        *st = {s.value(0).toBool(), s.value(1).toBool(), s.value(2).toBool(), s.value(3).toBool(), s.text(4)};
        return true;
    };
    State st;
    if (!read(&st))
        return false;
    if (!st.usable && st.mayCreate) {
        // Roles are the server's, not one transaction's: another desk may
        // make the same role at the same moment, so the outcome is read
        // afterwards.
        if (!st.exists) {
            const Db::ServerWatch watch(db);
            QSqlQuery(db).exec(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(Schema::quotedName(role)));
        }
        {
            const Db::ServerWatch watch(db);
            QSqlQuery(db).exec(QStringLiteral("GRANT %1 TO CURRENT_USER").arg(Schema::quotedName(role)));
        }
        if (!read(&st))
            return false;
    }
    // The role finds the tables' names (and so a template's read of one is
    // refused as what it is), though it may read none of them. Where the
    // login may not grant that, such a read is refused as a name unknown.
    if (st.usable && !st.seesSchema && !st.schema.isEmpty()) {
        const Db::ServerWatch watch(db);
        QSqlQuery(db).exec(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(Schema::quotedName(st.schema), Schema::quotedName(role)));
    }
    return st.usable;
}

}  // namespace Reports
