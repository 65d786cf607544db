// A report template's reading of 50,000 cheques through the report reader
// (a process of its own, the desk's event loop turning while it waits)
// against the same statement read in the desk: guarded as the reader reads
// it (readLimited on the report connection) and bare (a plain query). The
// reader should take at most 1.3 times the bare reading in the desk. As in
// the desk, a reader waits loaded when a reading starts (the desk starts one
// at its start and after each reading; between readings the bench waits for
// it as a user's pause would); BM_ReaderLoadingFirst pays its loading too.
// QUILLET_BENCH_PG=host:port runs it on that PostgreSQL server instead of
// the embedded database (user postgres, database quillet_bench, emptied).

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

#include "BenchApp.h"
#include "BenchServer.h"
#include "RegisterData.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "reportguard/reading/ReportReading.h"
#include "reportread/ReaderHost.h"
#include "vouchers/ReadingWait.h"
#include "vouchers/modReport.h"

namespace {

constexpr int kCheques = 50000;
const QString kStatement = QStringLiteral("SELECT cno, party, cdate, amt, status, bank FROM tblChequeDet ORDER BY cno");

using Clock = std::chrono::steady_clock;

void fail(benchmark::State& state, int read, const QString& error)
{
    state.SkipWithError(QStringLiteral("%1 rows: %2").arg(read).arg(error).toStdString().c_str());
}

// One reading through the reader; false (the benchmark told) when it failed.
bool readThroughTheReader(benchmark::State& state)
{
    QList<QSqlRecord> rows;
    QString error;
    if (!Reports::readInBackground(Db::kReport, kStatement, {}, &rows, &error) || rows.size() != kCheques) {
        fail(state, int(rows.size()), error);
        return false;
    }
    benchmark::DoNotOptimize(rows.last().value(1));
    return true;
}

void BM_Reader(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        if (!Reports::readerWaiting(10000))
            return state.SkipWithError("no reader waits");
        state.ResumeTiming();
        if (!readThroughTheReader(state))
            return;
    }
}

// Each reading under bounds of its own: the reader waiting does not serve
// it, and one is loaded for it.
void BM_ReaderLoadingFirst(benchmark::State& state)
{
    const Reports::QueryLimits kept = Reports::queryLimits();
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Reports::QueryLimits other = kept;
        other.milliseconds += 1000 * (1 + turn++ % 2);
        Reports::setQueryLimits(other);
        state.ResumeTiming();
        if (!readThroughTheReader(state))
            break;
    }
    Reports::setQueryLimits(kept);
}

void BM_GuardedInTheDesk(benchmark::State& state)
{
    for (auto _ : state) {
        QList<QSqlRecord> rows;
        Reports::Refusal why;
        if (!Reports::readLimited(QSqlDatabase::database(Db::kReport), kStatement, {}, &rows, &why) ||
            rows.size() != kCheques)
            return fail(state, int(rows.size()), why.value);
        benchmark::DoNotOptimize(rows.last().value(1));
    }
}

void BM_BareInTheDesk(benchmark::State& state)
{
    for (auto _ : state) {
        QList<QSqlRecord> rows;
        QSqlQuery q(QSqlDatabase::database(Db::kReport));
        q.setForwardOnly(true);
        q.exec(kStatement);
        while (q.next())
            rows.append(q.record());
        if (rows.size() != kCheques)
            return fail(state, int(rows.size()), QString());
        benchmark::DoNotOptimize(rows.last().value(1));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    BenchApp app(argc, argv);
    QTemporaryDir dir;
    qputenv("QUILLET_DATA_DIR", dir.path().toLocal8Bit());
    qputenv("QUILLET_HOME", dir.path().toLocal8Bit());
    if (!BenchData::useServer() || !MainMod::connectDb(true)) {
        std::fprintf(stderr, "no database\n");
        return 1;
    }
    gCompKey = 1;
    BenchData::fillRegister(Db::main(), kCheques, QDate(2026, 6, 30));
    modReport::createDsn(4, Db::kReport, QString(), QStringLiteral("admin"), QString());
    // Every cheque within the reading's bounds.
    Reports::setQueryLimits({kCheques, 120000, 256 * 1024 * 1024});
    Reports::readyReader(Db::kReport);
    // One reading of each kind first, untimed: each measured one finds the
    // program's code and the database's pages loaded, as any but the day's
    // first reading does.
    {
        QList<QSqlRecord> rows;
        QString error;
        Reports::Refusal why;
        if (!Reports::readInBackground(Db::kReport, kStatement, {}, &rows, &error) ||
            !Reports::readLimited(QSqlDatabase::database(Db::kReport), kStatement, {}, &rows, &why)) {
            std::fprintf(stderr, "no reading: %s%s\n", qPrintable(error), qPrintable(why.value));
            return 1;
        }
    }
    for (auto* b : {benchmark::RegisterBenchmark("BM_Reader", BM_Reader),
                    benchmark::RegisterBenchmark("BM_ReaderLoadingFirst", BM_ReaderLoadingFirst),
                    benchmark::RegisterBenchmark("BM_GuardedInTheDesk", BM_GuardedInTheDesk),
                    benchmark::RegisterBenchmark("BM_BareInTheDesk", BM_BareInTheDesk)})
        b->Unit(benchmark::kMillisecond)->Iterations(5);
    app.run();
    MainMod::closeAll();
    return 0;
}
