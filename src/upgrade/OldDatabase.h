#pragma once
// The database of an older version of the program, as the upgrade reads it:
// tables found by name without regard to letter case, columns in the file's
// order, rows as typed values (numbers, dates as QDateTime, texts). Only read,
// never written.
//
// Two readers: Access files (.mdb) parsed in a child process under a time and
// memory limit, and SQLite files (what tests build their older databases in).

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QProcess;
class QTemporaryDir;

class OldDatabase {
public:
    struct Table {
        QString name;         // as the file spells it
        QStringList columns;  // in the file's order
        QList<QVariantList> rows;
        int columnCount() const { return int(columns.size()); }
        int columnIndex(const QString& name) const;  // without regard to case; -1 when missing
    };

    // Why an open failed, in words a user can act on.
    enum class Failure {
        None,
        NoFile,     // nothing chosen, or no such file
        Live,       // a live database file of this program
        NotAccess,  // neither an Access database nor a database the tests build
        Damaged,    // an Access file the reader cannot read through
        NotOlder,   // a database, but not an older database of this system
        TimedOut,   // the reader ran out of time or memory
        Cancelled,  // the user stopped the reader
    };

    // Waits for the reader, which must end within seconds; false when the
    // user cancelled (the reader is then stopped). Without one the open
    // simply blocks until the reader ends or its time is up.
    using Waiter = std::function<bool(QProcess& reader, int seconds)>;

    virtual ~OldDatabase() = default;
    virtual QStringList tableNames() const = 0;
    // The table whose name matches without regard to case; false with the
    // reason when there is none or it cannot be read.
    virtual bool read(const QString& table, Table* out, QString* error = nullptr) const = 0;

    // Opens the file by its kind: an Access file (by its extension or its
    // first bytes) through the child reader, anything else as SQLite. Null
    // with the reason when it cannot be read; failure says which kind. A
    // live database file of this program is refused before anything opens it.
    static std::unique_ptr<OldDatabase> open(const QString& path, QString* error = nullptr,
                                             Failure* failure = nullptr, const Waiter& wait = {});
};

// A SQLite file opened read-only. Values take their column's declared type:
// INTEGER, REAL, DATE/DATETIME (ISO text) and TEXT.
class SqliteOldDatabase : public OldDatabase {
public:
    ~SqliteOldDatabase() override;
    static std::unique_ptr<SqliteOldDatabase> open(const QString& path, QString* error = nullptr);
    QStringList tableNames() const override;
    bool read(const QString& table, Table* out, QString* error = nullptr) const override;

private:
    SqliteOldDatabase() = default;
    QString m_conn;
    QStringList m_tables;
};

// An Access file. The child program parses the whole file into a temporary
// SQLite file, which is then read as above; the access file itself is opened
// read-only by the child and nothing is written beside it. The child runs
// under limits: a damaged file can make the parser run for minutes, eat
// gigabytes or crash.
class MdbOldDatabase : public OldDatabase {
public:
    struct Limits {
        int seconds = 60;
        qint64 bytes = qint64(1) << 30;
        QString program;  // the child program; "" = quillet-mdbread beside this program
    };
    static Limits& limits();  // tests lower them or put another program in

    ~MdbOldDatabase() override;
    // The reader's own words (its standard error) are written to the
    // program's log.
    static std::unique_ptr<MdbOldDatabase> open(const QString& path, QString* error = nullptr,
                                                Failure* failure = nullptr, const Waiter& wait = {});
    QStringList tableNames() const override;
    bool read(const QString& table, Table* out, QString* error = nullptr) const override;

private:
    MdbOldDatabase() = default;
    std::unique_ptr<QTemporaryDir> m_dir;  // holds the temporary SQLite file
    std::unique_ptr<SqliteOldDatabase> m_tables;
};
