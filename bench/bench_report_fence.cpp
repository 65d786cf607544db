// What the reading's fence costs an office: on a register of 1,000,000
// cheques (and 100,000 vouchers of two lines) on the server, each template
// an office writes (the property's office templates, drawn with its seed,
// and the benchmarks' own) read as the reading sends it, every level planned
// as written (OFFSET 0 on each derived table and set operation, each WITH
// part MATERIALIZED), against the same text without those fences: the same
// statement around it, the same role, views and limits, on the same
// connection. Tells each template's median time both ways, the median and
// worst ratio fenced / unfenced, and whether any template's whole reading
// (its judge and plan check too) passes the reading's time bound.
// Server only: QUILLET_BENCH_PG=host:port (user postgres, database
// quillet_bench, emptied). QUILLET_BENCH_CHEQUES fills fewer cheques.

#include <rapidcheck.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlError>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <set>

#include "../tests/vouchers/TemplateMaker.h"
#include "BenchApp.h"
#include "BenchServer.h"
#include "data/Db.h"
#include "data/DbStatements.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "reportguard/ReportLimits.h"
#include "reportguard/plan/ReportPlan.h"
#include "reportguard/text/ReportQueryCheck.h"
#include "reportguard/reading/ReportReading.h"
#include "reportguard/ReportScope.h"
#include "reportguard/judge/ReportTree.h"
#include "vouchers/ReportRefusalText.h"
#include "vouchers/modReport.h"

