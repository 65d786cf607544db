// The data layer's transactions: a write that commits or leaves nothing, the
// outcome of a commit whose answer never came, and many rows added at once.

#include "data/DbTransaction.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include "data/ColumnFit.h"
#include "data/DbStatements.h"
#include "data/DbCore.h"
#include "data/DbFailure.h"
#include "data/DbHealth.h"
#include "data/SchemaCatalogue.h"

namespace Db {

using namespace detail;

Transaction::Transaction(QSqlDatabase db, Mode mode) : m_db(db), m_write(mode == Mode::Write)
{
    m_outer = conn(m_db)->depth == 0;
    if (m_outer) {
        // SQLite takes the write lock now, waiting out another writer, rather
        // than failing at the first write of a transaction that read first.
        const bool pg = isPostgres(m_db);
        // The server the write goes to, read before the write's transaction
        // (once per connection), where its failure fails nothing.
        if (pg && mode == Mode::Write)
            serverIdentity(m_db);
        const QString begin = mode == Mode::ReadOnly ? (pg ? QStringLiteral("BEGIN READ ONLY") : QStringLiteral("BEGIN"))
                              : pg                   ? QStringLiteral("BEGIN")
                                                     : QStringLiteral("BEGIN IMMEDIATE");
        // Nothing runs before BEGIN, so it repeats safely on a reopened connection.
        if (!run(m_db, begin, {}, Kind::Read, &m_error) && m_error.isEmpty())
            m_error = QStringLiteral("The transaction could not start.");
    }
    const std::shared_ptr<Conn> c = conn(m_db);
    if (m_outer)
        c->brokenTx = m_error;
    else
        m_error = c->brokenTx;
    m_generation = c->generation;
    ++c->depth;
}

void Transaction::end()
{
    const std::shared_ptr<Conn> c = conn(m_db);
    if (c->generation != m_generation)
        return;  // the connection was renewed meanwhile: its state went with it
    --c->depth;
    if (m_outer)
        c->brokenTx.clear();
}

void Transaction::rollback()
{
    const ServerWatch watch(m_db);
    m_db.rollback();
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    end();
    if (m_outer && m_error.isEmpty())
        rollback();
}

bool Transaction::commit(QString* error)
{
    if (m_done)
        return m_error.isEmpty();
    m_done = true;
    // The server's id of what the transaction wrote (none when it wrote
    // nothing), asked while it is open, where no statement is repeated on
    // a connection opened again: a commit whose answer never comes is looked
    // up by it later (commitOutcome).
    std::optional<UnsureCommit> sent;
    if (m_outer && m_write && m_error.isEmpty() && isPostgres(m_db)) {
        const std::shared_ptr<Conn> c = conn(m_db);
        // The server was read before BEGIN: nothing here may fail the write.
        // Unread, a lost answer is only harder to tell.
        if (c->writeIds && !c->serverId.isEmpty()) {
            QString why;
            const QVariant id =
                scalar(m_db, QStringLiteral("SELECT txid_current_if_assigned()"), {}, QVariant(), &why);
            if (why.isEmpty() && !id.isNull())
                sent = UnsureCommit{id.toLongLong(), false, c->serverId};
            if (!why.isEmpty()) {
                end();
                m_error = why;
                setError(error, m_error);
                rollback();
                return false;
            }
        }
    }
    end();
    if (!m_error.isEmpty()) {
        setError(error, m_error);
        return false;
    }
    if (!m_outer)
        return true;
    bool committed = false;
    bool cut = false;
    {
        const ServerWatch watch(m_db);
        committed = m_db.commit();
        cut = watch.cut();
    }
    if (!committed) {
        noteFailure(m_db, true);
        const QSqlError failure = boundFailure(m_db, m_db.lastError(), cut);
        m_error = failureMessage(m_db.driver(), failure);
        // The connection went before the answer came: the commit may have
        // reached the server all the same.
        if (sent && connectionLost(m_db.driver(), failure)) {
            m_unsure = sent;
            m_unsure->unanswered = cut;
        }
        setError(error, m_error);
        rollback();
        return false;
    }
    return true;
}

namespace {
// Whether the login may call a function; asked outside any transaction of
// the caller's, so that a refusal never fails its write.
bool mayCall(const QSqlDatabase& db, const char* function)
{
    QString why;
    return scalar(db, QStringLiteral("SELECT has_function_privilege(?, 'EXECUTE')"),
                  {QString::fromLatin1(function)}, false, &why)
        .toBool();
}
}  // namespace

QString serverIdentity(const QSqlDatabase& db, QString* error)
{
    const std::shared_ptr<Conn> c = conn(db);
    if (!c->serverId.isEmpty())
        return c->serverId;
    QString why;
    // The database by its oid, which a restored copy keeps and a database
    // made again under the same name does not.
    const QString database = QStringLiteral("(SELECT oid FROM pg_database WHERE datname = current_database())");
    QString sql;
    if (mayCall(db, "pg_catalog.pg_control_system()")) {
        sql = QStringLiteral("SELECT concat_ws(' ', 'system', CAST(system_identifier AS text), %1) "
                             "FROM pg_control_system()")
                  .arg(database);
    } else {
        // What cannot be read is left out: the address and port the login
        // came to, else the port the server listens on.
        QStringList parts{QStringLiteral("'server'")};
        if (mayCall(db, "pg_catalog.inet_server_addr()"))
            parts << QStringLiteral("host(inet_server_addr())");
        parts << (mayCall(db, "pg_catalog.inet_server_port()")
                      ? QStringLiteral("coalesce(CAST(inet_server_port() AS text), current_setting('port'))")
                      : QStringLiteral("current_setting('port')"));
        parts << database;
        sql = QStringLiteral("SELECT concat_ws(' ', %1)").arg(parts.join(QStringLiteral(", ")));
    }
    const QString id = scalar(db, sql, {}, QVariant(), &why).toString();
    if (!why.isEmpty() || id.isEmpty()) {
        setError(error, why.isEmpty() ? QStringLiteral("The server's identity could not be read.") : why);
        return QString();
    }
    // The connection may have been opened again meanwhile: kept on the one read.
    conn(db)->serverId = id;
    conn(db)->writeIds = mayCall(db, "pg_catalog.txid_current_if_assigned()");
    return id;
}

QString sameServer(const QString& kept)
{
    // Identities an earlier version kept also held the timeline and, without
    // the system identifier, the server's start time: neither parts a server.
    static const QRegularExpression tail(QStringLiteral(" (\\d{4}-\\d\\d-\\d\\d .*|timeline .*)$"));
    QString id = kept;
    id.remove(tail);
    return id;
}

CommitOutcome commitOutcome(const QSqlDatabase& db, const UnsureCommit& commit, QString* error)
{
    QString why;
    const QString server = serverIdentity(db, &why);
    if (!why.isEmpty()) {
        setError(error, why);
        return CommitOutcome::Unknown;
    }
    if (server != sameServer(commit.server)) {
        setError(error, QStringLiteral("The database server is another one than the write was sent to."));
        return CommitOutcome::Elsewhere;
    }
    QString status;
    // A server that received the commit as the connection went finishes it
    // on its own: that is waited for a few seconds, not taken for unknown.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // An id the server has not given yet would fail the statement: it is
        // answered "future" instead, as one it no longer knows is NULL.
        status = scalar(db,
                        QStringLiteral("SELECT CASE WHEN CAST(? AS bigint) < txid_snapshot_xmax(txid_current_snapshot()) "
                                       "THEN coalesce(txid_status(CAST(? AS bigint)), 'forgotten') ELSE 'future' END"),
                        {commit.transaction, commit.transaction}, QVariant(), &why)
                     .toString();
        if (!why.isEmpty() || status != QLatin1String("in progress") || waited.elapsed() > kAnswerGraceMs)
            break;
        QThread::msleep(50);
    }
    if (!why.isEmpty()) {
        setError(error, why);
        return CommitOutcome::Unknown;
    }
    if (status == QLatin1String("committed"))
        return CommitOutcome::Committed;
    if (status == QLatin1String("aborted"))
        return CommitOutcome::RolledBack;
    if (status == QLatin1String("forgotten") || status == QLatin1String("future")) {
        setError(error, QStringLiteral("The server no longer knows the write's transaction %1 (%2).")
                            .arg(commit.transaction)
                            .arg(status == QLatin1String("future") ? QStringLiteral("its ids are not yet that far")
                                                                   : QStringLiteral("too old")));
        return CommitOutcome::Lost;
    }
    setError(error, QStringLiteral("Whether the earlier write was stored cannot be told yet (its transaction is %1).")
                        .arg(status));
    return CommitOutcome::Unknown;
}

