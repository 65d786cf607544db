// The reading in every spelling of either dialect: quotes and comments of
// both read apart, a number in any of the server's notations, today in each
// of its spellings.

#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <atomic>
#include <ctime>
#include <thread>

#include "LargeValues.h"
#include "ProcessMemory.h"
#include "ReportFixture.h"
#include "TemplateTexts.h"
#include "reportguard/ReportLimits.h"
#include "vouchers/ReadingWait.h"
#include "vouchers/modReport.h"

using namespace ReportFixture;
using Reports::Reason;

namespace {

class ReportSpellingsTest : public ReportTest {};

// Texts that mix every quote and comment form of both dialects around chains
// and lists of 100,000 items, brackets 5,000 deep and CASE 2,000 deep, through
// the reading's own background path: each is judged and told (refused, or
// read where its payload is a quoted text), none ends the program, and the
// desk goes on. (Their time is measured by bench_templates.)
TEST_P(ReportSpellingsTest, TextsEitherDialectReadsApartNeverEndTheDeskNorLinger)
{
    const QStringList texts = TemplateTexts::texts(100000);
    ASSERT_GT(texts.size(), 200);
    int refusedCount = 0;
    for (const QString& sql : texts) {
        SCOPED_TRACE(sql.left(90).toStdString());
        QList<QSqlRecord> rows;
        QString error;
        QElapsedTimer took;
        took.start();
        const bool read = Reports::readInBackground(Db::kReport, sql, {}, &rows, &error);
        // Far past a second, on the busiest machine.
        EXPECT_LT(took.elapsed(), 30000);
        EXPECT_NE(read, !error.isEmpty()) << error.toStdString();
        refusedCount += read ? 0 : 1;
    }
    EXPECT_GT(refusedCount, texts.size() / 2);
    // The two kinds of deep nesting are told so, in the template's own words.
    const QString tooDeep = Reports::refusalText(Reports::refused(Reason::Depth, QString::number(Reports::kMaxDepth)));
    EXPECT_EQ(tooDeep.toStdString(), "the query nests brackets or CASE more than 100 levels deep");
    for (const QString& sql :
         {QStringLiteral("SELECT %1 AS party").arg(QStringLiteral("(").repeated(5000) + QStringLiteral("1") +
                                                   QStringLiteral(")").repeated(5000)),
          QStringLiteral("SELECT %1 AS party").arg(QStringLiteral("CASE WHEN true THEN ").repeated(2000) +
                                                   QStringLiteral("1") + QStringLiteral(" END").repeated(2000))}) {
        QList<QSqlRecord> rows;
        QString error;
        EXPECT_FALSE(Reports::readInBackground(Db::kReport, sql, {}, &rows, &error));
        EXPECT_EQ(error, tooDeep);
        // The template's file says it when it opens, before any engine sees it.
        const QString said = refusal(sql);
        EXPECT_TRUE(said.contains(tooDeep)) << said.toStdString();
    }
    DialogSeam::clear();
    EXPECT_TRUE(modReport::openReport(rpt(QStringLiteral("rptPV1.rpx")), QString(), {kCheque}))
        << DialogSeam::messages().join('|').toStdString();
}

// On the server, with every kind of login (the plain one with its own zone,
// date style and transform_null_equals): the forms of a number past a
// number's places, written in the template or handed over, or made by a
// call's places or a type's, are refused before the server is sent
// anything; a value of the data made a number past them is refused by the
// server as it makes it; and no server process of the reading works 3 s
// after it is refused or stopped, nor holds a lock.
TEST_P(ReportSpellingsTest, OnTheServerANumberInAnySpellingLeavesNoServerProcessWorking)
{
    if (Schema::engineOf(Db::main()) != Schema::Engine::PostgreSQL)
        GTEST_SKIP() << "the server's";
    ServerLogins logins;
    const QStringList settings = {QStringLiteral("SET TimeZone = 'Asia/Kolkata'"), QStringLiteral("SET DateStyle = 'SQL, DMY'"),
                                  QStringLiteral("SET transform_null_equals = on")};
    for (const QString& set : settings)
        logins.admin(QStringLiteral("ALTER ROLE %1 %2").arg(Schema::quotedName(logins.plain), set));
    // A product of such numbers: the server would work long on it (longer
    // products are refused for their size before any value is looked at).
    const auto products = [](const QString& factor) {
        return QStringLiteral("SELECT %1 IS NULL AS party FROM tblPVDet").arg(QStringList(2, factor).join(QLatin1String(" * ")));
    };
    const struct {
        QString sql;
        QVariantList values;
        Reason reason;
    } cases[] = {
        {products(QStringLiteral("GREATEST(0.5, '1e 65000')")), {}, Reason::Number},
        {products(QStringLiteral("COALESCE(amount, '1E\t+65000')")), {}, Reason::Number},
        {products(QStringLiteral("CAST(lpad('1', 1000, '9') AS numeric)")), {}, Reason::ComputedNumber},
        {products(QStringLiteral("CAST(? AS numeric)")), {QStringLiteral(" 1e 65000 ")}, Reason::NumberValue},
        {products(QStringLiteral("CASE WHEN amount > 0 THEN ? ELSE 0.5 END")), {QStringLiteral("1E\t-65000")},
         Reason::NumberValue},
    };
    // The login's own process works on nothing, or is gone.
    const auto quiet = [](int pid) {
        return QTest::qWaitFor(
            [pid] {
                return Db::scalar(Db::main(), QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ? AND "
                                                             "state = 'active'"),
                                  {pid})
                           .toInt() == 0;
            },
            3000);
    };
    // Places made by a call or a type: refused before anything runs.
    const struct {
        QString sql;
        QString value;
    } places[] = {
        {QStringLiteral("SELECT round(1, 2000)::text AS party"), QStringLiteral("round(..., 2000)")},
        {QStringLiteral("SELECT trunc(amount, amount::integer)::text AS party FROM tblPVDet"),
         QStringLiteral("trunc(..., ...)")},
        {QStringLiteral("SELECT CAST(1 AS numeric(1000,999))::text AS party"), QStringLiteral("numeric(1000,999)")},
        {QStringLiteral("SELECT CAST(1 AS numeric(40))::text AS party"), QStringLiteral("numeric(40)")},
    };
    // A payee typed as a number of 65,001 digits, made a number in products:
    // the server refuses the value as it makes it.
    QString error;
    ASSERT_TRUE(Db::exec(Db::main(), QStringLiteral("INSERT INTO tblChequeDet (compAutokey, party) VALUES (1, ?)"),
                         {QStringLiteral("1e65000")}, &error))
        << error.toStdString();
    // And cheques of amounts with places of their own.
    ASSERT_TRUE(Db::exec(Db::main(), QStringLiteral("INSERT INTO tblChequeDet (compAutokey, party, amt) VALUES "
                                                    "(1, '7', 500.25), (1, '8', 1234.5), (1, '9', 0.125)"),
                         {}, &error))
        << error.toStdString();
    // The type in every spelling the server resolves to numeric.
    const QStringList spellings = {
        QStringLiteral("CAST(party AS numeric)"),         QStringLiteral("CAST(party AS \"numeric\")"),
        QStringLiteral("party::\"numeric\""),             QStringLiteral("CAST(party AS pg_catalog.\"numeric\")"),
        QStringLiteral("CAST(CAST(party AS varchar) AS \"numeric\")"), QStringLiteral("CAST(party AS decimal)"),
        QStringLiteral("party::dec"),                     QStringLiteral("CAST(party AS NUMERIC)"),
        QStringLiteral("CAST(party AS \"pg_catalog\".\"numeric\")"),
    };
    const auto fromData = [](const QString& spelling) {
        return QStringLiteral("SELECT %1 IS NULL AS party FROM tblChequeDet")
            .arg(QStringList(2, spelling).join(QLatin1String(" * ")));
    };
    // A table the reading read is free for a lock at once.
    const auto lockable = [] {
        QString why;
        Db::Transaction tx(Db::main());
        const bool locked = Db::exec(Db::main(), QStringLiteral("SET LOCAL lock_timeout = '3s'"), {}, &why) &&
                            Db::exec(Db::main(), QStringLiteral("LOCK TABLE tblChequeDet, tblPVDet IN ACCESS EXCLUSIVE MODE"),
                                     {}, &why);
        EXPECT_TRUE(locked) << why.toStdString();
        return locked;
    };
    logins.eachWithinMemory([&](QSqlDatabase& db, const QString& login) {
        if (login == logins.superuser)
            for (const QString& set : settings)
                Db::exec(db, set);
        const int pid = Db::scalar(db, QStringLiteral("SELECT pg_backend_pid()")).toInt();
        for (const auto& p : places) {
            SCOPED_TRACE(p.sql.toStdString());
            QList<QSqlRecord> rows;
            Reports::Refusal why;
            EXPECT_FALSE(Reports::readLimited(db, p.sql, {}, &rows, &why));
            EXPECT_EQ(why.reason, Reason::NumberPlaces) << told(why);
            EXPECT_EQ(why.value, p.value);
        }
        for (const QString& spelling : spellings) {
            SCOPED_TRACE(spelling.toStdString());
            QList<QSqlRecord> rows;
            Reports::Refusal why;
            QElapsedTimer took;
            took.start();
            EXPECT_FALSE(Reports::readLimited(db, fromData(spelling), {}, &rows, &why));
            EXPECT_EQ(why.reason, Reason::DataNumber) << told(why);
            EXPECT_LT(took.elapsed(), kHangCeilingMs);
            EXPECT_TRUE(quiet(pid));
            EXPECT_TRUE(lockable());
        }
        {
            // A quoted name keeps its capitals: the server has no such type.
            QList<QSqlRecord> rows;
            Reports::Refusal why;
            EXPECT_FALSE(Reports::readLimited(db, fromData(QStringLiteral("CAST(party AS \"NUMERIC\")")), {}, &rows, &why));
            EXPECT_EQ(why.reason, Reason::UnknownType) << told(why);
            EXPECT_EQ(why.value, QStringLiteral("NUMERIC"));
        }
        // A number of the data within the places reads as it is, and as
        // text as the server writes it without the bound: its own places.
        for (const QString& sql : {QStringLiteral("SELECT CAST(amount AS numeric) AS party FROM tblPVDet ORDER BY 1"),
                                   QStringLiteral("SELECT CAST(CAST(amt AS numeric) AS text) AS party, "
                                                  "CAST(amt AS \"numeric\") || '' AS t, concat(CAST(? AS decimal)) AS c, "
                                                  "CAST(1.50 AS numeric)::text AS f FROM tblChequeDet ORDER BY 1")}) {
            SCOPED_TRACE(sql.toStdString());
            const QVariantList values = {QStringLiteral("12.340")};
            QList<QSqlRecord> rows;
            Reports::Refusal why;
            ASSERT_TRUE(Reports::readLimited(db, sql, values, &rows, &why)) << told(why);
            EXPECT_EQ(rowTexts(rows), plainRows(sql, values));
            EXPECT_FALSE(rowTexts(rows).join(QLatin1Char(' ')).contains(QLatin1String("000000"))) << "no bound's places";
        }
        const auto lastStatement = [&] {
            return Db::scalar(Db::main(), QStringLiteral("SELECT query FROM pg_stat_activity WHERE pid = ?"), {pid}).toString();
        };
        const QString before = lastStatement();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.sql.left(80).toStdString());
            QList<QSqlRecord> rows;
            Reports::Refusal why;
            EXPECT_FALSE(Reports::readLimited(db, c.sql, c.values, &rows, &why));
            EXPECT_EQ(why.reason, c.reason) << told(why);
            EXPECT_EQ(lastStatement(), before) << "refused before the server was sent anything";
            EXPECT_TRUE(quiet(pid));
        }
    });
    // A long reading stopped: its process works on nothing 3 s after Stop.
    const QString endless = QStringLiteral("SELECT count(*) AS party FROM %1").arg(crossedLines(10));
    Reports::QueryStop stop;
    Reports::Refusal why;
    std::atomic<int> pid = 0;
    std::thread reading([&] {
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(Db::kReport, QStringLiteral("long"));
            db.setUserName(logins.plain);
            db.setPassword(QString());
            if (db.open()) {
                pid = Db::scalar(db, QStringLiteral("SELECT pg_backend_pid()")).toInt();
                QList<QSqlRecord> rows;
                Reports::readLimited(db, endless, {}, &rows, &why, &stop);
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("long"));
    });
    EXPECT_TRUE(QTest::qWaitFor([] { return endlessRunning() > 0; }, 60000));
    stop.request();
    const bool stopped = quiet(pid);
    reading.join();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(why.reason, Reason::Stopped) << told(why);
    EXPECT_TRUE(lockable());
}

