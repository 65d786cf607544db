// What the reading's tests share: see ReportFixture.h.

#include "ReportFixture.h"

#include <QApplication>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <thread>

#include "ProcessMemory.h"
#include "data/ReportRole.h"
#include "data/SchemaCatalogue.h"
#include "reportguard/text/ReportQueryCheck.h"
#include "reportguard/reading/ReportReading.h"
#include "vouchers/ReadingWait.h"
#include "vouchers/ReportRefusalText.h"

namespace ReportFixture {

// Turns a refusal into the same text the user would see, so a failing assertion can print it.
std::string told(const Reports::Refusal& r) { return Reports::refusalText(r).toStdString(); }

QByteArray smallTemplate(const QString& params, const QString& query, const QString& controls)
{
    // The query is HTML-escaped because it sits as element text inside the XML. `params` and
    // `controls` go in as they are, so they must already be markup. The Detail field reads the
    // column "party", so a query has to name a column "party" for the detail line to print
    // anything.
    return QStringLiteral(
               "<?xml version=\"1.0\"?>\n<quillet-report version=\"1\">\n"
               "<page width=\"11906\" height=\"16838\"/>\n<parameters>%1</parameters>\n"
               "<query>%2</query>\n<section name=\"Detail\" height=\"300\">"
               "<field name=\"party\" left=\"0\" top=\"0\" width=\"4000\" height=\"255\" column=\"party\"/>"
               "</section>\n<section name=\"ReportFooter\" height=\"600\">%3</section>\n</quillet-report>\n")
        .arg(params, query.toHtmlEscaped(), controls)
        .toUtf8();
}

QString crossedLines(int perSide)
{
    QStringList halves;
    // Builds two halves, "a" and "b", each crossing `perSide` copies of tblPVDet, and selects only
    // the first copy's billno. With three lines per table, perSide 2 gives 9 rows per half and 81
    // rows once the halves are crossed.
    for (const QString side : {QStringLiteral("a"), QStringLiteral("b")}) {
        QStringList tables;
        for (int i = 0; i < perSide; ++i)
            tables << QStringLiteral("tblPVDet %1%2").arg(side).arg(i);
        halves << QStringLiteral("(SELECT %1.billno FROM %2) %3")
                      .arg(side + QLatin1Char('0'), tables.join(QLatin1String(", ")), side);
    }
    return halves.join(QLatin1String(", "));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // ASSERT_TRUE in a void function returns at once on failure, so nothing is written to a file
    // that did not open.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}


int endlessRunning(int forMs)
{
    // Counts active client sessions on this database other than the main connection. `forMs` is
    // bound as a number of 1 ms intervals. With 0, every active statement counts, however new.
    return Db::scalar(Db::main(),
                      QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND backend_type = "
                                     "'client backend' AND datname = current_database() AND pid <> pg_backend_pid() "
                                     "AND clock_timestamp() - query_start >= ? * interval '1 millisecond'"),
                      {forMs})
        .toInt();
}

Reports::Refusal judged(const QString& query)
{
    QString positional;
    QStringList names;
    Reports::Refusal why;
    QList<QSqlRecord> rows;
    // The guarded reading runs only when the text check passes. `why` ends up holding the refusal
    // of whichever step refused, or stays default-constructed when both let the query through. The
    // rows are thrown away.
    if (Reports::checkQuery(query, &positional, &names, &why))
        Reports::readLimited(QSqlDatabase::database(Db::kReport), positional, {}, &rows, &why);
    return why;
}

QStringList rowTexts(const QList<QSqlRecord>& rows)
{
    QStringList out;
    for (const QSqlRecord& r : rows) {
        QStringList values;
        for (int c = 0; c < r.count(); ++c)
            values << (r.value(c).isNull() ? QStringLiteral("NULL") : r.value(c).toString());
        out << values.join(QLatin1Char('|'));
    }
    // Sorting makes two row lists compare equal whatever order the engine returned them in.
    std::sort(out.begin(), out.end());
    return out;
}

QStringList plainRows(const QString& sql, const QVariantList& values)
{
    QSqlQuery q(Db::main());
    // EXPECT rather than ASSERT, so a failed prepare is still reported and the exec is still
    // tried.
    EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
    for (const QVariant& v : values)
        q.addBindValue(v);
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    QList<QSqlRecord> rows;
    while (q.next())
        rows << q.record();
    return rowTexts(rows);
}


ServerLogins::ServerLogins()
{
    // Dropping first (DROP ROLE IF EXISTS) clears logins left by an earlier run, which would
    // otherwise make CREATE ROLE fail.
    drop();
    admin(QStringLiteral("CREATE ROLE %1 LOGIN CREATEROLE").arg(Schema::quotedName(creator)));
    admin(QStringLiteral("CREATE ROLE %1 LOGIN").arg(Schema::quotedName(plain)));
    admin(QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(Schema::quotedName(database), Schema::quotedName(creator)));
    admin(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1, %2")
              .arg(Schema::quotedName(creator), Schema::quotedName(plain)));
    // The plain login's role is the administrator's to grant.
    admin(QStringLiteral("GRANT %1 TO %2").arg(Schema::quotedName(role), Schema::quotedName(plain)));
    // ALTER ROLE … SET applies these settings to every new session of the plain login, so each
    // report connection it opens starts with them.
    for (const char* set : {"TimeZone = 'Asia/Kolkata'", "DateStyle = 'SQL, DMY'", "transform_null_equals = on"})
        admin(QStringLiteral("ALTER ROLE %1 SET %2").arg(Schema::quotedName(plain), QString::fromLatin1(set)));
}

void ServerLogins::drop() const
{
    // Ownership goes back to the superuser first: while the creator owns the database, its role
    // cannot be dropped.
    admin(QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(Schema::quotedName(database), Schema::quotedName(superuser)));
    for (const QString& login : {creator, plain}) {
        admin(QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA public FROM %1").arg(Schema::quotedName(login)));
        admin(QStringLiteral("DROP OWNED BY %1").arg(Schema::quotedName(login)));
        admin(QStringLiteral("DROP ROLE IF EXISTS %1").arg(Schema::quotedName(login)));
    }
}

void ServerLogins::eachWithinMemory(const std::function<void(QSqlDatabase&, const QString&)>& body) const
{
    for (const QString& login : all()) {
        SCOPED_TRACE(login.toStdString());
        const QString name = QStringLiteral("as_") + login;
        {
            QSqlDatabase db = open(login, name);
            ASSERT_TRUE(db.isOpen()) << db.lastError().text().toStdString();
            const int pid = peakReset(db);
            ASSERT_GT(pid, 0) << "the peak mark is reset";
            // Watched while the body runs: a reading let go past its
            // time ends the process, and its mark with it.
            std::atomic<bool> done = false;
            std::atomic<long> peak = -1;
            // Samples the server process's peak mark every 20 ms. After `done` is set it takes one
            // last sample, so the peak at the body's end is counted. processKb gives -1 for a
            // process that is gone, so max keeps the earlier peak.
            std::thread watch([&] {
                for (bool last = false; !last;) {
                    last = done;
                    peak = std::max(peak.load(), processKb(QString::number(pid), "VmHWM"));
                    if (!last)
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            });
            body(db, login);
            done = true;
            watch.join();
            EXPECT_GT(peak, 0);
            // 300 * 1024 kB is the 300 MB ceiling.
            EXPECT_LT(peak, 300 * 1024);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

QSqlDatabase ServerLogins::open(const QString& login, const QString& name) const
{
    if (login == creator) {
        {
            QSqlDatabase start = QSqlDatabase::cloneDatabase(main, name);
            start.setUserName(login);
            EXPECT_TRUE(start.open()) << start.lastError().text().toStdString();
            EXPECT_TRUE(Reports::ensureReportRole(start)) << "a login that may create roles takes the role itself";
            start.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    QSqlDatabase db = QSqlDatabase::cloneDatabase(QSqlDatabase::database(Db::kReport), name);
    db.setUserName(login);
    db.setPassword(QString());
    // The result of open is not checked here; eachWithinMemory checks isOpen on the returned
    // connection.
    db.open();
    return db;
}

StoppedReading readAndStop(const QString& sql, const std::function<bool()>& ready)
{
    StoppedReading r;
    QTimer look;
    // Every 20 ms, looks for a visible progress dialog and clicks its first push button once
    // `ready` agrees. Starting sinceStop is what stops a second click.
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QProgressDialog*>(w); box && box->isVisible() && !r.sinceStop.isValid())
                if (auto* stop = box->findChild<QPushButton*>(); stop && ready()) {
                    r.sinceStop.start();
                    QTest::mouseClick(stop, Qt::LeftButton);
                }
    });
    look.start(20);
    QList<QSqlRecord> rows;
    // A stopped reading is expected to return false, with its message left in `r.error`.
    EXPECT_FALSE(Reports::readInBackground(Db::kReport, sql, {}, &rows, &r.error));
    // -1 means Stop was never pressed.
    r.afterStopMs = r.sinceStop.isValid() ? r.sinceStop.elapsed() : -1;
    return r;
}


}  // namespace ReportFixture
