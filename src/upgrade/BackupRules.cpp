#include "upgrade/BackupRules.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSaveFile>
#include <QTemporaryFile>
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "data/Db.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "data/SchemaCatalogue.h"
#include "runtime/modReg.h"

namespace BackupRules {
namespace {

std::function<int(sqlite3_backup*)>& stepSeam()
{
    static std::function<int(sqlite3_backup*)> s;
    return s;
}

std::function<void(int)>& switchSeam()
{
    static std::function<void(int)> s;
    return s;
}

void beforeSwitch(int n)
{
    if (switchSeam())
        switchSeam()(n);
}

const QString kSetJournal = QStringLiteral(".quillet-set.journal");
const QString kRestoreJournal = QStringLiteral(".quillet-restore.journal");
const QString kStaged = QStringLiteral(".restore-");

// Makes a file's content and a folder's entries durable. Never used on the
// live databases: a descriptor of ours closed on them would drop SQLite's
// locks.
void syncPath(const QString& path, bool folder)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A journal: one "temporary<TAB>target" line per file still to switch, both
// bare names in the journal's folder, targets only the two set names.
bool writeJournal(const QString& file, const QList<QPair<QString, QString>>& moves, QString* error)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = out.errorString();
        return false;
    }
    QByteArray text;
    for (const auto& m : moves)
        text += QFile::encodeName(m.first) + '\t' + QFile::encodeName(m.second) + '\n';
    out.write(text);
    if (!out.commit()) {
        *error = out.errorString();
        return false;
    }
    syncPath(QFileInfo(file).absolutePath(), true);
    return true;
}

QList<QPair<QString, QString>> readJournal(const QString& file)
{
    QList<QPair<QString, QString>> moves;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return moves;
    const QList<QByteArray> lines = in.read(4096).split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() != 2)
            continue;
        const QString temp = QFile::decodeName(parts[0]), target = QFile::decodeName(parts[1]);
        const bool ours = temp.startsWith(QLatin1Char('.') + target + QLatin1Char('.')) && !temp.contains(QLatin1Char('/'));
        if (ours && (target == kMainName || target == kImagesName))
            moves.append({temp, target});
    }
    return moves;
}

// Removes the hidden temporaries of killed runs: copies of either database
// (with SQLite's side files) and unfinished journals.
void removeTemporaries(const QString& folder, const QString& journal)
{
    QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& n : names) {
        if (n.startsWith(QLatin1Char('.') + kMainName + QLatin1Char('.')) ||
            n.startsWith(QLatin1Char('.') + kImagesName + QLatin1Char('.')) ||
            n.startsWith(journal + QLatin1Char('.')))
            dir.remove(n);
    }
}

// A connection of our own, closed when it goes out of scope. Opened without
// URI names, so a file name is only ever a file name.
struct Conn {
    sqlite3* db = nullptr;
    int rc = SQLITE_OK;
    Conn(const QString& file, int flags)
    {
        rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, flags, nullptr);
        if (db)
            sqlite3_busy_timeout(db, 5000);
    }
    ~Conn() { sqlite3_close_v2(db); }
    bool ok() const { return rc == SQLITE_OK; }
    QString error() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc)); }
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;
};

struct Stmt {
    sqlite3_stmt* st = nullptr;
    int rc = SQLITE_OK;
    Stmt(sqlite3* db, const char* sql) { rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr); }
    ~Stmt() { sqlite3_finalize(st); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
};

Problem failed(const QString& file, const QString& detail) { return {Problem::Kind::Failed, file, detail}; }

// A failure to read file on c: not a database, damaged, or another failure.
Problem readFailure(const Conn& c, const QString& file, int rc)
{
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
        return {Problem::Kind::NotDatabase, file, c.error()};
    case SQLITE_CORRUPT:
        return {Problem::Kind::Damaged, file, c.error()};
    default:
        return failed(file, c.error());
    }
}

// The live databases' folder, or "" with why.
QString liveFolder(QString* why)
{
    MainMod::Failure f;
    const QString main = MainMod::getDbPath(&f);
    if (main.isEmpty()) {
        if (why)
            *why = f.reason.isEmpty() ? f.place : f.place + QStringLiteral(": ") + f.reason;
        return QString();
    }
    return QFileInfo(main).absolutePath();
}

