#pragma once
// A register of many cheques of one company on the embedded database, as the
// benchmarks measure it: four accounts, issued and received cheques, several
// payees and users, entry dates spread over the ten years before `today`.
// With listPayees the payees are also rows of the payee table, which the
// register's and the cheque window's payee boxes read.

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include "data/Db.h"

namespace BenchData {

// Payees "Payee <first>" .. "Payee <first + count - 1>" of the company, active.
inline void addPayees(QSqlDatabase db, int count, int first = 0)
{
    Db::Transaction tx(db);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO tblPartyName (compAutokey, partyname, active) VALUES (1, ?, '1')"));
    for (int i = first; i < first + count; ++i) {
        q.addBindValue(QStringLiteral("Payee %1").arg(i));
        q.exec();
    }
    tx.commit();
}

inline void fillRegister(QSqlDatabase db, int cheques, const QDate& today, int payees = 50, bool listPayees = false)
{
    if (listPayees)
        addPayees(db, payees);
    QStringList accounts;
    QList<int> accKeys;
    for (const char* a : {"ABC-1001", "BNK-2002", "CRD-3003", "DEP-4004"}) {
        accounts << QString::fromLatin1(a);
        accKeys << Db::insert(db, QStringLiteral("tblAccount"),
                              {{QStringLiteral("compAutokey"), 1},
                               {QStringLiteral("AccBank"), QString::fromLatin1(a)},
                               {QStringLiteral("active"), QStringLiteral("1")}});
    }
    QList<int> users{1};
    for (const char* u : {"Clerk", "Cashier"})
        users << Db::insert(db, QStringLiteral("tblLogin"),
                            {{QStringLiteral("compAutokey"), 1},
                             {QStringLiteral("username1"), QString::fromLatin1(u)},
                             {QStringLiteral("usertype"), QStringLiteral("User")},
                             {QStringLiteral("active"), QStringLiteral("Yes")}});
    const QStringList statuses{"Printed", "Issued", "Cleared", "Received", "Deposited", "Prepared"};
    Db::Transaction tx(db);
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, odate, cdate, amt, bank, ref, spare, cno,"
        " userAutokey, amtRec, status, sec, towords) VALUES (?, 1, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, '0', '')"));
    const QDate first = today.addDays(-3650);
    for (int i = 0; i < cheques; ++i) {
        const int a = i % accounts.size();
        const QDate day = first.addDays(qint64(i) * 3650 / cheques);
        const bool received = i % 3 == 0;
        const double amount = 100 + (i * 7919 % 500000) / 100.0;
        q.addBindValue(accKeys[a]);
        q.addBindValue(QStringLiteral("Payee %1").arg(i % payees));
        // As the driver stores a bound QDateTime, without a time-zone lookup per row.
        q.addBindValue(day.toString(Qt::ISODate) + QStringLiteral("T%1:%2:00.000").arg(9 + i % 8, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')));
        q.addBindValue(day.addDays(i % 60));
        q.addBindValue(received ? 0.0 : amount);
        q.addBindValue(accounts[a]);
        q.addBindValue(i % 10 == 0 ? QStringLiteral("Ref %1").arg(i % 20) : QString());
        q.addBindValue(100000 + i);
        q.addBindValue(users[i % users.size()]);
        q.addBindValue(received ? amount : 0.0);
        q.addBindValue(received ? statuses[3] : statuses[i % statuses.size()]);
        q.exec();
    }
    tx.commit();
    QSqlQuery(db).exec(QStringLiteral("ANALYZE"));
    // Into the database file and onto the disk now: the first checkpoint of
    // a timed run would otherwise write out the whole fill.
    if (db.driverName() == QLatin1String("QSQLITE"))
        QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

}  // namespace BenchData
