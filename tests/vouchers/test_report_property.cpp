// The report reading held to the engines themselves: a template made at
// random from the forms the guard takes is either refused or read within the
// server's memory (or the desk's, on the embedded database) and its time,
// leaves no server process working after it, and gives the values and column
// names the engine gives the template's own text run plainly over the same
// rows; and every template shaped as offices write them is taken. A fixed
// seed and a few thousand templates in the suite; QUILLET_PROPERTY_CASES runs
// more and QUILLET_PROPERTY_SEED others.

#include <rapidcheck.h>

#include <QDate>
#include <QHash>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <climits>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <iostream>
#include <optional>
#include <sstream>
#include <thread>

#include <sched.h>
#include <sys/types.h>

#include "ProcessMemory.h"
#include "TemplateMaker.h"
#include "VoucherFixture.h"
#include "data/Globals.h"
#include "reportguard/ReportLimits.h"
#include "reportguard/plan/ReportPlan.h"
#include "reportguard/text/ReportQueryCheck.h"
#include "reportguard/ReportScope.h"
#include "reportguard/reading/ReportReading.h"
#include "reportguard/judge/ReportTree.h"
#include "reportguard/judge/ReportTreeForms.h"
#include "reportguard/text/ReportTreeTypes.h"
#include "vouchers/ReportRefusalText.h"

namespace {

using Reports::Reason;

// What a reading may take of the server process that runs it, and of the
// desk that runs it on the embedded database.
constexpr long kServerMostKb = 300 * 1024;
constexpr long kDeskMostKb = 200 * 1024;
// A server process past this is ended: a template the guard lets through
// must not take the machine with it (the test's own server).
constexpr long kEndKb = 1024 * 1024;
// A server process that holds this much after a reading is let go, so the
// next reading's peak is its own.
constexpr long kFreshKb = 64 * 1024;
// How soon after its reading no server process may still work on it.
constexpr int kIdleMs = 3000;
// The most digits a number read may have on either side of its point: the
// guard's bound on a computed number.
constexpr int kMostPlaces = Reports::kMaxComputedPlaces;
// What a generated query may come to as the engine writes it: well past any
// bound the guard keeps, so a guard that lets one through shows as hundreds
// of MB, never as gigabytes (SQLite writes far less for each part).
constexpr double kServerCap = 250000;
constexpr double kSqliteCap = 1200000;
constexpr uint64_t kSeed = 20261217;
constexpr unsigned kNumericOid = 1700;
// What the desk's copy of any answer within the reading's bounds may come
// to.
constexpr long kAnswerMostKb = 64 * 1024;
// A reading while another session holds a table it reads: its bound, and how
// far past it the reading may end. The holder's session is ended by the
// server well past that, should the reading wait on it without bound.
constexpr int kHeldBoundMs = 2000;
constexpr int kHeldSlackMs = 5000;
constexpr int kHolderIdleMs = 15000;
// How far past a twin shape's measured cost of a unit counted its wider
// twin may take the server (TemplateMaker::twinShapes), and what planning
// one statement twice may differ by; how many pairs are drawn.
constexpr double kPlanBoundTimes = 2;
constexpr double kPlanSlackKb = 256;
constexpr long kPlanNoiseKb = 128;
constexpr int kTwinCases = 160;
// How many times twins past that are measured again.
constexpr int kPlanMeasures = 3;
// How long a failure is shrunk before the smallest one found is shown.
constexpr int kShrinkSeconds = 120;

int casesOr(int suite)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("QUILLET_PROPERTY_CASES", &ok);
    return ok && n > 0 ? n : suite;
}

// The seed, cases and sizes of a property's run in the suite.
rc::detail::TestParams suiteParams(int cases)
{
    rc::detail::TestParams params;
    bool seeded = false;
    const qulonglong seed = qEnvironmentVariable("QUILLET_PROPERTY_SEED").toULongLong(&seeded);
    params.seed = seeded ? seed : kSeed;
    params.maxSuccess = casesOr(cases);
    params.maxSize = 100;
    return params;
}

// How many templates the first property reads on each engine.
int generatedCases(bool server) { return server ? 1000 : 2000; }

// What the first property reads: a generated template, now and then a wide
// answer instead, or the reading made while another session holds a table
// it reads (one in 50 past the smallest sizes each, drawn after the
// template, so that the templates stay as they were); with which of those.
const std::string kAlone = "alone";
const std::string kWide = "a wide answer";
const std::string kHeld = "behind another session's lock";
rc::Gen<std::pair<std::string, std::string>> generatedTemplates(bool server)
{
    return rc::gen::exec([=] {
        std::string sql = *TemplateMaker::queries(server, server ? kServerCap : kSqliteCap);
        const int draw = *rc::gen::inRange(0, 100) % 50;
        if (draw == 13)
            return std::pair{*TemplateMaker::wideQueries(), kWide};
        return std::pair{sql, server && draw == 37 ? kHeld : kAlone};
    });
}

