#include "data/DbStatements.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <limits>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include "data/ColumnFit.h"
#include "data/DbCore.h"
#include "data/DbFailure.h"
#include "data/DbHealth.h"
#include "data/RegisterChanges.h"
#include "data/SchemaCatalogue.h"
#include "runtime/Numbers.h"

namespace Db {
namespace detail {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Connections belong to one thread each; the registry itself is shared.
struct Registry {
    QMutex mutex;
    QHash<QString, std::shared_ptr<Conn>> conns;
    quint64 generation = 0;
};

Registry& registry()
{
    // Never destroyed: statements must not outlive the connections at exit.
    static Registry* r = new Registry;
    return *r;
}

constexpr int kMaxStatements = 256;

quintptr handleOf(const QSqlDatabase& db)
{
    const QSqlDriver* drv = db.driver();
    if (!drv || !db.isOpen())
        return 0;
    const QVariant h = drv->handle();
    if (!h.isValid() || !h.constData())
        return 0;
    return reinterpret_cast<quintptr>(*static_cast<void* const*>(h.constData()));
}

std::shared_ptr<Conn> conn(const QSqlDatabase& db)
{
    QSqlDriver* drv = db.driver();
    const quintptr h = handleOf(db);
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    std::shared_ptr<Conn>& slot = r.conns[db.connectionName()];
    if (!slot || slot->driver != drv || slot->handle != h) {
        auto fresh = std::make_shared<Conn>();
        fresh->driver = drv;
        fresh->handle = h;
        if (slot && slot->depth > 0) {
            // The connection went under an open transaction: that is lost, and
            // nothing may run outside it until it ends.
            fresh->depth = slot->depth;
            fresh->generation = slot->generation;
            fresh->brokenTx = slot->brokenTx.isEmpty()
                                  ? QStringLiteral("The connection to the database was lost during a transaction.")
                                  : slot->brokenTx;
        } else {
            fresh->generation = ++r.generation;
        }
        slot = fresh;
    }
    return slot;
}

bool isPostgres(const QSqlDatabase& db) { return Schema::engineOf(db) == Schema::Engine::PostgreSQL; }

QVariant bindable(const QSqlDatabase& db, const QVariant& value)
{
    if (value.typeId() != QMetaType::QDateTime || value.isNull() || !isPostgres(db))
        return value;
    const QDateTime at = value.toDateTime();
    if (!at.isValid())
        return value;
    return at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// A "*" that stands for every column ("SELECT *", "t.*", ", *"), as against
// a product or COUNT(*). Quoted text and comments are passed over.
bool selectsEveryColumn(QString sql)
{
    if (!sql.contains(u'*'))
        return false;
    QChar closing;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!closing.isNull()) {
            if (c == closing)
                closing = QChar();
            continue;
        }
        const QChar next = i + 1 < sql.size() ? sql.at(i + 1) : QChar();
        if ((c == u'/' && next == u'*') || (c == u'-' && next == u'-')) {
            // Blanked, so that the word before a "*" is never read inside one.
            qsizetype stop = c == u'/' ? sql.indexOf(QStringLiteral("*/"), i + 2) : sql.indexOf(u'\n', i + 2);
            if (stop < 0)
                stop = sql.size();
            else if (c == u'/')
                stop += 2;
            sql.replace(i, stop - i, QString(stop - i, u' '));
            i = stop - 1;
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`') {
            closing = c;
            continue;
        }
        if (c == u'[') {
            closing = u']';
            continue;
        }
        if (c != u'*')
            continue;
        qsizetype j = i - 1;
        while (j >= 0 && sql.at(j).isSpace())
            --j;
        if (j < 0 || sql.at(j) == u'.' || sql.at(j) == u',')
            return true;
        if (!sql.at(j).isLetter())
            continue;  // "(", ")" or a digit before it: COUNT(*) or a product
        qsizetype k = j;
        while (k >= 0 && (sql.at(k).isLetterOrNumber() || sql.at(k) == u'_'))
            --k;
        const QStringView word = QStringView(sql).mid(k + 1, j - k);
        for (const char16_t* keyword : {u"SELECT", u"DISTINCT", u"ALL", u"RETURNING"}) {
            if (word.compare(QStringView(keyword), Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

// Runs a statement, its values bound. A statement with values is prepared
// once per connection and text (or afresh when uncached); one without runs
// as it stands (the server prepares only some kinds of statement). Null with
// the reason on failure.
std::shared_ptr<QSqlQuery> run(const QSqlDatabase& db, const QString& sql, const QVariantList& params,
                               Kind kind, QString* error, bool cached)
{
    for (int attempt = 0;; ++attempt) {
        std::shared_ptr<Conn> c = conn(db);
        if (!c->brokenTx.isEmpty()) {
            setError(error, c->brokenTx);
            return {};
        }
        std::shared_ptr<QSqlQuery> q;
        bool ran = false;
        bool prepared = true;
        bool fromCache = false;
        std::optional<ServerWatch> watch(std::in_place, db);
        if (params.isEmpty()) {
            q = std::make_shared<QSqlQuery>(db);
            q->setForwardOnly(true);
            ran = q->exec(sql);
        } else {
            // Qt's SQLite driver sizes a statement's row once, when it is
            // prepared; "*" for every column would take in columns added since
            // (by this program or another one) and overrun it. The server
            // refuses such a statement instead (see 0A000 below).
            if (cached && !isPostgres(db) && selectsEveryColumn(sql))
                cached = false;
            if (cached)
                q = c->statements.value(sql);
            fromCache = bool(q);
            if (!q) {
                q = std::make_shared<QSqlQuery>(db);
                q->setForwardOnly(true);
                prepared = q->prepare(sql);
                if (prepared && cached) {
                    if (c->statements.size() >= kMaxStatements)
                        c->statements.clear();
                    c->statements.insert(sql, q);
                }
            }
            if (prepared) {
                for (int i = 0; i < params.size(); ++i)
                    q->bindValue(i, bindable(db, params.at(i)));
                ran = q->exec();
            }
        }
        if (ran)
            return q;
        const bool cut = watch->cut();
        const QSqlError failure = boundFailure(db, q->lastError(), cut);
        q->finish();
        watch.reset();
        // A kept statement whose table changed shape since (the server
        // refuses it before running it) is prepared afresh, once.
        if (fromCache && failure.nativeErrorCode() == QLatin1String("0A000")) {
            c->statements.remove(sql);
            if (attempt == 0 && c->depth == 0)
                continue;
        }
        const bool wasOpen = c->handle != 0;
        const bool inTransaction = c->depth > 0;
        noteFailure(db, wasOpen);
        // The old connection's statements go before it is reopened.
        q.reset();
        c.reset();
        // Preparing runs nothing, so it repeats as safely as a read. A
        // server that did not answer is not waited for once more: the next
        // action opens the connection again.
        QString reopenError;
        if (attempt == 0 && !cut &&
            reopenLost(db, wasOpen, inTransaction, failure, kind == Kind::Read || !prepared, &reopenError))
            continue;
        // A statement on a closed connection has no words of its own: the
        // failed reopening's say why.
        const bool wordless = failure.text().trimmed().isEmpty() && !reopenError.isEmpty();
        setError(error, failureMessage(db.driver(), wordless ? QSqlError(reopenError, QString(),
                                                                         QSqlError::ConnectionError)
                                                             : failure));
        return {};
    }
}

// A new row's key must be one callers can keep (an int; the register, the
// windows and the server's keys all are): one beyond would come back cut,
// even negative, and every later change would miss the row.
bool keyFits(const Schema::Table& t, qint64 key, QString* error)
{
    if (key >= std::numeric_limits<int>::min() && key <= std::numeric_limits<int>::max())
        return true;
    setError(error, QStringLiteral("The new record of %1 cannot be stored: its key %2 is beyond the keys a record can "
                                   "have (%3 at most).")
                        .arg(t.name)
                        .arg(key)
                        .arg(std::numeric_limits<int>::max()));
    return false;
}

const Schema::Table* checkedTable(const QString& table, QString* error)
{
    const Schema::Table* t = Schema::findTable(table);
    if (!isIdentifier(table) || !t) {
        setError(error, QStringLiteral("Unknown table %1").arg(table));
        return nullptr;
    }
    return t;
}

bool checkedColumns(const QStringList& columns, QString* error)
{
    for (const QString& col : columns) {
        if (!isIdentifier(col)) {
            setError(error, QStringLiteral("Bad column name %1").arg(col));
            return false;
        }
    }
    return true;
}

QString insertSql(const Schema::Table& t, const QStringList& cols, bool returning)
{
    // Built by appending: this runs for every row that Db::insert adds.
    QString sql;
    sql.reserve(32 + t.name.size() + 24 * cols.size());
    sql += QLatin1String("INSERT INTO ") + t.name;
    if (cols.isEmpty()) {
        sql += QLatin1String(" DEFAULT VALUES");
    } else {
        sql += QLatin1String(" (");
        for (qsizetype i = 0; i < cols.size(); ++i) {
            if (i)
                sql += QLatin1Char(',');
            sql += cols.at(i);
        }
        sql += QLatin1String(") VALUES (?");
        for (qsizetype i = 1; i < cols.size(); ++i)
            sql += QLatin1String(",?");
        sql += QLatin1Char(')');
    }
    if (returning)
        sql += QLatin1String(" RETURNING ") + t.key();
    return sql;
}

// cut: the desk's watch shut the connection meanwhile.
QString failureText(const QSqlDatabase& db, const QSqlQuery& q, bool cut)
{
    return failureMessage(q.driver(), boundFailure(db, q.lastError(), cut), QStringLiteral("The read failed."));
}

}  // namespace detail

using namespace detail;

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.data());
}

QSqlDatabase main() { return QSqlDatabase::database(kMain, false); }

QSqlDatabase images() { return QSqlDatabase::database(kImages, false); }

void forget(const QString& connectionName)
{
    std::shared_ptr<Conn> gone;
    {
        Registry& r = registry();
        QMutexLocker lock(&r.mutex);
        gone = r.conns.take(connectionName);
    }
    // A closed or renewed main connection may lead to another register (a
    // restore, another server): nothing read from the old one is kept.
    if (connectionName == kMain)
        RegisterChanges::written(0);
    forgetIdentity(connectionName);
    // Its statements are released here, while their connection is still open.
}

void close(const QString& connectionName)
{
    forget(connectionName);
    markLost(connectionName, false);
    if (QSqlDatabase::contains(connectionName))
        QSqlDatabase::database(connectionName, false).close();
}

int cachedStatements(const QSqlDatabase& db) { return int(conn(db)->statements.size()); }

bool inTransaction(const QSqlDatabase& db) { return conn(db)->depth > 0; }

bool isIdentifier(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

Snapshot Snapshot::open(const QSqlDatabase& db, const QString& sql, const QVariantList& params)
{
    Snapshot s;
    const auto q = run(db, sql, params, Kind::Read, &s.m_error);
    if (!q)
        return s;
    s.m_columns = q->record();
    const ServerWatch watch(db);
    while (q->next())
        s.m_rows.append(q->record());
    // A read that breaks off is a failure, never a shorter list.
    if (q->lastError().isValid()) {
        noteFailure(db, true);
        s.m_error = failureText(db, *q, watch.cut());
        s.m_rows.clear();
    } else {
        s.m_ok = true;
    }
    q->finish();
    return s;
}

QVariant Snapshot::at(int row, int pos) const
{
    if (row < 0 || row >= count() || pos < 0 || pos >= m_rows.at(row).count())
        return QVariant();
    return m_rows.at(row).value(pos);
}

QVariant Snapshot::at(int row, const QString& name) const
{
    if (row < 0 || row >= count())
        return QVariant();
    return m_rows.at(row).value(name);  // QSqlRecord looks names up without regard to case
}

Stream::Stream(const QSqlDatabase& db, const QString& sql, const QVariantList& params)
{
    // A statement of its own: a cached one may be asked for again while this
    // read is open.
    m_q = run(db, sql, params, Kind::Read, &m_error, false);
    if (!m_q)
        return;
    m_columns = m_q->record();
    m_db = db;
    m_open = true;
}

bool Stream::next()
{
    if (!m_open)
        return false;
    // Each row is waited for on its own: a long read is no long wait.
    const ServerWatch watch(m_db);
    if (m_q->next())
        return true;
    if (m_q->lastError().isValid()) {
        noteFailure(m_db, true);
        m_error = failureText(m_db, *m_q, watch.cut());
    }
    close();
    return false;
}

void Stream::close()
{
    if (m_q) {
        // Rows not read yet are fetched to be dropped.
        const ServerWatch watch(m_db);
        m_q->finish();
    }
    m_open = false;
}

QVariant Stream::value(int pos) const
{
    if (!m_open || pos < 0 || pos >= m_columns.count() || !m_q->isValid())
        return QVariant();
    return m_q->value(pos);
}

int insert(const QSqlDatabase& db, const QString& table, const Row& values, QString* error)
{
    const Schema::Table* t = checkedTable(table, error);
    if (!t)
        return -1;
    if (!Schema::fitsColumns(*t, values, error))
        return -1;
    QStringList cols;
    QVariantList params;
    cols.reserve(values.size());
    params.reserve(values.size());
    QVariant explicitKey;
    const QString key = t->key();
    for (const auto& [col, val] : values) {
        if (col.compare(key, Qt::CaseInsensitive) == 0)
            explicitKey = val;
        cols << col;
        params << val;
    }
    if (!checkedColumns(cols, error))
        return -1;
    const bool pg = isPostgres(db);
    // On SQLite a key may grow past what callers keep (the server's keys are
    // 32-bit and refuse to): the row goes in under a savepoint and is taken
    // back whole when its key does not fit.
    sqlite3* lite = pg || key.isEmpty() ? nullptr : sqliteHandle(db);
    const bool guarded = lite && sqlite3_exec(lite, "SAVEPOINT quillet_insert", nullptr, nullptr, nullptr) == SQLITE_OK;
    auto takeBack = [&] {
        if (guarded)
            sqlite3_exec(lite, "ROLLBACK TO quillet_insert; RELEASE quillet_insert", nullptr, nullptr, nullptr);
    };
    const auto q = run(db, insertSql(*t, cols, pg), params, Kind::Write, error);
    if (!q) {
        takeBack();
        return -1;
    }
    qint64 added = -1;
    if (pg) {
        const ServerWatch watch(db);
        if (explicitKey.isValid())
            added = explicitKey.toLongLong();
        else if (q->next())
            added = q->value(0).toLongLong();
        else if (q->lastError().isValid()) {
            noteFailure(db, true);
            setError(error, failureText(db, *q, watch.cut()));
        }
        q->finish();
    } else {
        added = q->lastInsertId().toLongLong();
        q->finish();
    }
    if (!key.isEmpty() && !keyFits(*t, added, error)) {
        takeBack();
        return -1;
    }
    if (guarded && sqlite3_exec(lite, "RELEASE quillet_insert", nullptr, nullptr, nullptr) != SQLITE_OK) {
        setError(error, QString::fromUtf8(sqlite3_errmsg(lite)));
        takeBack();
        return -1;
    }
    return int(added);
}

bool update(const QSqlDatabase& db, const QString& table, const QVariant& key, const Row& values,
            QString* error)
{
    const Schema::Table* t = checkedTable(table, error);
    if (!t)
        return false;
    if (!Schema::fitsColumns(*t, values, error))
        return false;
    if (values.isEmpty())
        return true;
    QStringList cols, sets;
    QVariantList params;
    for (const auto& [col, val] : values) {
        cols << col;
        sets << col + QStringLiteral(" = ?");
        params << val;
    }
    if (!checkedColumns(cols, error))
        return false;
    params << key;
    const auto q = run(
        db, QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, sets.join(QLatin1Char(',')), t->key()),
        params, Kind::Write, error);
    if (q) {
        const ServerWatch watch(db);
        q->finish();
    }
    return bool(q);
}

bool exec(const QSqlDatabase& db, const QString& sql, const QVariantList& params, QString* error)
{
    const auto q = run(db, sql, params, Kind::Write, error);
    if (q) {
        const ServerWatch watch(db);
        q->finish();
    }
    return bool(q);
}

QVariant scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& params, const QVariant& def,
                QString* error)
{
    QString why;
    const auto q = run(db, sql, params, Kind::Read, &why);
    QVariant value = def;
    if (q) {
        const ServerWatch watch(db);
        if (q->next())
            value = q->value(0);
        else if (q->lastError().isValid()) {
            noteFailure(db, true);
            why = failureText(db, *q, watch.cut());
        }
        q->finish();
    }
    setError(error, why);
    return value;
}

QString ciEquals(const QString& column)
{
    return QStringLiteral("lower(%1) = lower(?)").arg(column);
}

QString dateText(const QSqlDatabase& db, const QString& column)
{
    if (Schema::engineOf(db) == Schema::Engine::PostgreSQL)
        return QStringLiteral("to_char(%1, 'YYYY-MM-DD')").arg(column);
    return QStringLiteral("substr(%1, 1, 10)").arg(column);
}

namespace {

// quillet_thousandths(amount, decimals): null for null.
void thousandthsFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const int decimals = sqlite3_value_int(argv[1]) == 3 ? 3 : 2;
    double value = sqlite3_value_double(argv[0]);
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
        // A text the column kept (an older database's "12.5abc") is read as
        // its row reads it, whole: a text that is no number counts nothing,
        // never its leading digits.
        const auto* text = static_cast<const char*>(sqlite3_value_blob(argv[0]));
        bool ok = false;
        value = QString::fromUtf8(text, sqlite3_value_bytes(argv[0])).toDouble(&ok);
        if (!ok) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    const auto v = Runtime::roundedAmount(value, decimals);
    if (!v) {
        // No amount (infinite, out of range): counts nothing, as its row shows.
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int64(ctx, v->raw() / (Runtime::Currency::Scale / 1000));
}

}  // namespace

QString thousandths(const QSqlDatabase& db, const QString& column, const QString& decimalsSql)
{
    // The server's float-to-numeric cast keeps 15 significant digits and its
    // round() goes half away from zero: the program's own rule.
    // NaN, an infinity or an amount beyond a currency number counts nothing,
    // as its row shows.
    if (Schema::engineOf(db) == Schema::Engine::PostgreSQL)
        return QStringLiteral("(CASE WHEN abs(%1) < 900000000000000 THEN round(CAST(%1 AS numeric), %2) * 1000 END)")
            .arg(column, decimalsSql);
    return QStringLiteral("quillet_thousandths(%1, %2)").arg(column, decimalsSql);
}

void addFunctions(const QSqlDatabase& db)
{
    sqlite3* handle = sqliteHandle(db);
    if (handle)
        sqlite3_create_function_v2(handle, "quillet_thousandths", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   thousandthsFunction, nullptr, nullptr, nullptr);
}

}  // namespace Db
