#include "reportguard/ReportScope.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QTimeZone>
#include <QUuid>

#include <sqlite3.h>

#include "data/Db.h"
#include "data/ReportRole.h"
#include "data/SchemaCatalogue.h"
#include "runtime/ErrorDetail.h"

namespace Reports {

namespace {

// How long the views' drop may take once the reading is over.
constexpr int kDropMs = 2000;

// How much sooner than the statement a wait on a lock ends.
constexpr qint64 kLockMarginMs = 500;

// The temporary table that holds the company the views show.
const QString kCompanyTable = QStringLiteral("quillet_company");

// Sets the reading's time zone to the desk's: by its name where the server
// knows that name and agrees on its offset now, else by the offset alone
// (`fixed`), so today is the desk's date whatever the server's zone files.
// An unknown name is no failure of the reading.
const QString kZoneFunction = QStringLiteral(
    "CREATE FUNCTION pg_temp.quillet_zone(zone text, fixed text, seconds integer) RETURNS void LANGUAGE plpgsql AS "
    "'BEGIN BEGIN PERFORM set_config(''TimeZone'', zone, true); EXCEPTION WHEN OTHERS THEN NULL; END; "
    "IF extract(timezone FROM now()) <> seconds THEN PERFORM set_config(''TimeZone'', fixed, true); END IF; END'");
const QString kDropZoneFunction = QStringLiteral("DROP FUNCTION IF EXISTS pg_temp.quillet_zone(text, text, integer)");

// The desk's time zone as the server reads one: its name ("Asia/Kolkata")
// and its offset now as a zone of its own ("<+0530>-05:30:00", east of UTC).
struct DeskZone {
    QString name;
    QString fixed;
    int seconds = 0;
};

DeskZone deskZone()
{
    DeskZone z;
    z.name = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    z.seconds = QDateTime::currentDateTime().offsetFromUtc();
    const int east = qAbs(z.seconds);
    const QChar sign = z.seconds < 0 ? QLatin1Char('-') : QLatin1Char('+');
    const QChar posix = z.seconds < 0 ? QLatin1Char('+') : QLatin1Char('-');
    z.fixed = QStringLiteral("<%1%2%3>%4%5:%3:%6")
                  .arg(sign)
                  .arg(east / 3600, 2, 10, QLatin1Char('0'))
                  .arg(east / 60 % 60, 2, 10, QLatin1Char('0'))
                  .arg(posix)
                  .arg(east / 3600, 2, 10, QLatin1Char('0'))
                  .arg(east % 60, 2, 10, QLatin1Char('0'));
    return z;
}

// The server's transaction that makes or drops the views: writable (the
// report connection's transactions are read-only by default) and bounded by
// `deadline`.
bool writableWithin(const QSqlDatabase& db, const QDeadlineTimer& deadline, QString* error)
{
    return Db::exec(db, QStringLiteral("SET TRANSACTION READ WRITE"), {}, error) &&
           boundByDeadline(db, deadline, error) &&
           // Dropping what is not there is no news.
           Db::exec(db, QStringLiteral("SET LOCAL client_min_messages = warning"), {}, error);
}

}  // namespace

const QStringList& reportTables()
{
    static const QStringList tables = {
        QStringLiteral("tblCompMain"), QStringLiteral("tblAccount"),   QStringLiteral("tblChequeDet"),
        QStringLiteral("tblPartyName"), QStringLiteral("tblPV"),       QStringLiteral("tblPVDet"),
        QStringLiteral("tblRV"),       QStringLiteral("tblRVDet"),
    };
    return tables;
}


bool isReportTable(const QString& name) { return reportTables().contains(name, Qt::CaseInsensitive); }

bool isCompanyTable(const QString& name) { return name.compare(kCompanyTable, Qt::CaseInsensitive) == 0; }

CompanyScope::CompanyScope(const QSqlDatabase& db, int companyKey, const QDeadlineTimer& deadline,
                           const QStringList& alsoMake, const QStringList& alsoDrop)
    : m_db(db), m_alsoDrop(alsoDrop)
{
    m_server = Schema::engineOf(db) == Schema::Engine::PostgreSQL;
    const QString temp = m_server ? QStringLiteral("pg_temp") : QStringLiteral("temp");
    alias = QStringLiteral("q") + QUuid::createUuid().toString(QUuid::Id128);
    QString real = alias;
    if (!m_server) {
        // Attached with the connection's own flags: read-only on the
        // report connection.
        sqlite3* handle = Db::sqliteHandle(db);
        const char* file = handle ? sqlite3_db_filename(handle, "main") : nullptr;
        if (!file || !*file) {
            m_error = QStringLiteral("the report data source has no database file");
            return;
        }
        if (!Db::exec(db, QStringLiteral("ATTACH DATABASE ? AS %1").arg(alias), {QString::fromUtf8(file)}, &m_error))
            return;
        m_attached = true;
    }
    // On the server all of it in one transaction under the reading's
    // deadline, from its first statement on.
    Db::Transaction tx(db);
    m_error = tx.error();
    if (m_error.isEmpty() && m_server) {
        if (!writableWithin(db, deadline, &m_error))
            return;
        schema = Db::scalar(db, QStringLiteral("SELECT current_schema()"), {}, QVariant(), &m_error).toString();
        if (!m_error.isEmpty() || !findRole(db))
            return;
        real = db.driver()->escapeIdentifier(schema, QSqlDriver::TableName);
    }
    if (!m_error.isEmpty())
        return;
    const QString ofCompany = QStringLiteral("(SELECT id FROM %1.%2 %3)").arg(temp, kCompanyTable, alias);
    QStringList statements = dropStatements();
    statements << QStringLiteral("CREATE TEMP TABLE %1 (id INTEGER)").arg(kCompanyTable);
    const int made = int(statements.size());
    for (const QString& t : reportTables()) {
        QString rows;
        if (t == QLatin1String("tblPVDet") || t == QLatin1String("tblRVDet")) {
            // A voucher's lines belong to the company of their voucher.
            const QString voucher = t.chopped(3);
            rows = QStringLiteral("%1auto IN (SELECT chkAutokey FROM %2.%3 %4 WHERE compAutokey = %5)")
                       .arg(voucher.mid(3).toLower(), real, voucher, alias, ofCompany);
        } else {
            rows = QStringLiteral("%1.compAutokey = %2").arg(alias, ofCompany);
        }
        // On the server a barrier: no condition of the template that
        // might fail on a value (a cast, say, whose message quotes it)
        // runs on another company's row before the view's own.
        statements << QStringLiteral("CREATE TEMP VIEW %1%2 AS SELECT * FROM %3.%1 %4 WHERE %5")
                          .arg(t, m_server ? QStringLiteral(" WITH (security_barrier)") : QString(), real, alias,
                               rows);
        // The report role reads these views and nothing else; the views
        // read their tables with the login's rights.
        if (m_server)
            statements << QStringLiteral("GRANT SELECT ON pg_temp.%1 TO %2").arg(t, Schema::quotedName(role));
    }
    if (m_server)
        statements << kZoneFunction << alsoMake;
    m_made = true;
    for (int i = 0; i < statements.size() && m_error.isEmpty(); ++i) {
        Db::exec(db, statements.at(i), {}, &m_error);
        if (i + 1 == made && m_error.isEmpty())
            Db::exec(db, QStringLiteral("INSERT INTO %1.%2 (id) VALUES (?)").arg(temp, kCompanyTable), {companyKey},
                     &m_error);
    }
    if (m_error.isEmpty())
        tx.commit(&m_error);
}

CompanyScope::~CompanyScope()
{
    if (m_made) {
        // Its own short bound, whatever is left of the reading's: nothing
        // but this session reads what it drops.
        Db::Transaction tx(m_db);
        if (m_server)
            writableWithin(m_db, QDeadlineTimer(kDropMs), nullptr);
        for (const QString& statement : dropStatements())
            Db::exec(m_db, statement);
        tx.commit();
    }
    if (m_attached)
        Db::exec(m_db, QStringLiteral("DETACH DATABASE %1").arg(alias));
}

Refusal CompanyScope::failure() const
{
    if (!m_noRole.isEmpty())
        return refused(Reason::NoRole, m_noRole);
    if (lockWaitEnded(m_error)) {
        const Db::Told told = Db::splitDetail(m_error);
        return refused(Reason::Locked, QString(), told.detail.isEmpty() ? told.text : told.detail);
    }
    return m_error.isEmpty() ? Refusal() : refused(Reason::Database, m_error);
}

bool CompanyScope::viewRead(const QString& relationSchema, const QString& relation, const QString& readAlias) const
{
    static const QRegularExpression numbered(QStringLiteral("^_[0-9]+$"));
    if (!readAlias.startsWith(alias) ||
        (readAlias.size() > alias.size() && !numbered.match(readAlias.mid(alias.size())).hasMatch()))
        return false;
    if (relationSchema.startsWith(QLatin1String("pg_temp")))
        return relation == kCompanyTable;
    return relationSchema == schema && isReportTable(relation);
}

// The database's report role, when the login may switch to it; else the
// failure names the two statements that make it so.
bool CompanyScope::findRole(const QSqlDatabase& db)
{
    const Db::Snapshot s = Db::Snapshot::open(
        db, QStringLiteral("SELECT current_database(), current_user"), {});
    if (!s.ok() || s.isEmpty()) {
        m_error = s.error();
        return false;
    }
    role = reportRole(s.text(0));
    const Db::Snapshot state = Db::Snapshot::open(
        db,
        QStringLiteral("SELECT count(*), count(*) FILTER (WHERE pg_has_role(current_user, oid, 'MEMBER')) "
                       "FROM pg_roles WHERE rolname = ?"),
        {role});
    if (!state.ok() || state.isEmpty()) {
        m_error = state.error();
        return false;
    }
    // Only what is missing: once another desk's login made the role, making
    // it again would fail and grant nothing.
    if (state.value(1).toInt() == 0)
        m_noRole = state.value(0).toInt() > 0
                       ? QStringLiteral("GRANT %1 TO %2;").arg(Schema::quotedName(role), Schema::quotedName(s.text(1)))
                       : reportRoleStatements(role, s.text(1));
    return m_noRole.isEmpty();
}

QStringList CompanyScope::dropStatements() const
{
    const QString temp = m_server ? QStringLiteral("pg_temp") : QStringLiteral("temp");
    QStringList statements;
    for (const QString& t : reportTables())
        statements << QStringLiteral("DROP VIEW IF EXISTS %1.%2").arg(temp, t);
    if (m_server)
        statements << kDropZoneFunction << m_alsoDrop;
    statements << QStringLiteral("DROP TABLE IF EXISTS %1.%2").arg(temp, kCompanyTable);
    return statements;
}

bool boundByDeadline(const QSqlDatabase& db, const QDeadlineTimer& deadline, QString* error)
{
    // The statement's bound is what is left; a lock wait's a little less,
    // so that the server tells a wait that began with the statement as one.
    const qint64 statementMs = qMax(qint64(1), deadline.remainingTime());
    const qint64 lockMs = qMax(qint64(1), statementMs - qMin(kLockMarginMs, statementMs / 2));
    return Db::exec(db, QStringLiteral("SELECT set_config('statement_timeout', ?, true), set_config('lock_timeout', ?, true)"),
                    {QString::number(statementMs), QString::number(lockMs)}, error);
}

bool asReportReading(const QSqlDatabase& db, const CompanyScope& scope, const QDeadlineTimer& deadline,
                     qint64 workMemKb, QString* error)
{
    // Every planner setting at the server's own default first: a login's
    // enable_seqscan = off, its costs or its collapse limits would plan the
    // template otherwise than the plan that was judged.
    static const QString planner = QStringLiteral(
        "SELECT count(set_config(name, boot_val, true)) FROM pg_settings WHERE context = 'user' AND "
        "(category LIKE 'Query Tuning%' OR category = 'Developer Options')");
    // No JIT compiler (it looks at no cancel while it compiles); the C locale
    // and the server's own date and interval styles (and the desk's zone,
    // below), so no setting of the login reaches a value or a message;
    // the memory each step of the plan that keeps rows may hold, of the
    // reading's budget; the generic plan, so the reading runs the plan that
    // was judged.
    static const QString settings = QStringLiteral(
        "SELECT set_config('jit', 'off', true), "
        "set_config('TimeZone', 'UTC', true), set_config('DateStyle', 'ISO, YMD', true), "
        "set_config('IntervalStyle', 'postgres', true), set_config('extra_float_digits', '1', true), "
        "set_config('lc_time', 'C', true), set_config('lc_monetary', 'C', true), "
        "set_config('lc_numeric', 'C', true), set_config('work_mem', ? || 'kB', true), "
        "set_config('plan_cache_mode', 'force_generic_plan', true)");
    // What a text means (NULL compared with "=", backslashes in quotes, the
    // names of zones, NULL in an array, the server's own functions before
    // any a login's schema holds), and no table that only the planner's
    // estimates size: a hash join, a hashed grouping or set operation grows
    // past any bound on a key the estimates missed, where a sort spills to
    // disk. One server process: no parallel workers beside it.
    static const QString meaning = QStringLiteral(
        "SELECT set_config('transform_null_equals', 'off', true), set_config('standard_conforming_strings', 'on', true), "
        "set_config('backslash_quote', 'safe_encoding', true), set_config('array_nulls', 'on', true), "
        "set_config('quote_all_identifiers', 'off', true), set_config('timezone_abbreviations', 'Default', true), "
        "set_config('bytea_output', 'hex', true), set_config('xmloption', 'content', true), "
        "set_config('xmlbinary', 'base64', true), set_config('row_security', 'on', true), "
        "set_config('synchronize_seqscans', 'on', true), set_config('exit_on_error', 'off', true), "
        "set_config('enable_hashjoin', 'off', true), set_config('enable_hashagg', 'off', true), "
        "set_config('hash_mem_multiplier', '1', true), set_config('max_parallel_workers_per_gather', '0', true), "
        "set_config('search_path', 'pg_catalog, ' || quote_ident(?), true)");
    // Temporary files and the messages' language are set only by a login
    // that may (a superuser's); for any other the administrator sets
    // temp_file_limit for the login.
    static const QString superuserSettings = QStringLiteral(
        "SELECT set_config('temp_file_limit', '100MB', true), set_config('lc_messages', 'C', true) "
        "FROM pg_roles WHERE rolname = current_user AND rolsuper");
    // Today, now() and their spellings are the desk's: its own time zone.
    const DeskZone zone = deskZone();
    return boundByDeadline(db, deadline, error) && Db::exec(db, planner, {}, error) &&
           Db::exec(db, settings, {QString::number(workMemKb)}, error) &&
           Db::exec(db, meaning, {scope.schema}, error) &&
           Db::exec(db, QStringLiteral("SELECT pg_temp.quillet_zone(?, ?, ?)"), {zone.name, zone.fixed, zone.seconds},
                    error) &&
           Db::exec(db, superuserSettings, {}, error) &&
           Db::exec(db, QStringLiteral("SELECT set_config('role', ?, true)"), {scope.role}, error);
}

}  // namespace Reports
