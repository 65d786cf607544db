#pragma once
// What a write the user may repeat stores, as its Save has it: how the data
// layer keeps a write whose commit went unanswered (UnsureWrite) and how the
// kept file holds it (KeptWritesJson).

#include <QString>
#include <QStringList>

namespace Db {

// What a write stores, as its Save has it: the record (two writes of one
// record name it alike; "" for none), the values that matter, and how the
// user is told of it ("The cheque 000005 to Echo Corp for 500.00").
struct Written {
    QString record;
    QStringList values;
    QString described;
    // The entry apart from its key ("cheque 7": a cheque of account 7), and
    // whether this Save's key was only offered by the program (a next
    // number): a kept write of the same entry and values then answers it
    // under its own key, as the same work entered again.
    QString entry;
    bool offered = false;
    // A write of many rows (a batch): its rows. Two writes of one record
    // are one work only when they share a row.
    QStringList parts;
    // The work's own key, when what it copies names it (namedWriteKey: a
    // copy from a source into an account): every press of that work, in
    // any window or run, sends it, so the database refuses it once stored.
    // "" for a key made at the work's first press.
    QString key;
    // Its writer reads the register and asks the user when the database
    // refuses its key (a drawer's number met again): that writer logs what
    // happened, not the door.
    bool asks = false;
};

// Whether a Save of next is the work earlier was: the same record (sharing
// a row, when both are rows), or the same entry whose key next was only
// offered (its number is the program's, not the user's choice). A record
// names the whole work: what it does (an add, a removal) and whose it is
// (a received cheque's drawer), so two works never share one. A write of
// another window answers a Save only while its outcome is unknown
// (UnsureWrite::before); once known stored, like values are new work.
bool sameWork(const Written& earlier, const Written& next);

// An amount as the user is told of it: two decimals, three where it has them.
QString writtenAmount(double amount);
// Values as the register compares them, for Written::values: a name without
// its case and outer spaces; a typed number at the record's decimals (the
// text itself when it is no number).
QString writtenName(const QString& name);
QString writtenNumber(const QString& typed, int decimals);

}  // namespace Db
