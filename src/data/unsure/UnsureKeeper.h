#pragma once
// The keeper of the writes whose outcome is unknown: the writes kept this
// session, the rows found stored and the kept file they are handed to. What
// the hold (UnsureWrite.cpp) and the door (RepeatDoor.cpp) need of it; the
// keeper's public face is declared in UnsureWrite.h.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

#include "data/unsure/KeptWritesJson.h"
#include "data/unsure/WriteKey.h"

namespace Db::unsure {

inline void put(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// A write kept while its outcome is not known, or found stored and not yet
// taken up by the Save that repeats it.
struct Kept : KeptRecord {
    enum class State { Unknown, Stored };
    quint64 id = 0;
    State state = State::Unknown;
    QString why;  // why it cannot be told, as last asked
    // No window will ask for it (an earlier run's, or its window closed):
    // its outcome is told through the teller once known.
    bool orphan = false;
    bool named = false;  // named by Exit
};

// The rows of one record found stored on one database, in the order found,
// each once.
struct FoundRows {
    QStringList rows;
    QSet<QString> has;
};

struct Keeper {
    QList<Kept> kept;
    quint64 lastId = 0;
    std::function<bool(const QByteArray&, QString*)> saver;
    std::function<void(const QStringList&)> teller;
    QByteArray saved;  // what the saver last kept
    // The keys of the writes that file holds, and why the last change could
    // not be kept ("" when it was).
    QSet<QString> inFile;
    QString notSaved;
    // rowsFound(): by the database the rows were found on, then by record.
    QHash<QString, QHash<QString, FoundRows>> found;
    QStringList toTell;  // outcomes of orphans, not yet told
};

// The window's thread alone writes, as every Save runs there.
Keeper& keeper();

// Hands the kept writes to the saver when the scope that may change them ends.
struct SavedAtEnd {
    SavedAtEnd() = default;
    SavedAtEnd(const SavedAtEnd&) = delete;
    SavedAtEnd& operator=(const SavedAtEnd&) = delete;
    ~SavedAtEnd();
};

Kept* findKept(quint64 id);
void drop(quint64 id);
QString describedOf(const Kept& k);
QString whereOf(const Kept& k);
QString nameOf(const Kept& k);
void log(const QString& text);

// Hands the writes still unknown, and the rows found stored, to the saver
// when they changed: the next start settles the one and asks about the
// other. Writes found stored are this run's to take up.
void save();

// Whether the next start will know of the kept write: the kept file holds
// it (or nothing keeps writes past the program, as in a test).
bool keptForNextStart(const Kept& k);

// What the user is told of a write whose outcome is unknown: asked at the
// next press; and, when the kept file could not take it, that the next
// start will not know of it.
QString unknownTold(const Kept& k, const QString& button);

// The database the desk is on ("" when it cannot be read now).
QString here(const QSqlDatabase& db);

// A kept write is asked only of the database it was sent to; one whose
// identity cannot be read now is taken for it.
bool ours(const Kept& k, const QString& database);

// Records the database's answer about the kept write's key; false when it
// is no longer kept (not stored).
bool settled(quint64 id, KeyAnswer answer, const QString& why);

}  // namespace Db::unsure
