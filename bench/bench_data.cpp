// Adding and reading back cheque rows through the data layer against bare
// QSqlQuery, on the embedded SQLite database. Prints the ratio of the two.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "data/Db.h"
#include "data/Globals.h"
#include "data/MainMod.h"

namespace {
constexpr int kRows = 100000;

void freshDatabase(QTemporaryDir& dir)
{
    qputenv("QUILLET_DATA_DIR", dir.path().toLocal8Bit());
    qputenv("QUILLET_HOME", dir.path().toLocal8Bit());
    gSqlHost.clear();
    MainMod::connectDb(true);
}

Db::Row chequeRow(int i)
{
    return {{"AccAutokey", 7},          {"compAutokey", 1},
            {"party", "Payee"},         {"odate", QDateTime(QDate(2026, 1, 1), QTime(9, 0))},
            {"cdate", QDate(2026, 1, 1).addDays(i % 365)},
            {"amt", 100.25 + i},        {"bank", "ABC-987"},
            {"ref", "r"},               {"spare", 0},
            {"cno", i},                 {"userAutokey", 1},
            {"amtRec", 0.0},            {"status", "Printed"},
            {"sec", "0"},               {"towords", "One Hundred Only"}};
}

void BM_DataLayer(benchmark::State& state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        freshDatabase(dir);
        QSqlDatabase db = Db::main();
        {
            Db::Transaction tx(db);
            for (int i = 0; i < kRows; ++i)
                Db::insert(db, "tblChequeDet", chequeRow(i));
            tx.commit();
        }
        const Db::Snapshot s = Db::Snapshot::open(db, "SELECT * FROM tblChequeDet WHERE AccAutokey = ?", {7});
        double sum = 0;
        for (int r = 0; r < s.count(); ++r)
            sum += s.at(r, 6).toDouble();
        benchmark::DoNotOptimize(sum);
        MainMod::closeAll();
    }
}

void BM_BareQuery(benchmark::State& state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        freshDatabase(dir);
        QSqlDatabase db = Db::main();
        db.transaction();
        QSqlQuery q(db);
        q.prepare("INSERT INTO tblChequeDet (AccAutokey,compAutokey,party,odate,cdate,amt,bank,ref,spare,cno,"
                  "userAutokey,amtRec,status,sec,towords) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        for (int i = 0; i < kRows; ++i) {
            const Db::Row row = chequeRow(i);
            for (int c = 0; c < row.size(); ++c)
                q.bindValue(c, row.at(c).second);
            q.exec();
        }
        db.commit();
        QSqlQuery r(db);
        r.setForwardOnly(true);
        r.prepare("SELECT * FROM tblChequeDet WHERE AccAutokey = ?");
        r.bindValue(0, 7);
        r.exec();
        double sum = 0;
        while (r.next())
            sum += r.value(6).toDouble();
        benchmark::DoNotOptimize(sum);
        MainMod::closeAll();
    }
}

BENCHMARK(BM_DataLayer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareQuery)->Unit(benchmark::kMillisecond)->Iterations(3);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs)
            times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double layer = reporter.times["BM_DataLayer/iterations:3"];
    const double bare = reporter.times["BM_BareQuery/iterations:3"];
    if (bare > 0)
        std::printf("data layer / bare QSqlQuery for %d rows: %.2f\n", kRows, layer / bare);
    benchmark::Shutdown();
    return 0;
}