// A consistent copy of the database file into the (empty) file out.
Problem vacuumInto(const QString& file, const QString& out)
{
    if (!QFileInfo(file).isFile())
        return {Problem::Kind::Missing, file, QString()};
    Conn c(file, SQLITE_OPEN_READONLY);
    if (!c.ok())
        return failed(file, c.error());
    Stmt st(c.db, "VACUUM INTO ?");
    if (st.rc != SQLITE_OK)
        return readFailure(c, file, st.rc);
    const QByteArray name = QFile::encodeName(out);
    sqlite3_bind_text(st.st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st.st);
    if (rc == SQLITE_DONE)
        return {};
    // What cannot be read is the source's fault; what cannot be written, the copy's.
    const Problem p = readFailure(c, file, rc);
    return p.kind == Problem::Kind::Failed ? failed(out, c.error()) : p;
}

// A consistent copy of source in a new hidden file of folder (".<stem>XXXXXX"),
// made durable, and its move to the name the file stands for (the stem's
// database name) added to moves.
Problem copyHidden(const QString& source, const QString& folder, const QString& stem,
                   std::unique_ptr<QTemporaryFile>* temp, QList<QPair<QString, QString>>* moves)
{
    *temp = std::make_unique<QTemporaryFile>(QDir(folder).filePath(QLatin1Char('.') + stem + QStringLiteral("XXXXXX")));
    if (!(*temp)->open())
        return failed(folder, (*temp)->errorString());
    (*temp)->close();
    if (Problem p = vacuumInto(source, (*temp)->fileName()))
        return p;
    syncPath((*temp)->fileName(), false);
    moves->append({QFileInfo((*temp)->fileName()).fileName(), stem.section(QLatin1Char('.'), 0, 1)});
    return {};
}

}  // namespace

QString liveMain(QString* why)
{
    const QString dir = liveFolder(why);
    return dir.isEmpty() ? QString() : QDir(dir).filePath(kMainName);
}

QString liveImages(QString* why)
{
    const QString dir = liveFolder(why);
    return dir.isEmpty() ? QString() : QDir(dir).filePath(kImagesName);
}

bool sameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

bool nameAccepted(const QString& chosen) { return chosen.contains(kMainName, Qt::CaseSensitive); }

QString pictureSource(const QString& chosen)
{
    QString s = chosen;
    return s.replace(kMainName, kImagesName, Qt::CaseSensitive);
}

bool confirmed(const QString& answer) { return answer.toUpper() == QLatin1String("YES"); }

bool mayRestore(const QString& userType) { return userType == QLatin1String("Admin"); }

bool onServer() { return !gSqlHost.isEmpty(); }

void closeConnections()
{
    for (const QString& name : {Db::kMain, Db::kImages}) {
        if (QSqlDatabase::contains(name))
            QSqlDatabase::database(name, false).close();
    }
}

void recoverSet(const QString& folder)
{
    const QDir dir(folder);
    const QString journal = dir.filePath(kSetJournal);
    if (QFileInfo::exists(journal)) {
        bool whole = true;
        for (const auto& m : readJournal(journal)) {
            const QString temp = dir.filePath(m.first);
            if (QFileInfo::exists(temp) && std::rename(QFile::encodeName(temp).constData(),
                                                       QFile::encodeName(dir.filePath(m.second)).constData()) != 0)
                whole = false;
        }
        syncPath(folder, true);
        // A switch that cannot be completed keeps its journal and files.
        if (!whole)
            return;
        QFile::remove(journal);
    }
    removeTemporaries(folder, kSetJournal);
    syncPath(folder, true);
}

