/*
 * Opens a database file of an older version for reading and hands back its tables as named columns
 * with typed rows. OldDatabase::open refuses an empty path, a live file of this program and a
 * missing file. It sends a file whose first bytes carry an Access signature to MdbOldDatabase,
 * which runs a child reader under a time and address-space limit to convert it into a temporary
 * SQLite file; any other file is opened directly as SQLite. Both kinds answer tableNames and read
 * through a SqliteOldDatabase, which converts each value by its column's declared type.
 */
#include "upgrade/OldDatabase.h"

#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include "data/MainMod.h"
#include "data/ProgramLog.h"
#include "kit/SafeFile.h"
#include "kit/LiveFiles.h"

// Linear scan; when two columns differ only in letter case, the first one wins.
int OldDatabase::Table::columnIndex(const QString& name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace {

bool looksLikeAccess(const QString& path)
{
    // Only a regular file: a FIFO would wait for a writer.
    QFile f;
    // A missing file, or one that is not regular, is simply not Access.
    if (!SafeFile::openRegular(path, &f))
        return false;
    const QByteArray head = f.read(32);
    // A file shorter than 19 bytes gives a shorter slice here, so it never matches.
    return head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB";
}

// Gives a stored value the type its column was declared with.
QVariant typed(const QVariant& v, const QString& declared)
{
    // A null value stays null whatever the declared type.
    if (v.isNull())
        return QVariant();
    const QString t = declared.toUpper();
    // The declared type is matched by substring, with date and time tested first, so "DATETIME"
    // takes this branch rather than a numeric one.
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME"))) {
        // Only text is parsed: ISO form first, then a space-separated form; text that fits neither
        // is returned unchanged.
        if (v.metaType().id() == QMetaType::QString) {
            QDateTime d = QDateTime::fromString(v.toString(), Qt::ISODate);
            if (!d.isValid())
                d = QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            return d.isValid() ? QVariant(d) : v;
        }
        return v;
    }
    bool ok = false;
    // For example, the text "12" under INTEGER becomes the number 12, while "abc" stays text.
    if (t.contains(QLatin1String("INT"))) {
        const qlonglong n = v.toLongLong(&ok);
        return ok ? QVariant(n) : v;
    }
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("DOUB")) || t.contains(QLatin1String("FLOA")) ||
        t.contains(QLatin1String("NUM")) || t.contains(QLatin1String("CURR")) || t.contains(QLatin1String("MONEY"))) {
        const double d = v.toDouble(&ok);
        return ok ? QVariant(d) : v;
    }
    // TEXT, an empty declaration and any unmatched type keep the stored value.
    return v;
}

// The reader's words about a file go to the program's log, the first part
// of them: a damaged file can make it write without end.
void logReader(const QString& path, const QString& wordsFile)
{
    QFile f(wordsFile);
    if (!f.open(QIODevice::ReadOnly))
        return;
    // At most 16 KiB is read and then trimmed; when the reader wrote nothing, nothing is logged.
    const QByteArray said = f.read(16 * 1024).trimmed();
    if (!said.isEmpty())
        ProgramLog::write(QStringLiteral("quillet-mdbread"), path + QStringLiteral(": ") + QString::fromLocal8Bit(said));
}

QString quoted(const QString& ident)
{
    QString q = ident;
    // Embedded quotes are doubled, so a"b becomes "a""b" and stays one identifier.
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

}  // namespace

