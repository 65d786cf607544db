#pragma once
// The writes kept with their outcome unknown, as the kept file holds them
// (UnsureWrites.json): what each wrote, its commit and the key it stored.
// A count of its rows is saved by name only (Written::proof).

#include <QByteArray>
#include <QList>
#include <QVariant>

#include "data/DbTransaction.h"
#include "data/Written.h"

namespace Db {

struct KeptRecord {
    UnsureCommit commit;
    Written what;
    QVariant stored;
};

// The records as the file's bytes; empty when there are none.
QByteArray keptJson(const QList<KeptRecord>& records);
// The records the bytes hold, leaving out any without a transaction or a
// server (nothing could ever be asked of it), each server as
// serverIdentity reads it now (sameServer).
QList<KeptRecord> keptFromJson(const QByteArray& bytes);

}  // namespace Db