Problem writeSet(const QString& folder)
{
    QString why;
    const QString dir = liveFolder(&why);
    if (dir.isEmpty())
        return failed(QString(), why);
    if (!QFileInfo(folder).isDir())
        return failed(folder, QString::fromLocal8Bit(std::strerror(ENOENT)));
    recoverSet(folder);
    // Start-up completes a backup killed here, too.
    modReg::saveSetting(QStringLiteral("Quillet"), QStringLiteral("Backup"), QStringLiteral("lastSet"),
                        QFileInfo(folder).absoluteFilePath());
    const QString sources[] = {QDir(dir).filePath(kMainName), QDir(dir).filePath(kImagesName)};
    const QString names[] = {kMainName, kImagesName};
    std::unique_ptr<QTemporaryFile> temps[2];
    QList<QPair<QString, QString>> moves;
    for (int i = 0; i < 2; ++i) {
        // Hidden beside the set's file, so the rename stays on one disk.
        if (Problem p = copyHidden(sources[i], folder, names[i] + QLatin1Char('.'), &temps[i], &moves))
            return p;
    }
    const QString journal = QDir(folder).filePath(kSetJournal);
    if (!writeJournal(journal, moves, &why))
        return failed(journal, why);
    // From here the journal speaks for the temporaries: the next backup
    // completes what a kill interrupts.
    for (auto& t : temps)
        t->setAutoRemove(false);
    for (int i = 0; i < 2; ++i) {
        beforeSwitch(i);
        const QString target = QDir(folder).filePath(names[i]);
        // rename() replaces the target in one step; QFile::rename would not.
        if (std::rename(QFile::encodeName(temps[i]->fileName()).constData(), QFile::encodeName(target).constData()) !=
            0)
            return failed(target, QString::fromLocal8Bit(std::strerror(errno)));
    }
    syncPath(folder, true);
    QFile::remove(journal);
    syncPath(folder, true);
    return {};
}

QStringList mainTables()
{
    QStringList names;
    for (const Schema::Table& t : Schema::mainTables())
        names << t.name;
    return names;
}

QStringList imageTables()
{
    QStringList names;
    for (const Schema::Table& t : Schema::imageTables())
        names << t.name;
    return names;
}

namespace {

std::function<void(const QString&)>& checkSeam()
{
    static std::function<void(const QString&)> s;
    return s;
}

// The statement that makes table in a database of this program, as SQLite
// keeps it: today's, and those of older databases that the schema updates
// complete, the columns they add missing from the end (the updates' ALTER
// TABLE appends ", <column> VARCHAR(<n>)" before the closing parenthesis,
// the very text these statements hold). Compared verbatim: SQLite builds the
// table from this text and nothing else, so no spelling may pass that the
// program does not write.
QStringList acceptedLayouts(const Schema::Table& t)
{
    const QStringList& added = Schema::updatedColumns(t.name);
    QStringList out;
    for (int missing = 0; missing <= added.size(); ++missing) {
        Schema::Table older = t;
        older.columns.resize(t.columns.size() - size_t(missing));
        out << Schema::createStatement(older, Schema::Engine::SQLite);
    }
    return out;
}

// SQLite's own tables, as SQLite itself makes them: the key sequences of
// AUTOINCREMENT and the planner's statistics of ANALYZE (which a restore
// drops: the program never makes them, and crafted rows would steer its
// queries).
const QHash<QString, QString>& sqliteTables()
{
    static const QHash<QString, QString> t{
        {QStringLiteral("sqlite_sequence"), QStringLiteral("CREATE TABLE sqlite_sequence(name,seq)")},
        {QStringLiteral("sqlite_stat1"), QStringLiteral("CREATE TABLE sqlite_stat1(tbl,idx,stat)")},
        {QStringLiteral("sqlite_stat4"), QStringLiteral("CREATE TABLE sqlite_stat4(tbl,idx,neq,nlt,ndlt,sample)")},
    };
    return t;
}

QString text(sqlite3_stmt* st, int col)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)));
}