namespace {

constexpr int kCheques = 1000000;
constexpr int kVouchers = 100000;
// The property's seed and how many of its office templates are read.
constexpr uint64_t kSeed = 20261217;
constexpr int kOfficeTemplates = 60;  // QUILLET_BENCH_TEMPLATES reads fewer
// Each form read this often, in turn; the median is taken.
constexpr int kRounds = 5;
// The reading's own statement wraps the template and counts its rows'
// bytes; the benchmark reads within the reading's limits.
constexpr qint64 kCountTimes = 4;

// The register, written by the server itself: four accounts, fifty payees,
// ten years of cheques, a tenth with a reference; vouchers, each naming its
// own payee (one for each of the cheques' payees, so a join on the payee
// stays near the cheques' count), two lines each.
bool fill(QSqlDatabase db, int cheques)
{
    QSqlQuery q(db);
    const QStringList statements = {
        QStringLiteral("INSERT INTO tblAccount (compAutokey, AccBank, active) SELECT 1, a, '1' FROM "
                       "unnest(ARRAY['ABC-1001', 'BNK-2002', 'CRD-3003', 'DEP-4004']) a"),
        QStringLiteral(
            "INSERT INTO tblChequeDet (AccAutokey, compAutokey, party, odate, cdate, amt, bank, ref, spare, cno,"
            " userAutokey, amtRec, status, sec, towords)"
            " SELECT (SELECT min(AccAutokey) FROM tblAccount) + i % 4, 1, 'Payee ' || i % 50,"
            " DATE '2016-07-01' + (i::bigint * 3650 / ?)::int, DATE '2016-07-01' + (i::bigint * 3650 / ?)::int + i % 60,"
            " CASE WHEN i % 3 = 0 THEN 0 ELSE 100 + (i::bigint * 7919 % 500000) / 100.0 END,"
            " (ARRAY['ABC-1001', 'BNK-2002', 'CRD-3003', 'DEP-4004'])[i % 4 + 1],"
            " CASE WHEN i % 10 = 0 THEN 'Ref ' || i % 20 ELSE '' END, 0, 100000 + i, 1,"
            " CASE WHEN i % 3 = 0 THEN 100 + (i::bigint * 7919 % 500000) / 100.0 ELSE 0 END,"
            " CASE WHEN i % 3 = 0 THEN 'Received' ELSE (ARRAY['Printed', 'Issued', 'Cleared', 'Received', 'Deposited',"
            " 'Prepared'])[i % 6 + 1] END, '0', ''"
            " FROM generate_series(0, ? - 1) i"),
        QStringLiteral("INSERT INTO tblPV (pvno, bank, descr, cno, amt, party, ref, cdate, vdate, chkAutokey, compAutokey)"
                       " SELECT lpad(i::text, 6, '0'), 'ABC-1001', 'desc', (100000 + i * 10)::text,"
                       " (100 + i % 5000)::text, 'Payee ' || i, 'RENT', DATE '2016-07-01' + i % 3650,"
                       " DATE '2016-07-02' + i % 3650, i, 1 FROM generate_series(1, ?) i"),
        QStringLiteral("INSERT INTO tblPVDet (pvauto, billno, billdate, descr, amount)"
                       " SELECT i / 2 + 1, 'B' || i % 2, '01-03-2024', 'ITEM', 100.25 + i % 700"
                       " FROM generate_series(0, 2 * ? - 1) i"),
        QStringLiteral("ANALYZE"),
    };
    const QList<QVariantList> values = {{}, {cheques, cheques, cheques}, {kVouchers}, {kVouchers}, {}};
    for (int i = 0; i < statements.size(); ++i) {
        // (ANALYZE cannot be prepared.)
        bool ran = false;
        if (values.at(i).isEmpty()) {
            ran = q.exec(statements.at(i));
        } else {
            q.prepare(statements.at(i));
            for (const QVariant& v : values.at(i))
                q.addBindValue(v);
            ran = q.exec();
        }
        if (!ran) {
            std::fprintf(stderr, "the register was not filled: %s\n", qPrintable(q.lastError().text()));
            return false;
        }
    }
    return true;
}

// The office templates the property reads (its seed, its sizes from the
// smallest up), each once, and the benchmarks' own.
QStringList templates()
{
    std::set<std::string> seen;
    QStringList out;
    const auto gen = TemplateMaker::officeQueries(true);
    bool set = false;
    const int wanted = qEnvironmentVariableIntValue("QUILLET_BENCH_TEMPLATES", &set);
    const int count = set && wanted > 0 ? std::min(wanted, kOfficeTemplates) : kOfficeTemplates;
    for (int i = 0; out.size() < count && i < 50 * kOfficeTemplates; ++i) {
        const std::string sql = gen(rc::Random(kSeed + uint64_t(i)), i * 100 / kOfficeTemplates).value();
        if (seen.insert(sql).second)
            out << QString::fromStdString(sql);
    }
    out << QStringLiteral("SELECT cno, party, cdate, amt, status, bank FROM tblChequeDet ORDER BY cno");
    return out;
}

// The fences the reading writes into what it sends, taken out again: an
// OFFSET 0 closing a level, a WITH part's MATERIALIZED. (The office templates
// write neither of their own.)
QString unfenced(QString text)
{
    static const QRegularExpression offset(QStringLiteral("\\s+OFFSET\\s+0(?=\\s*\\))"));
    static const QRegularExpression materialized(QStringLiteral("\\bAS\\s+MATERIALIZED\\s*\\("));
    return text.replace(offset, QString()).replace(materialized, QStringLiteral("AS ("));
}

struct Run {
    double ms = -1;
    int rows = 0;
    QString error;
};

// The judged text read as the reading reads it: inside the company's views
// and the report role, its rows bounded and counted by the reading's own
// statement; the statement alone timed.
Run readAs(const QSqlDatabase& db, const QString& text, const QVariantList& values)
{
    const Reports::QueryLimits l = Reports::queryLimits();
    const QDeadlineTimer deadline(l.milliseconds);
    Run run;
    Reports::CompanyScope scope(db, gCompKey, deadline,
                                {Reports::planFunctionStatement(), Reports::numberDomainStatement()},
                                {Reports::dropPlanFunctionStatement(), Reports::dropNumberDomainStatement()});
    if (!scope.failure().isNone()) {
        run.error = Reports::refusalText(scope.failure());
        return run;
    }
    Db::Transaction tx(db, Db::Transaction::Mode::ReadOnly);
    QString why;
    if (!tx.ok() || !Reports::asReportReading(db, scope, deadline, Reports::kStepMemoryMaxKb, &why)) {
        run.error = tx.ok() ? why : tx.error();
        return run;
    }
    QElapsedTimer took;
    took.start();
    Db::Stream q(db, Reports::sentStatement(text), QVariantList(values) << qint64(l.rows) + 1 << kCountTimes * l.bytes);
    while (q.next())
        ++run.rows;
    run.ms = took.nsecsElapsed() / 1e6;
    run.error = q.error();
    q.close();
    return run;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

}  // namespace

int main(int argc, char** argv)
{
    BenchApp app(argc, argv);
    QTemporaryDir dir;
    qputenv("QUILLET_DATA_DIR", dir.path().toLocal8Bit());
    qputenv("QUILLET_HOME", dir.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QUILLET_BENCH_PG")) {
        std::fprintf(stderr, "the fence is the server's: set QUILLET_BENCH_PG=host:port\n");
        return 1;
    }
    if (!BenchData::useServer() || !MainMod::connectDb(true)) {
        std::fprintf(stderr, "no database\n");
        return 1;
    }
    gCompKey = 1;
    bool set = false;
    const int cheques = qEnvironmentVariableIntValue("QUILLET_BENCH_CHEQUES", &set);
    QElapsedTimer filling;
    filling.start();
    if (!fill(Db::main(), set && cheques > 0 ? cheques : kCheques))
        return 1;
    std::printf("register of %d cheques and %d vouchers filled in %.1f s\n", set && cheques > 0 ? cheques : kCheques,
                kVouchers, filling.elapsed() / 1000.0);
    modReport::createDsn(4, Db::kReport, QString(), QStringLiteral("admin"), QString());
    const QSqlDatabase db = QSqlDatabase::database(Db::kReport);
    const Reports::QueryLimits limits = Reports::queryLimits();

    QList<double> ratios;
    double worst = 0;
    QString worstText;
    int fencedTexts = 0;
    int pastBound = 0;
    int failed = 0;
    for (const QString& sql : templates()) {
        QString positional;
        QStringList names;
        Reports::Refusal why;
        Reports::JudgedQuery judged;
        if (!Reports::checkQuery(sql, &positional, &names, &why) ||
            !Reports::judgeTree(positional, Reports::Grammar::PostgreSQL, &judged, &why)) {
            std::printf("REFUSED BY THE JUDGE  %s\n  %s\n", qPrintable(Reports::refusalText(why)), qPrintable(sql));
            ++failed;
            continue;
        }
        const QString plain = unfenced(judged.text);
        fencedTexts += plain != judged.text;
        // The whole reading, as a desk reads it: judged, its plan checked,
        // read; within the reading's bound.
        QElapsedTimer took;
        took.start();
        QList<QSqlRecord> rows;
        const bool read = Reports::readLimited(db, positional, {}, &rows, &why);
        const double readingMs = took.nsecsElapsed() / 1e6;
        const bool past = readingMs > limits.milliseconds || (!read && why.reason == Reports::Reason::TooLong);
        pastBound += past;
        QList<double> fenced, bare;
        QString errors[2];
        int fencedRows = 0, bareRows = 0;
        for (int r = 0; r < kRounds && errors[0].isEmpty() && errors[1].isEmpty(); ++r) {
            // In turn, each first every other round.
            for (int k = 0; k < 2; ++k) {
                const bool fence = (k + r) % 2 == 0;
                const Run run = readAs(db, fence ? judged.text : plain, {});
                errors[fence] = run.error;
                (fence ? fenced : bare) << run.ms;
                (fence ? fencedRows : bareRows) = run.rows;
            }
        }
        // (A template's own fault, a division by zero say, fails both alike.)
        if (!errors[1].isEmpty() && errors[0] == errors[1]) {
            std::printf("fails alike both ways: %s\n  %s\n", qPrintable(errors[1].simplified().left(80)), qPrintable(sql));
            continue;
        }
        if (!errors[0].isEmpty() || !errors[1].isEmpty() || fencedRows != bareRows) {
            std::printf("FAILED  fenced: %s; unfenced: %s (rows %d fenced, %d not)\n  %s\n", qPrintable(errors[1]),
                        qPrintable(errors[0]), fencedRows, bareRows, qPrintable(sql));
            ++failed;
            continue;
        }
        const double ratio = median(fenced) / std::max(median(bare), 0.001);
        ratios << ratio;
        if (ratio > worst) {
            worst = ratio;
            worstText = sql;
        }
        std::printf("%9.1f ms fenced %9.1f ms not  x%.2f  reading %7.1f ms %s%s  %6d rows  %s\n", median(fenced),
                    median(bare), ratio, readingMs, read ? "read" : qPrintable(Reports::refusalText(why).left(40)),
                    past ? " PAST THE BOUND" : "", fencedRows, qPrintable(sql.left(160)));
        std::fflush(stdout);
    }
    std::printf("\n%lld templates compared (%d of them fenced), %d failed\n", qlonglong(ratios.size()), fencedTexts,
                failed);
    std::printf("ratio fenced / unfenced: median %.2f, worst %.2f (%s)\n", median(ratios), worst,
                qPrintable(worstText.left(200)));
    std::printf("readings past the reading's bound of %d s: %d\n", limits.milliseconds / 1000, pastBound);
    MainMod::closeAll();
    return failed > 0 || pastBound > 0 ? 1 : 0;
}
