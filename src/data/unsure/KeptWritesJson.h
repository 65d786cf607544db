#pragma once
// The writes kept with their outcome unknown, as the kept file holds them
// (UnsureWrites.json): each one's write key, the server's day it was stored
// under and its database, what it wrote and what it stored (a batch's rows);
// and the rows writes were found to have stored (Db::rowsFound), by record,
// so that a restart asks about them too. Nothing read back is ever run: a
// key is only ever bound as a value.

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariant>

#include "data/DbTransaction.h"
#include "data/unsure/Written.h"

namespace Db {

struct KeptRecord {
    UnsureCommit commit;
    Written what;
    QVariant stored;
};

// Rows of a record found stored, on the database they were found on ("" for
// one not known: not read, or an earlier version's file).
struct KeptFound {
    QString database;
    QString record;
    QStringList rows;
};

// What a kept file's bytes hold: the writes that can be asked about; the
// described writes of an earlier version's file, which kept no key and so
// can never be asked; and, when the bytes are no such file (cut short,
// damaged), why.
struct KeptRead {
    QList<KeptRecord> records;
    QList<KeptFound> found;
    QStringList keyless;
    QString unreadable;
};

// The records and the rows found as the file's bytes; empty when there are none.
QByteArray keptJson(const QList<KeptRecord>& records, const QList<KeptFound>& found = {});
KeptRead keptFromJson(const QByteArray& bytes);

}  // namespace Db