std::unique_ptr<OldDatabase> OldDatabase::open(const QString& path, QString* error, Failure* failure,
                                               const Waiter& wait)
{
    auto fail = [&](Failure kind, const QString& why) {
        if (error)
            *error = why;
        if (failure)
            *failure = kind;
        return std::unique_ptr<OldDatabase>();
    };
    // Reset first so that a successful open reports None.
    if (failure)
        *failure = Failure::None;
    // A path of only spaces counts as no file.
    if (path.trimmed().isEmpty())
        return fail(Failure::NoFile, QStringLiteral("no file chosen"));
    if (const QString refused = LiveFiles::refusal(path); !refused.isEmpty())
        return fail(Failure::Live, refused);
    if (!QFileInfo(path).isFile())
        return fail(Failure::NoFile, QStringLiteral("%1: no such file").arg(path));
    const QString ext = QFileInfo(path).suffix().toLower();
    // The first bytes decide: an Access signature wins whatever the extension.
    const bool access = looksLikeAccess(path);
    if (access)
        return MdbOldDatabase::open(path, error, failure, wait);
    // Named as an Access file but not one by its first bytes: a text, a
    // picture, some other file.
    if (ext == QLatin1String("mdb") || ext == QLatin1String("accdb"))
        return fail(Failure::NotAccess, QStringLiteral("%1: no Access database header").arg(path));
    // A SQLite open failure is reported as NotAccess, since the file turned out to be neither
    // kind.
    QString why;
    std::unique_ptr<OldDatabase> db = SqliteOldDatabase::open(path, &why);
    if (!db)
        return fail(Failure::NotAccess, why);
    return db;
}

// ---- SQLite

SqliteOldDatabase::~SqliteOldDatabase()
{
    if (!m_conn.isEmpty()) {
        // Passing false fetches the connection without opening it, just to close it before
        // removal.
        QSqlDatabase::database(m_conn, false).close();
        QSqlDatabase::removeDatabase(m_conn);
    }
}

std::unique_ptr<SqliteOldDatabase> SqliteOldDatabase::open(const QString& path, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return std::unique_ptr<SqliteOldDatabase>();
    };
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("%1: no such file").arg(path));
    std::unique_ptr<SqliteOldDatabase> db(new SqliteOldDatabase);
    // The unique connection name lets several older files stay open at once.
    db->m_conn = QStringLiteral("olddb-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        // The handles live only inside this block, so none is still held when the destructor
        // removes the connection.
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), db->m_conn);
        // Immutable and read-only: SQLite creates no -wal, -shm or journal
        // beside an older file and changes nothing in its folder, whatever
        // journal mode the file names.
        c.setDatabaseName(QStringLiteral("file:") +
                          QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/")) +
                          QStringLiteral("?immutable=1&mode=ro"));
        c.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        if (!c.open())
            return fail(c.lastError().text());
        QSqlQuery q(c);
        // Only tables are listed, with names in the file's own spelling.
        if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
            return fail(q.lastError().text());
        while (q.next())
            db->m_tables << q.value(0).toString();
    }
    return db;
}

QStringList SqliteOldDatabase::tableNames() const { return m_tables; }

bool SqliteOldDatabase::read(const QString& table, Table* out, QString* error) const
{
    // The first case-insensitive match gives the spelling used in the query.
    QString name;
    for (const QString& t : m_tables)
        if (t.compare(table, Qt::CaseInsensitive) == 0) {
            name = t;
            break;
        }
    if (name.isEmpty()) {
        if (error)
            *error = QStringLiteral("no table %1").arg(table);
        return false;
    }
    QSqlDatabase c = QSqlDatabase::database(m_conn, false);
    QSqlQuery info(c);
    QStringList declared;
    if (info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(name))))
        while (info.next())
            declared << info.value(2).toString();
    QSqlQuery q(c);
    // Forward-only: rows are read once, so the query does not cache them.
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT * FROM %1").arg(quoted(name)))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    Table t;
    t.name = name;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        t.columns << rec.fieldName(i);
    while (q.next()) {
        QVariantList row;
        row.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row << typed(q.value(i), declared.value(i));
        t.rows << row;
    }
    // next() also returns false when reading fails partway, so the error is checked here; out is
    // left untouched on failure.
    if (q.lastError().isValid()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    *out = std::move(t);
    return true;
}

// ---- Access

