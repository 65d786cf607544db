/*
 * Gives each register test a main database through EngineTest and sets the session globals to user
 * 1 of company 1. The static builders insert rows with Db::insert and return its result, which the
 * tests use as the new row's key; addAccount passes it on as AccAutokey. waitForSums covers the
 * register's asynchronous sums and ExportCatcher covers its export to Excel. TearDown closes forms
 * and flushes deferred deletes before the base teardown runs.
 */
#pragma once
// A main database on either engine with the login at the first company, and
// builders for users, accounts and register rows.

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QEvent>
#include <QVariant>
#include <ostream>

#include "TestSupport.h"
#include "kit/Forms.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "register/RegisterModel.h"
#include "workbook/eXportGrid.h"

// The register's sums arrive from their own thread: lets the events run until
// they are there (or the refresh failed), at most a minute.
inline void waitForSums(const Register::RegisterModel& m)
{
    // 60000 ms; while the sums stay pending, events are pumped in slices of up to 20 ms.
    QDeadlineTimer deadline(60000);
    while (m.sumsPending() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // One more pass delivers whatever was posted while the pending flag cleared or the time ran
    // out.
    QCoreApplication::processEvents();
}

// While it lives, "To Excel" saves into a temporary folder and opens
// nothing; opened lists what it would have opened.
struct ExportCatcher {
    // docs is a member, so the temporary folder already exists when this body hands its path on.
    ExportCatcher()
    {
        eXportGrid::setDocumentsFolder(docs.path());
        // The lambda captures this, so the catcher must not move while the opener is installed;
        // returning true reports the open as done.
        eXportGrid::setOpener([this](const QString& path) {
            opened << path;
            return true;
        });
    }
    // Runs before docs is destroyed, so the export is pointed away from the folder before the
    // folder is removed.
    ~ExportCatcher()
    {
        eXportGrid::setDocumentsFolder(QString());
        eXportGrid::setOpener(nullptr);
    }
    QTemporaryDir docs;
    QStringList opened;
};

// Lets googletest print QString values in failure messages as quoted text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class RegisterDb : public TestSupport::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gCompKey = 1;
        gUserKey = 1;
        gUserName = QStringLiteral("Admin");
        gUserType = QStringLiteral("Admin");
        gVchDec = QStringLiteral("100");
    }
    void TearDown() override
    {
        Forms::unloadAll();
        // Forms closed by unloadAll may be deleted only later; flushing DeferredDelete destroys
        // them before the base teardown runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EngineTest::TearDown();
    }

    static QSqlDatabase db() { return Db::main(); }

    // One column of a register row; a date column as "yyyy-MM-dd".
    static QVariant cell(int key, const QString& column)
    {
        // The column name is spliced into the SQL text and the key is bound, so column must be a
        // column name or an SQL expression.
        return Db::scalar(db(), QString("SELECT %1 FROM tblChequeDet WHERE CAutokey = ?").arg(column), {key});
    }
    static QString day(int key, const QString& column) { return cell(key, Db::dateText(db(), column)).toString(); }

    static int addUser(const QString& name, int comp = 1, const QString& type = QStringLiteral("User"))
    {
        return Db::insert(db(), QStringLiteral("tblLogin"),
                          {{QStringLiteral("compAutokey"), comp},
                           {QStringLiteral("username1"), name},
                           {QStringLiteral("password1"), QString()},
                           {QStringLiteral("usertype"), type},
                           {QStringLiteral("active"), QStringLiteral("Yes")}});
    }

    static int addAccount(const QString& name, int comp = 1, const QVariant& ar = QVariant())
    {
        // bankCode takes the text before the first '-'. For example, "ABC-Main" gives "ABC", and a
        // name with no dash gives the whole name.
        const int key = Db::insert(db(), QStringLiteral("tblAccount"),
                                   {{QStringLiteral("compAutokey"), comp},
                                    {QStringLiteral("bankCode"), name.section(QLatin1Char('-'), 0, 0)},
                                    {QStringLiteral("AccBank"), name},
                                    {QStringLiteral("active"), QStringLiteral("1")}});
        // Only a valid ar adds a tblBankSettings row; the default null QVariant adds none.
        if (ar.isValid())
            Db::insert(db(), QStringLiteral("tblBankSettings"),
                       {{QStringLiteral("AccAutokey"), key}, {QStringLiteral("ar"), ar}});
        return key;
    }

    struct Cheque {
        int acc = 0;
        QString bank;
        QString party;
        QDateTime odate;
        QVariant cdate;  // a QDate, or null
        // amt and amtRec are QVariants so a test can store a null instead of a number.
        QVariant amt = 0.0;
        QVariant amtRec = 0.0;
        QVariant cno;
        int user = 1;
        QString status = QStringLiteral("Printed");
        QString sec = QStringLiteral("0");
        int comp = 1;
        QString ref;
    };
    static int addCheque(const Cheque& c)
    {
        // A missing cdate is written as a null typed as QDate, not as an untyped invalid QVariant.
        return Db::insert(db(), QStringLiteral("tblChequeDet"),
                          {{QStringLiteral("AccAutokey"), c.acc},
                           {QStringLiteral("compAutokey"), c.comp},
                           {QStringLiteral("party"), c.party},
                           {QStringLiteral("odate"), c.odate},
                           {QStringLiteral("cdate"), c.cdate.isValid() ? c.cdate : QVariant(QMetaType(QMetaType::QDate))},
                           {QStringLiteral("amt"), c.amt},
                           {QStringLiteral("bank"), c.bank},
                           {QStringLiteral("ref"), c.ref},
                           {QStringLiteral("cno"), c.cno},
                           {QStringLiteral("userAutokey"), c.user},
                           {QStringLiteral("amtRec"), c.amtRec},
                           {QStringLiteral("status"), c.status},
                           {QStringLiteral("sec"), c.sec}});
    }
};