BatchInsert::BatchInsert(const QSqlDatabase& db, const QString& table, const QStringList& columns)
    : m_db(db), m_tx(db), m_columns(int(columns.size()))
{
    if (!m_tx.ok()) {
        m_error = m_tx.error();
        return;
    }
    const Schema::Table* t = checkedTable(table, &m_error);
    if (!t || !checkedColumns(columns, &m_error) || columns.isEmpty()) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("No columns to add");
        return;
    }
    for (const QString& c : columns)
        m_checked.append(Schema::findColumn(*t, c));
    if (!t->key().isEmpty() && !isPostgres(m_db))
        m_keyed = t;
    // Prepared once for the whole batch: no retry applies inside a transaction.
    m_q = std::make_shared<QSqlQuery>(m_db);
    m_q->setForwardOnly(true);
    const ServerWatch watch(m_db);
    if (!m_q->prepare(insertSql(*t, columns, false))) {
        noteFailure(m_db, true);
        m_error = failureText(m_db, *m_q, watch.cut());
    }
}

bool BatchInsert::add(const QVariantList& values)
{
    if (!m_error.isEmpty())
        return false;
    if (values.size() != m_columns) {
        m_error = QStringLiteral("A row of %1 values for %2 columns").arg(values.size()).arg(m_columns);
        return false;
    }
    // The same length check as a single insert, so both engines refuse alike.
    for (int i = 0; i < m_columns; ++i)
        if (!Schema::fitsColumn(m_checked.at(i), values.at(i), &m_error))
            return false;
    for (int i = 0; i < m_columns; ++i)
        m_q->bindValue(i, detail::bindable(m_db, values.at(i)));
    const ServerWatch watch(m_db);
    if (!m_q->exec()) {
        noteFailure(m_db, true);
        m_error = failureText(m_db, *m_q, watch.cut());
        return false;
    }
    // The whole batch is refused (its transaction keeps nothing).
    return !m_keyed || keyFits(*m_keyed, m_q->lastInsertId().toLongLong(), &m_error);
}

bool BatchInsert::commit(QString* error)
{
    if (m_q) {
        const ServerWatch watch(m_db);
        m_q->finish();
    }
    if (m_error.isEmpty() && !m_tx.commit(&m_error) && m_error.isEmpty())
        m_error = QStringLiteral("The rows could not be stored.");
    setError(error, m_error);
    return m_error.isEmpty();
}

}  // namespace Db
