#pragma once
// The main database on either engine with two accounts of the login's
// company, and an older database built in SQLite beside it.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "OldDbFixture.h"
#include "TestSupport.h"
#include "data/Db.h"
#include "data/Globals.h"

class UpgradeFixture : public TestSupport::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gCompKey = 1;
        gUserKey = 1;
        gUserType = QStringLiteral("Admin");
        acc1 = addAccount(QStringLiteral("SBI-100"), QStringLiteral("1"));
        acc2 = addAccount(QStringLiteral("HDFC-200"), QStringLiteral("0"));
    }

    static int addAccount(const QString& name, const QString& active, int comp = 1)
    {
        const int key = Db::insert(Db::main(), QStringLiteral("tblAccount"),
                                   {{"compAutokey", comp}, {"AccBank", name}, {"active", active}});
        EXPECT_GT(key, 0);
        return key;
    }

    // An older database file from statements.
    QString oldDb(const QStringList& statements, const QString& name = QStringLiteral("old.db"))
    {
        const QString path = dir.filePath(name);
        OldDbFixture::build(path, statements);
        return path;
    }

    // The older cheque table with a row per values text: key, party, odate,
    // cdate, amt, bank, ref, spare, cno.
    static QStringList detTable(const QStringList& rows)
    {
        QStringList s{QStringLiteral("CREATE TABLE det (detAutokey INTEGER, party TEXT, odate DATETIME, cdate DATETIME, "
                                     "amt REAL, bank TEXT, ref TEXT, spare TEXT, cno INTEGER, extra TEXT)")};
        for (const QString& r : rows)
            s << QStringLiteral("INSERT INTO det VALUES (%1)").arg(r);
        return s;
    }

    // details of n columns (name, then c1..), one row per name: position k
    // holds 1000 + k, the picture flag (23) "Yes", position 40 "Old Name".
    // The value at position k of an older design row: tells the position
    // and lies within design mode's limits (a cheque at least 3000 x 1800,
    // fonts 6 to 24).
    static int oldValue(int k) { return k <= 2 ? 3000 + k : k >= 28 && k <= 32 ? k - 14 : 1000 + k; }

    static QStringList detailsTable(int n, const QStringList& names)
    {
        QStringList cols{QStringLiteral("name TEXT")};
        for (int k = 1; k < n; ++k)
            cols << QStringLiteral("c%1 %2").arg(k).arg(k == 23 || k == 40 ? "TEXT" : "REAL");
        QStringList s{QStringLiteral("CREATE TABLE details (%1)").arg(cols.join(", "))};
        for (const QString& name : names) {
            QStringList v{QStringLiteral("'%1'").arg(QString(name).replace("'", "''"))};
            for (int k = 1; k < n; ++k)
                v << (k == 23 ? QStringLiteral("'Yes'") : k == 40 ? QStringLiteral("'Old Name'") : QString::number(oldValue(k)));
            s << QStringLiteral("INSERT INTO details VALUES (%1)").arg(v.join(", "));
        }
        return s;
    }

    // Settings of m columns, position k holding "s<k>".
    static QStringList settingsTable(int m, const QStringList& names)
    {
        QStringList cols{QStringLiteral("settings TEXT")};
        for (int k = 1; k < m; ++k)
            cols << QStringLiteral("s%1 TEXT").arg(k);
        QStringList s{QStringLiteral("CREATE TABLE Settings (%1)").arg(cols.join(", "))};
        for (const QString& name : names) {
            QStringList v{QStringLiteral("'%1'").arg(QString(name).replace("'", "''"))};
            for (int k = 1; k < m; ++k)
                v << QStringLiteral("'s%1'").arg(k);
            s << QStringLiteral("INSERT INTO Settings VALUES (%1)").arg(v.join(", "));
        }
        return s;
    }

    QTemporaryDir dir;
    int acc1 = 0, acc2 = 0;
};