// The key sequences against the keys: each names a table of the file with a
// counter, once, holds a whole number not below the table's largest key, and
// leaves room for the next key within what a record's key can be (a 32-bit
// number: the register and every caller keep keys so). A table without a
// sequence takes its largest key plus one next, which must fit as well.
// "" when they hold; otherwise what is wrong.
QString sequenceProblem(sqlite3* db, const QStringList& present)
{
    constexpr qint64 kTop = std::numeric_limits<int>::max();
    QHash<QString, qint64> largest;
    for (const QString& name : present) {
        const Schema::Table* t = Schema::findTable(name);
        if (!t || t->key().isEmpty())
            continue;
        const QByteArray sql = QStringLiteral("SELECT max(%1) FROM %2").arg(t->key(), t->name).toUtf8();
        Stmt st(db, sql.constData());
        if (st.rc != SQLITE_OK || sqlite3_step(st.st) != SQLITE_ROW)
            return QStringLiteral("the table %1, which cannot be read").arg(t->name);
        const qint64 top = sqlite3_column_int64(st.st, 0);
        if (top >= kTop)
            return QStringLiteral("a key of %1 in table %2, which leaves no room for another record").arg(top).arg(t->name);
        largest.insert(t->name, top);
    }
    Stmt st(db, "SELECT name, seq, typeof(seq) FROM sqlite_sequence");
    // Every table with a key makes the sequences' table; a file without it
    // was made otherwise.
    if (st.rc != SQLITE_OK)
        return largest.isEmpty() ? QString() : QStringLiteral("tables with keys but no key sequences");
    QSet<QString> seen;
    int rc;
    while ((rc = sqlite3_step(st.st)) == SQLITE_ROW) {
        const QString name = text(st.st, 0), value = text(st.st, 1);
        if (!largest.contains(name))
            return QStringLiteral("a key sequence for %1, which is no table of its own with a key").arg(name);
        if (seen.contains(name))
            return QStringLiteral("a second key sequence for table %1").arg(name);
        seen.insert(name);
        const qint64 seq = sqlite3_column_int64(st.st, 1);
        if (text(st.st, 2) != QLatin1String("integer") || seq < 0 || seq >= kTop)
            return QStringLiteral("the key sequence %1 for table %2, beyond the keys a record can have").arg(value, name);
        if (seq < largest.value(name))
            return QStringLiteral("the key sequence %1 for table %2, below its largest key %3")
                .arg(value, name)
                .arg(largest.value(name));
    }
    return rc == SQLITE_DONE ? QString() : QStringLiteral("key sequences that cannot be read");
}

}  // namespace

Problem checkFile(const QString& file, const QStringList& tables)
{
    if (checkSeam())
        checkSeam()(file);
    if (!QFileInfo(file).isFile())
        return {Problem::Kind::Missing, file, QString()};
    Conn c(file, SQLITE_OPEN_READONLY);
    if (!c.ok())
        return {Problem::Kind::NotDatabase, file, c.error()};
    // Anything SQLite cannot read as a database fails here.
    auto unreadable = [&](int rc) {
        const int primary = rc & 0xff;
        return Problem{primary == SQLITE_NOTADB ? Problem::Kind::NotDatabase : Problem::Kind::Damaged, file,
                       c.error()};
    };
    {
        Stmt st(c.db, "PRAGMA integrity_check");
        if (st.rc != SQLITE_OK)
            return unreadable(st.rc);
        const int rc = sqlite3_step(st.st);
        if (rc != SQLITE_ROW)
            return unreadable(rc);
        const QString first = text(st.st, 0);
        if (first != QLatin1String("ok"))
            return {Problem::Kind::Damaged, file, first};
    }
    QSet<QString> present;
    QStringList indexes;
    for (const QString& ix : Schema::indexes())
        indexes << QStringLiteral("CREATE INDEX ") + ix;
    // A missing table says more about a file than what it holds besides, so
    // the first foreign object is told only when every table is there.
    Problem foreignFound;
    auto foreign = [&](const QString& what) {
        if (!foreignFound)
            foreignFound = Problem{Problem::Kind::Foreign, file, what};
    };
    {
        Stmt st(c.db, "SELECT type, name, tbl_name, sql FROM sqlite_master");
        if (st.rc != SQLITE_OK)
            return unreadable(st.rc);
        int rc;
        while ((rc = sqlite3_step(st.st)) == SQLITE_ROW) {
            const QString type = text(st.st, 0), name = text(st.st, 1), sql = text(st.st, 3);
            if (type == QLatin1String("table")) {
                if (sqliteTables().contains(name)) {
                    if (sql != sqliteTables().value(name))
                        foreign(QStringLiteral("table %1").arg(name));
                    continue;
                }
                const Schema::Table* t = Schema::findTable(name);
                if (!t || t->name != name || !tables.contains(t->name)) {
                    foreign(QStringLiteral("table %1").arg(name));
                    continue;
                }
                if (!acceptedLayouts(*t).contains(sql))
                    foreign(QStringLiteral("the columns of table %1").arg(name));
                present.insert(t->name);
            } else if (type == QLatin1String("index")) {
                // The schema's statements make one index of their own: the
                // engine's for a text key (no statement). Every other index
                // has its statement.
                const Schema::Table* keyed = Schema::findTable(text(st.st, 2));
                const bool ownKey = sql.isEmpty() && keyed && tables.contains(keyed->name) &&
                                    keyed->columns.front().type == Schema::Type::Key &&
                                    name == QStringLiteral("sqlite_autoindex_%1_1").arg(keyed->name);
                if (!ownKey && !indexes.contains(sql))
                    foreign(QStringLiteral("index %1").arg(name));
            } else {
                foreign(QStringLiteral("%1 %2").arg(type, name));
            }
        }
        if (rc != SQLITE_DONE)
            return unreadable(rc);
    }
    for (const QString& t : tables) {
        if (!present.contains(t) && !Schema::updatesCreate(t))
            return {Problem::Kind::NoTable, file, t};
    }
    if (foreignFound)
        return foreignFound;
    const QString sequences = sequenceProblem(c.db, QStringList(present.begin(), present.end()));
    if (!sequences.isEmpty())
        return {Problem::Kind::Foreign, file, sequences};
    return {};
}

