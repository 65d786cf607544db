/*
 * A gtest fixture base built on MastersDb. After the base set-up, unless that skipped or failed,
 * it names the global user Admin of type Admin and makes a real "Rpt" folder beside the program.
 * Helpers write layouts into that folder and read one back the way the program picks it. Builders
 * insert login and cheque rows through db(). Readers return a user's stored password, or every
 * user row, for before-and-after comparisons.
 */
#pragma once
// Companies and users on either engine: a private "Rpt" folder with the
// template layouts, and builders for users and cheques.

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "MastersFixture.h"
#include "data/MainMod.h"
#include "data/Password.h"

class CompanyDb : public MastersDb {
protected:
    void SetUp() override
    {
        MastersDb::SetUp();
        // Stops here because db() and the program folder may not be usable after a skipped or
        // failed base set-up.
        if (IsSkipped() || HasFatalFailure())
            return;
        gUserType = QStringLiteral("Admin");
        gUserName = QStringLiteral("Admin");
        // A folder of the test's own, never the shipped one linked in.
        const QString rpt = rptDir();
        // A linked folder is removed as a link, so the files it points to stay; mkpath then makes
        // a plain folder in its place.
        if (QFileInfo(rpt).isSymLink())
            QFile::remove(rpt);
        QDir().mkpath(rpt);
    }

    static QString rptDir() { return QDir(MainMod::programDir()).filePath(QStringLiteral("Rpt")); }
    static QString rptFile(const QString& name) { return QDir(rptDir()).filePath(name); }
    static void writeRpt(const QString& name, const QByteArray& bytes)
    {
        QFile f(rptFile(name));
        // ASSERT_TRUE here leaves only this helper on failure; the calling test goes on unless it
        // checks HasFatalFailure.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A layout as the program reads it: the data folder's copy, else the one
    // beside the program.
    static QByteArray readRpt(const QString& name)
    {
        QFile f(MainMod::templateFile(QStringLiteral("Rpt"), name));
        // A missing or unreadable layout yields an empty array, not an error.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static int addUser(int comp, const QString& name, const QString& type, const QString& stored = QString())
    {
        // A null stored value saves the hash of an empty password; any other value, even an empty
        // string, is saved as given.
        return Db::insert(db(), QStringLiteral("tblLogin"),
                          {{QStringLiteral("compAutokey"), comp},
                           {QStringLiteral("username1"), name},
                           {QStringLiteral("password1"), stored.isNull() ? Password::hash(QString()) : stored},
                           {QStringLiteral("usertype"), type},
                           {QStringLiteral("active"), QStringLiteral("Yes")}});
    }

    static int addCheque(int comp, int userKey)
    {
        // Account 1, the date, amount and payee are fixed; only the company and user vary.
        return Db::insert(db(), QStringLiteral("tblChequeDet"),
                          {{QStringLiteral("AccAutokey"), 1},
                           {QStringLiteral("compAutokey"), comp},
                           {QStringLiteral("party"), QStringLiteral("Payee")},
                           {QStringLiteral("cdate"), QDate(2024, 1, 2)},
                           {QStringLiteral("amt"), 10.0},
                           {QStringLiteral("userAutokey"), userKey},
                           {QStringLiteral("status"), QStringLiteral("Printed")}});
    }

    static QString stored(int userKey)
    {
        return Db::scalar(db(), QStringLiteral("SELECT password1 FROM tblLogin WHERE UserAutokey = ?"), {userKey})
            .toString();
    }

    // Every user row as "key:comp:name:type:password", for "nothing changed".
    static QStringList userRows()
    {
        QStringList out;
        Db::Snapshot rs = Db::Snapshot::open(
            db(), QStringLiteral("SELECT UserAutokey, compAutokey, username1, usertype, password1 FROM tblLogin "
                                 "ORDER BY UserAutokey"));
        // Rows come in key order, so two snapshots compare line by line.
        for (; !rs.eof(); rs.moveNext())
            out << QStringLiteral("%1:%2:%3:%4:%5").arg(rs.text(0), rs.text(1), rs.text(2), rs.text(3), rs.text(4));
        return out;
    }
};