// Today in a template is the desk's date on both engines in each of its
// spellings, whatever UTC's: the process runs in a zone whose date differs
// from UTC's at this hour, named as the server knows it, as an offset, and
// as a file of the desk's.
TEST_P(ReportSpellingsTest, TodayIsTheDesksDateInEverySpelling)
{
    const bool pg = Schema::engineOf(Db::main()) == Schema::Engine::PostgreSQL;
    const QStringList spellings =
        pg ? QStringList{QStringLiteral("CURRENT_DATE"), QStringLiteral("CAST('today' AS date)"),
                         QStringLiteral("CAST('now' AS date)"), QStringLiteral("CAST('tomorrow' AS date) - 1"),
                         QStringLiteral("CAST(CAST('now' AS timestamp) AS date)"),
                         QStringLiteral("CAST(p.cdate + age(CAST(p.cdate AS timestamp)) AS date)")}
           : QStringList{QStringLiteral("CURRENT_DATE"), QStringLiteral("date('now')"), QStringLiteral("date()"),
                         QStringLiteral("date('now', 'localtime')"), QStringLiteral("date(datetime('now'))"),
                         QStringLiteral("date(datetime())"), QStringLiteral("date(julianday('now'))"),
                         QStringLiteral("strftime('%Y-%m-%d', 'now')"), QStringLiteral("strftime('%Y-%m-%d')"),
                         QStringLiteral("date(date() || ' ' || time())"),
                         QStringLiteral("date('now', '+1 day', '-1 day')")};
    const QByteArray kept = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    // Twelve hours behind UTC before its noon, fourteen ahead after.
    const bool morning = QDateTime::currentDateTimeUtc().time().hour() < 12;
    for (const char* zone : {morning ? "Etc/GMT+12" : "Etc/GMT-14", morning ? "<-12>12" : "<+14>-14",
                             morning ? ":/usr/share/zoneinfo/Etc/GMT+12" : ":/usr/share/zoneinfo/Etc/GMT-14"}) {
        SCOPED_TRACE(zone);
        qputenv("TZ", zone);
        tzset();
        const QDate desk = QDate::currentDate();
        QList<QList<QSqlRecord>> read;
        QList<Reports::Refusal> why;
        for (const QString& today : spellings) {
            read.append(QList<QSqlRecord>());
            why.append(Reports::Refusal());
            Reports::readLimited(QSqlDatabase::database(Db::kReport),
                                 QStringLiteral("SELECT %1 AS party FROM tblPV p").arg(today), {}, &read.last(),
                                 &why.last());
        }
        const QDate utc = QDateTime::currentDateTimeUtc().date();
        if (hadZone)
            qputenv("TZ", kept);
        else
            qunsetenv("TZ");
        tzset();
        ASSERT_NE(desk, utc) << "the zone was chosen for its date";
        for (int i = 0; i < spellings.size(); ++i) {
            SCOPED_TRACE(spellings.at(i).toStdString());
            ASSERT_TRUE(why.at(i).isNone()) << told(why.at(i));
            ASSERT_EQ(read.at(i).size(), 1);
            EXPECT_EQ(read.at(i).first().value(0).toDate(), desk) << read.at(i).first().value(0).toString().toStdString();
        }
    }
}

QUILLET_ENGINES(ReportSpellingsTest);

}  // namespace