MdbOldDatabase::Limits& MdbOldDatabase::limits()
{
    // One shared set of limits for every open.
    static Limits l;
    return l;
}

MdbOldDatabase::~MdbOldDatabase() = default;

std::unique_ptr<MdbOldDatabase> MdbOldDatabase::open(const QString& path, QString* error, Failure* failure,
                                                     const Waiter& wait)
{
    // Any failure that names no more specific kind is Damaged.
    Failure kind = Failure::Damaged;
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        if (failure)
            *failure = kind;
        return std::unique_ptr<MdbOldDatabase>();
    };
    if (!QFileInfo(path).isFile()) {
        kind = Failure::NoFile;
        return fail(QStringLiteral("%1: no such file").arg(path));
    }
    std::unique_ptr<MdbOldDatabase> db(new MdbOldDatabase);
    // The temporary folder belongs to db, so it is removed on every failure return as well.
    db->m_dir = std::make_unique<QTemporaryDir>();
    if (!db->m_dir->isValid())
        return fail(QStringLiteral("no temporary folder"));
    const QString copy = db->m_dir->filePath(QStringLiteral("tables.sqlite"));

    const Limits lim = limits();
    const QString program = lim.program.isEmpty()
                                ? MainMod::helperProgram(QStringLiteral("quillet-mdbread"))
                                : lim.program;
    QProcess child;
    child.setProgram(program);
    child.setArguments({path, copy});
    child.setStandardOutputFile(QProcess::nullDevice());
    // Into a file, not a pipe: nothing here must hold what it writes.
    const QString words = db->m_dir->filePath(QStringLiteral("reader.txt"));
    child.setStandardErrorFile(words);
    const rlim_t bytes = rlim_t(lim.bytes);
    // Runs in the child before the program starts: both the soft and the hard address-space limit
    // are set to lim.bytes, 1 GiB by default.
    child.setChildProcessModifier([bytes] {
        struct rlimit r{bytes, bytes};
        setrlimit(RLIMIT_AS, &r);
    });
    child.start();
    if (!child.waitForStarted())
        return fail(QStringLiteral("the reader could not start: %1").arg(child.errorString()));
    bool cancelled = false;
    // With a Waiter, its answer decides cancellation; without one, the wait is seconds × 1000 ms,
    // 60000 by default.
    if (wait)
        cancelled = !wait(child, lim.seconds);
    else
        child.waitForFinished(lim.seconds * 1000);
    // Still running here means the time ran out or the user cancelled; kill, then wait so the
    // process is reaped.
    const bool ended = child.state() == QProcess::NotRunning;
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    // Logged before the outcome is judged, so the reader's words reach the log however it ended.
    logReader(path, words);
    // Cancellation is tested before the timeout because a cancelled reader is also not ended.
    if (cancelled) {
        kind = Failure::Cancelled;
        return fail(QStringLiteral("cancelled"));
    }
    if (!ended) {
        kind = Failure::TimedOut;
        return fail(QStringLiteral("reading the file took longer than %1 seconds").arg(lim.seconds));
    }
    // A crash (the address-space limit ends the reader so too) is a file the
    // reader cannot read through.
    if (child.exitStatus() != QProcess::NormalExit)
        return fail(QStringLiteral("the reader stopped on the file"));
    if (child.exitCode() != 0)
        return fail(QStringLiteral("the file could not be read (%1)").arg(child.exitCode()));
    // The converted copy is opened as SQLite; its reason is passed through in error.
    db->m_tables = SqliteOldDatabase::open(copy, error);
    if (!db->m_tables)
        return nullptr;
    return db;
}

// Both methods forward to the SQLite reader over the converted copy, which m_dir keeps on disk for
// as long as this object lives.
QStringList MdbOldDatabase::tableNames() const { return m_tables->tableNames(); }

bool MdbOldDatabase::read(const QString& table, Table* out, QString* error) const
{
    return m_tables->read(table, out, error);
}