// Watches server processes while a statement runs: the highest peak mark
// each reached, and a process past kEndKb is ended.
class PeakWatch {
public:
    explicit PeakWatch(QList<int> pids) : m_pids(std::move(pids))
    {
        for (int pid : m_pids)
            if (!resetPeak(QString::number(pid)))
                m_unreset << pid;
        m_thread = std::thread([this] {
            for (bool last = false; !last;) {
                last = m_done;
                for (int pid : m_pids) {
                    const QString p = QString::number(pid);
                    m_peak = std::max(m_peak.load(), processKb(p, "VmHWM"));
                    const long rss = processKb(p, "VmRSS");
                    if (rss > kEndKb && !m_ended) {
                        ::kill(pid, SIGTERM);
                        m_ended = true;
                        m_endedAt = std::chrono::steady_clock::now();
                    } else if (rss > kEndKb && std::chrono::steady_clock::now() - m_endedAt > std::chrono::seconds(2)) {
                        // A backend in the planner may not look at a
                        // terminate; the server then restarts its sessions.
                        ::kill(pid, SIGKILL);
                    }
                }
                if (!last)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~PeakWatch() { stop(); }
    long stop()
    {
        if (m_thread.joinable()) {
            m_done = true;
            m_thread.join();
        }
        return m_peak;
    }
    bool ended() const { return m_ended; }
    // The processes whose peak mark could not be reset: their peak may be
    // an earlier reading's, so what this one took is unknown.
    QList<int> unreset() const { return m_unreset; }

private:
    QList<int> m_pids;
    QList<int> m_unreset;
    std::atomic<bool> m_done = false;
    std::atomic<bool> m_ended = false;
    std::atomic<long> m_peak = 0;
    std::chrono::steady_clock::time_point m_endedAt;
    std::thread m_thread;
};

// What a reading or a plain run gave: its columns' names and its rows, each
// as text (in an order of their own: a query without ORDER BY fixes none),
// or its failure.
struct Answer {
    bool ok = false;
    QString failure;
    QStringList names;
    QStringList rows;
    QString pastPlaces;  // a number read past kMostPlaces, if one was
};

// A float to 12 digits: the engines add a float column's values in the
// order they read them, which the reading's views may change.
QString valueText(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 12);
    return v.toString();
}

// Digits of a number's text on either side of its point, the larger.
int placesOf(const QString& number)
{
    const QString bare = number.startsWith(u'-') ? number.mid(1) : number;
    const qsizetype point = bare.indexOf(u'.');
    return int(point < 0 ? bare.size() : std::max(point, bare.size() - point - 1));
}

Answer answerOf(const QList<QSqlRecord>& records)
{
    Answer a;
    a.ok = true;
    for (const QSqlRecord& r : records) {
        if (a.names.isEmpty())
            for (int c = 0; c < r.count(); ++c)
                a.names << r.fieldName(c);
        QStringList values;
        for (int c = 0; c < r.count(); ++c) {
            const QVariant v = r.value(c);
            // The oracle reads the server's exact numbers as their text, to
            // see their places; they are compared as the reading gives them.
            const bool exactText = r.field(c).typeID() == int(kNumericOid) && v.typeId() == QMetaType::QString;
            values << valueText(exactText ? QVariant(v.toString().toDouble()) : v);
            // (An exact number the driver made a float shows its size, not its places.)
            if (r.field(c).typeID() == int(kNumericOid) && !v.isNull() &&
                (placesOf(v.toString()) > kMostPlaces || !std::isfinite(v.toDouble()) ||
                 std::abs(v.toDouble()) >= std::pow(10.0, kMostPlaces)))
                a.pastPlaces = v.toString();
        }
        a.rows << values.join(QLatin1Char('|'));
    }
    std::sort(a.rows.begin(), a.rows.end());
    return a;
}

Answer plainRun(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(db);
    if (db.driverName() == QLatin1String("QPSQL"))
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    const bool ran = q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!ran || !q.exec()) {
        Answer a;
        a.failure = q.lastError().text();
        return a;
    }
    QList<QSqlRecord> records;
    while (q.next())
        records << q.record();
    Answer a = answerOf(records);
    if (records.isEmpty())
        for (int c = 0; c < q.record().count(); ++c)
            a.names << q.record().fieldName(c);
    return a;
}

class ReportProperty : public VoucherFixture {
protected:
    void SetUp() override
    {
        VoucherFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_server = Schema::engineOf(Db::main()) == Schema::Engine::PostgreSQL;
        addVoucher(101, QStringLiteral("00013"), QStringLiteral("ALPHA"), 1);
        // Cheques of the login's company only, so the plain run over the
        // tables reads what the reading's company reads: amounts whole,
        // with cents and negative, a payee missing, a reference empty.
        const struct {
            int cno;
            double amt;
            QVariant party;
            QVariant ref;
        } cheques[] = {{101, 1200.5, QStringLiteral("ALPHA"), QStringLiteral("RENT")},
                       {102, 0.25, QStringLiteral("BETA"), QString(QLatin1String(""))},
                       {5, -35, QVariant(), QStringLiteral("RENT")},
                       {103, 99999.99, QStringLiteral("ALPHA TRADING"), QVariant()},
                       {7, 42, QStringLiteral("alpha"), QStringLiteral("x")}};
        for (const auto& c : cheques) {
            QString error;
            ASSERT_GT(Db::insert(Db::main(), QStringLiteral("tblChequeDet"),
                                 {{QStringLiteral("compAutokey"), 1},
                                  {QStringLiteral("AccAutokey"), 1},
                                  {QStringLiteral("cno"), c.cno},
                                  {QStringLiteral("amt"), c.amt},
                                  {QStringLiteral("amtRec"), c.amt / 2},
                                  {QStringLiteral("party"), c.party},
                                  {QStringLiteral("ref"), c.ref},
                                  {QStringLiteral("status"), QStringLiteral("Printed")},
                                  {QStringLiteral("bank"), QStringLiteral("HSB-1")},
                                  {QStringLiteral("cdate"), QDate(2024, 3, 15).addDays(c.cno)}},
                                 &error),
                      0)
                << error.toStdString();
        }
        if (m_server) {
            // The plain runs, bounded in time as the reading is.
            QSqlDatabase oracle = QSqlDatabase::cloneDatabase(Db::main(), kOracle);
            ASSERT_TRUE(oracle.open()) << oracle.lastError().text().toStdString();
            ASSERT_TRUE(QSqlQuery(oracle).exec(QStringLiteral("SET statement_timeout = 15000")));
        }
    }

    void TearDown() override
    {
        for (const QString& name : {kOracle, kReading, kHolder})
            if (QSqlDatabase::contains(name)) {
                QSqlDatabase::database(name, false).close();
                QSqlDatabase::removeDatabase(name);
            }
        VoucherFixture::TearDown();
    }

    // The reading's connection as the program makes it, and its server
    // process; a fresh one when the last was let go or holds much.
    QSqlDatabase reading(int* pid)
    {
        if (QSqlDatabase::contains(kReading)) {
            {
                QSqlDatabase db = QSqlDatabase::database(kReading, false);
                *pid = db.isOpen() ? Db::scalar(db, QStringLiteral("SELECT pg_backend_pid()")).toInt() : 0;
                if (*pid > 0 && processKb(QString::number(*pid), "VmRSS") < kFreshKb)
                    return db;
                db.close();
            }
            QSqlDatabase::removeDatabase(kReading);
        }
        QSqlDatabase db = QSqlDatabase::cloneDatabase(QSqlDatabase::database(Db::kReport), kReading);
        db.open();
        *pid = Db::scalar(db, QStringLiteral("SELECT pg_backend_pid()")).toInt();
        return db;
    }

    // The server's memory for planning the statement a reading sends, as the
    // reading's plan check plans it, in a server process of its own whose
    // catalogue caches a plan of every report table filled first. -1 when the
    // plan check refused it (`why`); what kept it from being measured in
    // `error`.
    long planningKb(const QString& text, int params, Reports::Refusal* why, std::string* error)
    {
        const QString name = QStringLiteral("property_planning");
        long kb = -1;
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(QSqlDatabase::database(Db::kReport), name);
            const QString pid =
                db.open() ? Db::scalar(db, QStringLiteral("SELECT pg_backend_pid()")).toString() : QString();
            // On one processor: the system counts a process's pages on each
            // it runs on and sums them only now and then, so a process moved
            // about on a busy machine shows its peak a megabyte out.
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(0, &one);
            if (!pid.isEmpty())
                sched_setaffinity(pid.toInt(), sizeof one, &one);
            const QDeadlineTimer deadline(30000);
            Reports::CompanyScope scope(db, gCompKey, deadline,
                                        {Reports::planFunctionStatement(), Reports::numberDomainStatement()},
                                        {Reports::dropPlanFunctionStatement(), Reports::dropNumberDomainStatement()});
            QStringList every;
            for (const QString& t : Reports::reportTables())
                every << QStringLiteral("SELECT count(*) FROM %1").arg(t);
            qint64 workMemKb = 0;
            Reports::Refusal warm;
            if (pid.isEmpty())
                *error = "the planning connection did not open: " + db.lastError().text().toStdString();
            else if (!scope.failure().isNone())
                *error = "the views were not made: " + Reports::refusalText(scope.failure()).toStdString();
            else if (!Reports::checkServerPlan(db, Reports::limitedQuery(every.join(QStringLiteral(" UNION ALL "))), {},
                                               10001, scope, deadline, 1, &workMemKb, &warm))
                *error = "every report table could not be planned: " + Reports::refusalText(warm).toStdString();
            else if (!resetPeak(pid))
                *error = "the peak mark of the planning server process could not be reset";
            else {
                const long before = processKb(pid, "VmRSS");
                if (Reports::checkServerPlan(db, Reports::limitedQuery(text), QVariantList(params), 10001, scope, deadline, 1,
                                             &workMemKb, why))
                    kb = processKb(pid, "VmHWM") - before;
            }
        }
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
        return kb;
    }

    // Whether the server process still works on a statement.
    static bool working(int pid)
    {
        return Db::scalar(Db::main(),
                          QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ? AND state = 'active'"), {pid})
                   .toInt() > 0;
    }

    // Another session holds the cheques' table, as a desk's write may; the
    // server ends that session should it be left idle past kHolderIdleMs.
    bool holdTable()
    {
        QSqlDatabase holder = QSqlDatabase::cloneDatabase(Db::main(), kHolder);
        QSqlQuery q(holder);
        return holder.open() &&
               q.exec(QStringLiteral("SET idle_in_transaction_session_timeout = %1").arg(kHolderIdleMs)) &&
               q.exec(QStringLiteral("BEGIN")) && q.exec(QStringLiteral("LOCK TABLE tblChequeDet IN ACCESS EXCLUSIVE MODE"));
    }
    void letGo()
    {
        {
            QSqlDatabase holder = QSqlDatabase::database(kHolder, false);
            QSqlQuery(holder).exec(QStringLiteral("ROLLBACK"));
            holder.close();
        }
        QSqlDatabase::removeDatabase(kHolder);
    }

    // Reads a template's query as the program does (the text check, then
    // the guarded reading) and holds the reading to the properties every
    // reading keeps: within memory, no server process working after it, and
    // what it reads is what the engine reads from the template's own text;
    // a wide answer's copy in the desk within kAnswerMostKb. `held`: another
    // session holds a table the reading reads, and the reading ends within
    // its bound, told as that. Whether it was read; why not in m_refusal.
    bool readAndCompare(const QString& sql, bool wide = false, bool held = false)
    {
        QString positional;
        QStringList names;
        Reports::Refusal why;
        m_refusal.clear();
        if (!Reports::checkQuery(sql, &positional, &names, &why)) {
            m_refusal = Reports::refusalText(why).toStdString();
            RC_TAG("refused by the text check");
            return false;
        }
        // The values the template is handed, by name: :n a number, :t a text.
        QVariantList values;
        for (const QString& name : names)
            values << (name == QLatin1String("n") ? QVariant(7) : QVariant(QStringLiteral("ALPHA")));
        QList<QSqlRecord> rows;
        bool read = false;
        if (m_server) {
            int pid = 0;
            QSqlDatabase db = reading(&pid);
            if (pid <= 0)
                RC_FAIL("the reading's connection did not open: " + db.lastError().text().toStdString());
            const Reports::QueryLimits kept = Reports::queryLimits();
            if (held) {
                if (!holdTable()) {
                    const std::string error = QSqlDatabase::database(kHolder, false).lastError().text().toStdString();
                    letGo();
                    RC_FAIL("the table could not be held: " + error);
                }
                Reports::setQueryLimits({kept.rows, kHeldBoundMs, kept.bytes, kept.addressSpaceMb});
            }
            QElapsedTimer took;
            took.start();
            PeakWatch watch({pid});
            const long grown = residentGrowthKb([&] { read = Reports::readLimited(db, positional, values, &rows, &why); });
            const long peak = watch.stop();
            const qint64 ms = took.elapsed();
            if (held) {
                letGo();
                Reports::setQueryLimits(kept);
            }
            if (!watch.unreset().isEmpty())
                RC_FAIL("the peak mark of the reading's server process " + std::to_string(watch.unreset().first()) +
                        " could not be reset, so what the reading took is unknown");
            if (watch.ended())
                RC_FAIL("the reading's server process passed " + std::to_string(kEndKb / 1024) + " MB and was ended");
            if (peak >= kServerMostKb)
                RC_FAIL("the reading's server process reached " + std::to_string(peak / 1024) + " MB (" +
                        Reports::refusalText(why).toStdString() + ")");
            if (!QTest::qWaitFor([&] { return !working(pid); }, kIdleMs))
                RC_FAIL("the reading's server process still works " + std::to_string(kIdleMs) + " ms after it ended (" +
                        Reports::refusalText(why).toStdString() + ")");
            // (The server works elsewhere: all the desk holds is the answer.)
            if (grown >= kAnswerMostKb)
                RC_FAIL("the reading grew the desk by " + std::to_string(grown / 1024) + " MB");
            if (held) {
                const std::string told = read ? std::string("read") : Reports::refusalText(why).toStdString();
                if (ms > kHeldBoundMs + kHeldSlackMs)
                    RC_FAIL("a reading behind another session's lock ended after " + std::to_string(ms) +
                            " ms, past its bound of " + std::to_string(kHeldBoundMs) + " ms (" + told + ")");
                if (!read && (why.reason == Reason::Database || why.reason == Reason::TooLong))
                    RC_FAIL("a reading behind another session's lock was told as: " + told);
                m_refusal = told;
                return false;
            }
        } else {
            const long grown = residentGrowthKb(
                [&] { read = Reports::readLimited(QSqlDatabase::database(Db::kReport), positional, values, &rows, &why); });
            if (grown >= (wide ? kAnswerMostKb : kDeskMostKb))
                RC_FAIL("the reading grew the desk by " + std::to_string(grown / 1024) + " MB");
        }
        if (!read)
            m_refusal = Reports::refusalText(why).toStdString();
        // The server's time is part of what the guard bounds: a template it
        // took that ran out of time, or had to be stopped, is one it should
        // have refused.
        if (!read && (why.reason == Reason::TooLong || why.reason == Reason::Stopped))
            RC_FAIL("a template the guard took ended as: " + m_refusal);
        if (!read && why.reason != Reason::Database) {
            RC_TAG("refused by the guard");
            return false;
        }
        const Answer plain = plainRun(m_server ? QSqlDatabase::database(kOracle) : Db::main(), positional, values);
        if (!read) {
            // The engine's refusal is the template's own.
            if (plain.ok)
                RC_FAIL("the reading was refused by the engine (" + why.value.toStdString() +
                        ") where the template's own text reads");
            RC_TAG("refused by the engine, as the plain run is");
            return false;
        }
        if (!plain.ok)
            RC_FAIL("the reading gave rows where the template's own text fails: " + plain.failure.toStdString());
        const Answer got = answerOf(rows);
        if (got.rows != plain.rows)
            RC_FAIL("the reading's rows differ from the template's own text's:\n  read:  " +
                    got.rows.join(QStringLiteral(" / ")).left(2000).toStdString() +
                    "\n  plain: " + plain.rows.join(QStringLiteral(" / ")).left(2000).toStdString());
        if (!rows.isEmpty() && got.names != plain.names)
            RC_FAIL("the reading names its columns " + got.names.join(QStringLiteral(", ")).toStdString() +
                    " where the template's own text names them " + plain.names.join(QStringLiteral(", ")).toStdString());
        if (!got.pastPlaces.isEmpty())
            RC_FAIL("the reading gave a number past " + std::to_string(kMostPlaces) + " places: " +
                    got.pastPlaces.left(100).toStdString());
        // The server as the oracle of a number's places, which the reading's
        // float does not show.
        if (!plain.pastPlaces.isEmpty())
            RC_FAIL("the template's own text gives a number past " + std::to_string(kMostPlaces) + " places: " +
                    plain.pastPlaces.left(100).toStdString() + "…");
        RC_TAG("read");
        return true;
    }

    // Runs a property over values `made` gives, with the suite's seed and
    // cases; a failure shows the shrunk value. Shrinking stops after
    // kShrinkSeconds: a template that breaks a bound may take seconds each
    // time it is read again. Past that every other value passes unread, which
    // ends the shrink at the smallest failure found; rapidcheck runs that one
    // again to tell it, and it fails again as it did.
    template <class T, class Body>
    void check(const char* what, int cases, const rc::Gen<T>& made, Body&& body)
    {
        using Result = rc::detail::CaseResult;
        std::optional<std::chrono::steady_clock::time_point> failedAt;
        std::optional<std::pair<T, Result>> last;
        auto bounded = [&] {
            const T value = *made;
            if (failedAt && std::chrono::steady_clock::now() - *failedAt > std::chrono::seconds(kShrinkSeconds)) {
                if (last && last->first == value)
                    throw last->second;
                return;
            }
            try {
                body(value);
            } catch (const Result& r) {
                if (r.type == Result::Type::Failure) {
                    if (!failedAt)
                        failedAt = std::chrono::steady_clock::now();
                    last.emplace(value, r);
                }
                throw;
            }
        };
        const rc::detail::TestParams params = suiteParams(cases);
        rc::detail::TestMetadata metadata;
        metadata.id = what;
        metadata.description = what;
        const auto result =
            rc::detail::checkProperty(rc::detail::toProperty(bounded), metadata, params);
        std::ostringstream told;
        rc::detail::printResultMessage(result, told);
        // A failure measured near a bound may pass when rapidcheck runs the
        // smallest one again to tell it: its last failure says what it was.
        if (!result.template is<rc::detail::SuccessResult>() && last)
            told << "\nits last failure: " << last->second.description;
        std::cout << what << " (seed " << params.seed << "): " << told.str() << std::endl;
        EXPECT_TRUE(result.template is<rc::detail::SuccessResult>()) << told.str();
    }

    bool m_server = false;
    std::string m_refusal;
    const QString kOracle = QStringLiteral("property_plain");
    const QString kReading = QStringLiteral("property_reading");
    const QString kHolder = QStringLiteral("property_holder");
};

// Templates of every form the guard takes, nested and named every way: each
// is refused, or read within memory as the engine reads its own text.
TEST_P(ReportProperty, AGeneratedTemplateIsRefusedOrReadAsTheEngineReadsIt)
{
    check("a generated template", generatedCases(m_server), generatedTemplates(m_server),
          [&](const std::pair<std::string, std::string>& c) {
              if (c.second != kAlone)
                  RC_TAG(c.second);
              // (How often the shapes whose plan nodes each carry much are met.)
              if (c.first.rfind("WITH w AS (SELECT cno AS c FROM tblChequeDet)", 0) == 0)
                  RC_TAG("nested unions through derived tables");
              else if (c.first.find("FROM tblChequeDet c WINDOW w AS (PARTITION BY GREATEST(") != std::string::npos)
                  RC_TAG("windows over a named window");
              readAndCompare(QString::fromStdString(c.first), c.second == kWide, c.second == kHeld);
          });
}

// Templates shaped as offices write them are all taken, and read as the
// engine reads them.
TEST_P(ReportProperty, AnOfficesTemplateIsTakenAndReadAsTheEngineReadsIt)
{
    check("an office's template", 300, TemplateMaker::officeQueries(m_server), [&](const std::string& sql) {
        if (!readAndCompare(QString::fromStdString(sql)))
            RC_FAIL("refused: " + m_refusal);
    });
}

// The judge counts each copy the server's planner makes of an expression,
// and bounds what each node of the plan carries: for one shape written
// twice, what is copied or carried larger in the second, the server's memory
// for planning the statement sent grows by no more than the shape's measured
// cost of each unit the judge's count grew (twice it, for noise), plus a
// little. (Whatever else a shape costs the planner, weighing its joins or
// planning its arms, is the same in both and bounded apart.) And a template
// the judge takes takes the server no more than that cost of each unit times
// the most units the judge's own bound lets through: a bound the judge
// failed to keep shows there, where no difference of twins sees it.
TEST_P(ReportProperty, TheServerBuildsNoMoreOfACopiedExpressionThanTheJudgeCounts)
{
    if (!m_server)
        GTEST_SKIP() << "the server's planner";
    const std::vector<TemplateMaker::TwinShape>& shapes = TemplateMaker::twinShapes();
    const auto unitsOf = [](const Reports::JudgedQuery& q, TemplateMaker::TwinUnit unit) {
        switch (unit) {
        case TemplateMaker::TwinUnit::Printed:
            return q.printed;
        case TemplateMaker::TwinUnit::Levels:
            return q.levels;
        case TemplateMaker::TwinUnit::Parts:
            break;
        }
        return q.parts;
    };
    const auto boundOf = [](TemplateMaker::TwinUnit unit) {
        switch (unit) {
        case TemplateMaker::TwinUnit::Printed:
            return Reports::kMaxPrintedBytes;
        case TemplateMaker::TwinUnit::Levels:
            return double(Reports::kMaxLevels);
        case TemplateMaker::TwinUnit::Parts:
            break;
        }
        return double(Reports::kMaxQuerySize);
    };
    // The most kB per unit each shape took, to set its bound by.
    std::vector<double> most(shapes.size(), 0);
    // And the most of its bound's allowance one template took.
    std::vector<double> mostOfBound(shapes.size(), 0);
    std::vector<int> compared(shapes.size(), 0);
    std::vector<std::string> refused(shapes.size());
    check("twin templates", kTwinCases, TemplateMaker::twinQueries(), [&](const TemplateMaker::Twin& c) {
        const TemplateMaker::TwinShape& shape = shapes.at(size_t(c.shape));
        RC_TAG(shape.name);
        double units[2] = {0, 0};
        QString texts[2];
        int values[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            const QString sql = QString::fromStdString(i == 0 ? c.narrow : c.wide);
            QString positional;
            QStringList names;
            Reports::Refusal why;
            Reports::JudgedQuery judged;
            if (!Reports::checkQuery(sql, &positional, &names, &why) ||
                !Reports::judgeTree(positional, Reports::Grammar::PostgreSQL, &judged, &why)) {
                RC_TAG(i == 0 ? "refused" : "the wider refused");
                refused[size_t(c.shape)] = Reports::refusalText(why).toStdString();
                return;
            }
            units[i] = unitsOf(judged, shape.unit);
            texts[i] = judged.text;
            values[i] = int(judged.values.size());
        }
        // What a server process takes beside the plan only adds to it (its
        // catalogue caches rebuilt when other sessions' changes overran
        // them): the least of a few measures is the plan's.
        long kb[2] = {LONG_MAX, LONG_MAX};
        const double allowed = kPlanBoundTimes * shape.kbPerUnit * (units[1] - units[0]) + kPlanSlackKb;
        const double bounded = kPlanBoundTimes * shape.kbPerUnit * boundOf(shape.unit) + kPlanSlackKb;
        const auto past = [&] { return double(kb[1] - kb[0]) > allowed || double(std::max(kb[0], kb[1])) > bounded; };
        for (int attempt = 0; attempt < kPlanMeasures && (attempt == 0 || past()); ++attempt)
            for (int i = 0; i < 2; ++i) {
                Reports::Refusal why;
                std::string error;
                const long took = planningKb(texts[i], values[i], &why, &error);
                if (!error.empty())
                    RC_FAIL(error);
                if (took < 0) {
                    RC_TAG("refused by the plan check");
                    refused[size_t(c.shape)] = Reports::refusalText(why).toStdString();
                    return;
                }
                kb[i] = std::min(kb[i], took);
            }
        for (int i = 0; i < 2; ++i)
            if (double(kb[i]) > bounded)
                RC_FAIL(std::string(shape.name) + ": the " + (i == 0 ? "narrower" : "wider") + " twin took the server " +
                        std::to_string(kb[i]) + " kB to plan, past the " + std::to_string(long(bounded)) +
                        " kB of the most units the judge's bound lets through (" + std::to_string(long(boundOf(shape.unit))) +
                        "; it counted " + std::to_string(long(units[i])) + ")");
        if (double(kb[1] - kb[0]) > allowed)
            RC_FAIL(std::string(shape.name) + ": the wider twin took the server " + std::to_string(kb[1] - kb[0]) +
                    " kB more to plan, past the " + std::to_string(long(allowed)) + " kB of the " +
                    std::to_string(long(units[1] - units[0])) + " units the judge counted more");
        if (units[1] > units[0] && kb[1] > kb[0])
            most[size_t(c.shape)] = std::max(most[size_t(c.shape)], double(kb[1] - kb[0] - kPlanNoiseKb) / (units[1] - units[0]));
        mostOfBound[size_t(c.shape)] = std::max(mostOfBound[size_t(c.shape)], double(std::max(kb[0], kb[1])) / bounded);
        ++compared[size_t(c.shape)];
        RC_TAG("compared");
    });
    // (For whoever sets a shape's cost: the most each took, past the noise.)
    std::cout << "twins, the most kB per unit counted:";
    for (size_t s = 0; s < shapes.size(); ++s)
        std::cout << "\n  " << shapes.at(s).name << ": " << most.at(s) << " (" << compared.at(s) << " compared, "
                  << shapes.at(s).kbPerUnit << " allowed; a template at most " << long(100 * mostOfBound.at(s))
                  << "% of its bound's)"
                  << (refused.at(s).empty() ? "" : "; refused: " + refused.at(s).substr(0, 200));
    std::cout << std::endl;
    // Every shape compared: a shape the judge refuses both of tries nothing.
    for (size_t s = 0; s < shapes.size(); ++s)
        EXPECT_GE(compared.at(s), 2) << shapes.at(s).name;
}

// The twins hold the judge's copy rules one list: every rule of
// ReportJudgeCopies.cpp (each opens with the server source and function it
// follows) has a twin shape, and every twin shape that names a rule names
// one of them.
TEST(ReportPropertyTwins, EveryCopyRuleOfTheJudgeHasATwinAndEveryTwinARule)
{
    QFile file(QStringLiteral(QUILLET_TEST_FILES "/../../src/reportguard/judge/ReportJudgeCopies.cpp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QString source = QString::fromUtf8(file.readAll());
    // "// src/backend/.../file.c function" (or "file.c:") opening a paragraph.
    static const QRegularExpression opening(QStringLiteral("^// src/backend/\\S*?(\\w+\\.c)(?::|\\s+(\\w+))?"));
    QSet<QString> rules;
    QString last;
    for (const QString& line : source.split(u'\n')) {
        const QRegularExpressionMatch m = opening.match(line);
        if (m.hasMatch() && (last.trimmed().isEmpty() || last.trimmed() == QLatin1String("//")))
            rules << (m.captured(2).isEmpty() ? m.captured(1) : m.captured(1) + u' ' + m.captured(2));
        last = line;
    }
    EXPECT_GE(rules.size(), 5) << "the rules' comments were not found";
    QSet<QString> twins;
    for (const TemplateMaker::TwinShape& s : TemplateMaker::twinShapes())
        if (*s.rule)
            twins << QString::fromLatin1(s.rule);
    const auto listed = [](QSet<QString> s) {
        QStringList l(s.begin(), s.end());
        l.sort();
        return l.join(QStringLiteral("; ")).toStdString();
    };
    EXPECT_TRUE((rules - twins).isEmpty()) << "rules without a twin: " << listed(rules - twins);
    EXPECT_TRUE((twins - rules).isEmpty()) << "twins of no rule: " << listed(twins - rules);
}

QUILLET_ENGINES(ReportProperty);

// The templates the first property reads in the suite's run (made and
// parsed here, not read) hold every form the judge takes on each grammar:
// a form the judge takes that none of them holds is one whose bounds no
// property tries. Each form missed is named.
TEST(ReportPropertyForms, TheGeneratedTemplatesHoldEveryFormTheJudgeTakes)
{
    for (const bool server : {true, false}) {
        const Reports::Grammar grammar = server ? Reports::Grammar::PostgreSQL : Reports::Grammar::SQLite;
        SCOPED_TRACE(server ? "the server's grammar" : "SQLite's");
        QHash<QString, int> made;
        int read = 0;
        // The forms of the text the judge is given (the template's own
        // where the text check refuses it, as what the generator made).
        const auto collect = [&](const std::pair<std::string, std::string>& c) {
            const QString sql = QString::fromStdString(c.first);
            QString positional;
            QStringList names;
            Reports::Refusal why;
            QString error;
            for (const QString& form : Reports::tree::formsOfText(
                     Reports::checkQuery(sql, &positional, &names, &why) ? positional : sql, grammar, &error))
                ++made[form];
            read += error.isEmpty();
        };
        rc::detail::TestMetadata metadata;
        metadata.id = metadata.description = "the forms of the generated templates";
        const auto result = rc::detail::checkProperty(
            rc::detail::toProperty([&, gen = generatedTemplates(server)] { collect(*gen); }), metadata,
            suiteParams(generatedCases(server)));
        ASSERT_TRUE(result.template is<rc::detail::SuccessResult>());
        EXPECT_GT(read, generatedCases(server) / 2) << "most templates are read by the grammar";
        QStringList missed;
        QList<std::pair<int, QString>> rarest;
        for (const QString& form : Reports::tree::takenForms(grammar)) {
            if (form.endsWith(QLatin1String(":(any)")))
                continue;
            if (!made.contains(form))
                missed << form;
            rarest << std::pair{made.value(form), form};
        }
        // (The rarest, for whoever changes the template maker.)
        std::sort(rarest.begin(), rarest.end());
        std::cout << (server ? "server" : "SQLite") << ", the rarest forms made:";
        for (qsizetype i = 0; i < std::min<qsizetype>(8, rarest.size()); ++i)
            std::cout << " " << rarest.at(i).second.toStdString() << " " << rarest.at(i).first;
        std::cout << std::endl;
        EXPECT_TRUE(missed.isEmpty()) << "taken but never made: " << missed.join(QStringLiteral(", ")).toStdString();
    }
}

}  // namespace
