// The data layer's transactions: a write that commits or leaves nothing, the
// outcome of a commit whose answer never came, and many rows added at once.

#include "data/DbTransaction.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <mutex>
#include <utility>

#include "data/ColumnFit.h"
#include "data/DbStatements.h"
#include "data/DbCore.h"
#include "data/DbFailure.h"
#include "data/DbHealth.h"
#include "data/SchemaCatalogue.h"

namespace Db {

using namespace detail;

namespace {
// The write transactions open now, of every connection and thread, and what
// waits for the last of them to end.
struct OpenWrites {
    std::mutex lock;
    int open = 0;
    QList<std::function<void()>> waiting;
};

OpenWrites& openWrites()
{
    static OpenWrites* w = new OpenWrites;
    return *w;
}

// Those of the calling thread: its own, which it cannot wait out.
thread_local int openHere = 0;

void countOpen(int change)
{
    openHere += change;
    QList<std::function<void()>> due;
    {
        OpenWrites& w = openWrites();
        const std::lock_guard<std::mutex> held(w.lock);
        w.open += change;
        if (w.open == 0)
            due.swap(w.waiting);
    }
    for (const auto& then : std::as_const(due))
        then();
}
}  // namespace

bool writeOpen()
{
    OpenWrites& w = openWrites();
    const std::lock_guard<std::mutex> held(w.lock);
    return w.open > 0;
}

bool writeOpenHere() { return openHere > 0; }

void afterWrites(std::function<void()> then)
{
    {
        OpenWrites& w = openWrites();
        const std::lock_guard<std::mutex> held(w.lock);
        if (w.open > 0) {
            w.waiting.append(std::move(then));
            return;
        }
    }
    then();
}

Transaction::Transaction(QSqlDatabase db, Mode mode) : m_db(db), m_write(mode == Mode::Write)
{
    m_outer = conn(m_db)->depth == 0;
    if (m_outer) {
        // SQLite takes the write lock now, waiting out another writer, rather
        // than failing at the first write of a transaction that read first.
        const bool pg = isPostgres(m_db);
        // The database the write goes to, read before the write's
        // transaction (once per session, as it opens), where its failure
        // fails nothing.
        if (pg && mode == Mode::Write)
            m_database = databaseIdentity(m_db);
        const QString begin = mode == Mode::ReadOnly ? (pg ? QStringLiteral("BEGIN READ ONLY") : QStringLiteral("BEGIN"))
                              : pg                   ? QStringLiteral("BEGIN")
                                                     : QStringLiteral("BEGIN IMMEDIATE");
        // Nothing runs before BEGIN, so it repeats safely on a reopened connection.
        if (!run(m_db, begin, {}, Kind::Read, &m_error) && m_error.isEmpty())
            m_error = QStringLiteral("The transaction could not start.");
        // A session opened again by BEGIN read its database as it opened.
        if (pg && mode == Mode::Write && m_error.isEmpty())
            if (const QString opened = identityOf(m_db, nullptr, false); !opened.isEmpty())
                m_database = opened;
    }
    const std::shared_ptr<Conn> c = conn(m_db);
    if (m_outer)
        c->brokenTx = m_error;
    else
        m_error = c->brokenTx;
    m_generation = c->generation;
    ++c->depth;
    m_counted = m_outer && m_write && m_error.isEmpty();
    if (m_counted)
        countOpen(1);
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
    if (std::exchange(m_counted, false))
        countOpen(-1);
}

bool Transaction::commit(QString* error)
{
    if (m_done)
        return m_error.isEmpty();
    m_done = true;
    end();
    // Ended however the commit goes: committed, or rolled back below.
    struct Uncount {
        bool& counted;
        ~Uncount()
        {
            if (std::exchange(counted, false))
                countOpen(-1);
        }
    } uncount{m_counted};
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
        if (m_write && !m_key.isEmpty() && isPostgres(m_db) && connectionLost(m_db.driver(), failure))
            m_unsure = UnsureCommit{m_key, m_database, m_made, cut};
        setError(error, m_error);
        rollback();
        return false;
    }
    return true;
}

namespace {
QString partOf(const QString& identity, const QString& name)
{
    const QStringList words = identity.split(QLatin1Char(' '));
    const qsizetype at = words.indexOf(name);
    return at >= 0 && at + 1 < words.size() ? words.at(at + 1) : QString();
}
}  // namespace

QString databaseIdentity(const QSqlDatabase& db, QString* error)
{
    if (!isPostgres(db))
        return QStringLiteral("file ") + QString::fromUtf8(db.databaseName().toUtf8().toPercentEncoding());
    return identityOf(db, error);
}

bool sameDatabase(const QString& kept, const QString& here)
{
    if (kept.startsWith(QLatin1String("file ")) || here.startsWith(QLatin1String("file ")))
        return kept == here;
    const QString keptName = partOf(kept, QStringLiteral("database"));
    if (keptName.isEmpty() || keptName != partOf(here, QStringLiteral("database")))
        return false;
    // The database's own mark and its name: a copy under another name, or
    // another database under this one's, is never the one.
    const QString mark = partOf(kept, QStringLiteral("mark"));
    if (!mark.isEmpty())
        return mark == partOf(here, QStringLiteral("mark"));
    // Kept by an earlier version, without a mark: compared as it was then.
    const QString a = partOf(kept, QStringLiteral("system")), b = partOf(here, QStringLiteral("system"));
    return a.isEmpty() || b.isEmpty() || a == b;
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