Problem replace(const QString& source, const QString& target)
{
    if (!QFileInfo(source).isFile())
        return {Problem::Kind::Missing, source, QString()};
    Conn src(source, SQLITE_OPEN_READONLY);
    if (!src.ok())
        return failed(source, src.error());
    Conn dst(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!dst.ok())
        return failed(target, dst.error());
    sqlite3_backup* b = sqlite3_backup_init(dst.db, "main", src.db, "main");
    if (!b)
        return failed(target, dst.error());
    // All pages in one step: the target's write transaction commits only
    // when the whole content is there.
    const int rc = stepSeam() ? stepSeam()(b) : sqlite3_backup_step(b, -1);
    const int finished = sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        return failed(target, QString::fromUtf8(sqlite3_errstr(rc)));
    if (finished != SQLITE_OK)
        return failed(target, dst.error());
    return {};
}

namespace {

// The page size of a database file; 0 when it cannot be read.
int pageSize(const QString& file)
{
    Conn c(file, SQLITE_OPEN_READONLY);
    Stmt st(c.db, "PRAGMA page_size");
    return c.ok() && st.rc == SQLITE_OK && sqlite3_step(st.st) == SQLITE_ROW ? sqlite3_column_int(st.st, 0) : 0;
}

// Whether the staged copy can replace target: the online backup cannot
// change the page size of a database in WAL mode (the live ones always are),
// so a copy of another page size would fail at its switch.
Problem switchable(const QString& staged, const QString& target, const QString& reported)
{
    if (!QFileInfo::exists(target))
        return {};
    const int from = pageSize(staged), to = pageSize(target);
    if (from == to && from > 0)
        return {};
    return {Problem::Kind::Unfit, reported,
            QStringLiteral("its pages are %1 bytes, those of the database in use %2").arg(from).arg(to)};
}

// Drops the planner's statistics from a staged copy (ours alone): the
// program never makes them, and rows of another's would steer its queries.
Problem dropPlannerTables(const QString& staged)
{
    Conn c(staged, SQLITE_OPEN_READWRITE);
    if (!c.ok())
        return failed(staged, c.error());
    QStringList names;
    {
        Stmt st(c.db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'sqlite^_stat%' ESCAPE '^'");
        while (st.rc == SQLITE_OK && sqlite3_step(st.st) == SQLITE_ROW)
            names << text(st.st, 0);
        if (st.rc != SQLITE_OK)
            return failed(staged, c.error());
    }
    for (const QString& name : names) {
        // Only SQLite's own names reach here (checkFile compared them); a
        // name from the file goes into the statement only as a plain one.
        if (!Db::isIdentifier(name))
            return failed(staged, QStringLiteral("the table name %1 is not a plain name").arg(name));
        const QByteArray sql = QStringLiteral("DROP TABLE %1").arg(name).toUtf8();
        if (sqlite3_exec(c.db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return failed(staged, c.error());
    }
    return {};
}

}  // namespace

Problem recoverLive()
{
    // The folder of the last backup: a kill there is completed, its
    // temporaries go.
    const QString lastSet = modReg::getSetting(QStringLiteral("Quillet"), QStringLiteral("Backup"),
                                               QStringLiteral("lastSet"));
    if (!lastSet.isEmpty() && QFileInfo(lastSet).isDir())
        recoverSet(lastSet);
    const QString folder = liveFolder(nullptr);
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    const QString journal = dir.filePath(kRestoreJournal);
    if (QFileInfo::exists(journal)) {
        for (const auto& m : readJournal(journal)) {
            const QString staged = dir.filePath(m.first);
            if (!QFileInfo::exists(staged))
                continue;
            // A copy that can never switch in (a journal of an older
            // program) is given up once, not retried at every start.
            if (Problem p = switchable(staged, dir.filePath(m.second), dir.filePath(m.second))) {
                QFile::remove(journal);
                removeTemporaries(folder, kRestoreJournal);
                syncPath(folder, true);
                return p;
            }
            // Each replacement is one transaction of the target: doing one
            // again after a kill gives the same content.
            if (Problem p = replace(staged, dir.filePath(m.second)))
                return p;
        }
        QFile::remove(journal);
        syncPath(folder, true);
    }
    removeTemporaries(folder, kRestoreJournal);
    return {};
}

Problem restoreSet(const QString& main, const QString& picture, int* restored,
                   const std::function<bool()>& mayReplace)
{
    if (restored)
        *restored = 0;
    QString why;
    const QString folder = liveFolder(&why);
    if (folder.isEmpty())
        return failed(QString(), why);
    if (Problem p = recoverLive())
        return p;
    const QDir dir(folder);
    QList<QPair<QString, QString>> moves;
    std::unique_ptr<QTemporaryFile> staged[2];
    const QString sources[] = {main, picture};
    const QString names[] = {kMainName, kImagesName};
    const QStringList tables[] = {mainTables(), imageTables()};
    // The set is read once, into copies beside the live databases: the
    // copies are what is checked and what switches in (a source changed
    // after this read changes nothing), and the journal must name files that
    // the next start still finds whole.
    for (int i = 0; i < 2; ++i) {
        if (!sources[i].isEmpty())
            if (Problem p = copyHidden(sources[i], folder, names[i] + kStaged, &staged[i], &moves))
                return p;
    }
    // Both copies pass before anything live changes.
    for (int i = 0; i < 2; ++i) {
        if (!staged[i])
            continue;
        const QString copy = staged[i]->fileName();
        Problem p = checkFile(copy, tables[i]);
        if (!p)
            p = dropPlannerTables(copy);
        if (!p)
            p = switchable(copy, dir.filePath(names[i]), sources[i]);
        if (p) {
            // The report names the chosen file, not our copy of it.
            if (p.file == copy)
                p.file = sources[i];
            return p;
        }
        syncPath(copy, false);
    }
    if (mayReplace && !mayReplace())
        return {};
    const QString journal = dir.filePath(kRestoreJournal);
    if (!writeJournal(journal, moves, &why))
        return failed(journal, why);
    for (auto& s : staged)
        if (s)
            s->setAutoRemove(false);
    for (int i = 0; i < moves.size(); ++i) {
        beforeSwitch(i);
        if (Problem p = replace(dir.filePath(moves[i].first), dir.filePath(moves[i].second))) {
            // Nothing switched yet: the old pair stands, the journal goes.
            // Otherwise it stays, and the next start completes the new pair.
            if (i == 0) {
                QFile::remove(journal);
                removeTemporaries(folder, kRestoreJournal);
            }
            return p;
        }
        if (restored)
            ++*restored;
    }
    QFile::remove(journal);
    syncPath(folder, true);
    removeTemporaries(folder, kRestoreJournal);
    return {};
}

void setStepSeam(std::function<int(sqlite3_backup*)> step) { stepSeam() = std::move(step); }
void setSwitchSeam(std::function<void(int)> before) { switchSeam() = std::move(before); }
void setCheckSeam(std::function<void(const QString&)> before) { checkSeam() = std::move(before); }

}  // namespace BackupRules
