// The register window over 1,000,000 cheques of one company on the embedded
// SQLite database (issued and received, several accounts, payees and users,
// ten years of entry dates), its grid a QTableView in an offscreen window.
// One run; prints each figure:
//  - the "Interval" view over the last nine years (a year before it brought
//    forward), filled to the "Total" row by scrolling to the end, against
//    its two statements run once each through bare QSqlQuery;
//  - time from a refresh to the texts of the first 40 rows, for that period
//    and for the opening view (today to today + 30 days, every cheque
//    entered before it);
//  - the process's peak resident memory after the fill.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QDateEdit>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "BenchApp.h"
#include "RegisterData.h"
#include "app/Forms.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "register/RegisterModel.h"
#include "register/RegisterViews.h"
#include "register/frmRep.h"

namespace {

// QUILLET_BENCH_CHEQUES sets another count for a quick try.
const int kCheques = qEnvironmentVariableIsSet("QUILLET_BENCH_CHEQUES")
                         ? qEnvironmentVariableIntValue("QUILLET_BENCH_CHEQUES")
                         : 1000000;
const QDate kToday(2026, 12, 14);

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs a statement through bare QSqlQuery, reading every value.
double rawScan(const Register::Statement& s, qint64* rows)
{
    const auto t = Clock::now();
    QSqlQuery q(Db::main());
    q.setForwardOnly(true);
    q.prepare(s.sql);
    for (int i = 0; i < s.params.size(); ++i)
        q.bindValue(i, s.params.at(i));
    q.exec();
    const int n = q.record().count();
    while (q.next()) {
        for (int c = 0; c < n; ++c)
            benchmark::DoNotOptimize(q.value(c));
        ++*rows;
    }
    return seconds(t);
}

// Interval from..to on the window, without the refreshes the dates raise.
void setPeriod(frmRep* w, const QDate& from, const QDate& to)
{
    for (QDateEdit* d : {w->dt1, w->dt2})
        d->blockSignals(true);
    w->dt1->setDate(from);
    w->dt2->setDate(to);
    for (QDateEdit* d : {w->dt1, w->dt2})
        d->blockSignals(false);
}

// Refresh, then read the texts of the first 40 grid rows under the header.
double firstRows(frmRep* w)
{
    const auto t = Clock::now();
    w->cmd2_Click();
    const int rows = qMin(40, w->model->rowCount());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < Register::kColumns; ++c)
            benchmark::DoNotOptimize(w->model->data(w->model->index(r, c)).toString());
    return seconds(t);
}

void BM_Register(benchmark::State& state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        qputenv("QUILLET_DATA_DIR", dir.path().toLocal8Bit());
        qputenv("QUILLET_HOME", dir.path().toLocal8Bit());
        gSqlHost.clear();
        MainMod::connectDb(true);
        gCompKey = 1;
        gUserKey = 1;
        gUserName = QStringLiteral("Admin");
        gUserType = QStringLiteral("Admin");
        auto t = Clock::now();
        BenchData::fillRegister(Db::main(), kCheques, kToday);
        std::printf("filled %d cheques in %.1f s\n", kCheques, seconds(t));
        const long rssBefore = peakKb();

        frmRep::today = [] { return kToday; };
        frmRep::open();
        frmRep* w = Forms::existing<frmRep>();
        QCoreApplication::processEvents();

        const double opening = firstRows(w);
        t = Clock::now();
        QCoreApplication::processEvents();  // its brought-forward sums
        const double openingSums = seconds(t);

        const QDate from = kToday.addDays(-3650 + 365);
        setPeriod(w, from, kToday);
        const double period = firstRows(w);

        Register::Filters f;
        f.from = from;
        f.to = kToday;
        const Register::ListQuery q = Register::build(Register::View::Interval, f, 1, 0);
        qint64 rawRows = 0;
        // Both sides read a database the system has cached.
        rawScan(Register::listStatement(q), &rawRows);

        t = Clock::now();
        w->cmd2_Click();
        while (w->model->canFetchMore(QModelIndex())) {
            w->FG->scrollToBottom();
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();  // the brought-forward sums
        const double filled = seconds(t);
        const int gridRows = w->model->gridRows();
        const QString total = w->TextMatrix(gridRows - 2, 9);
        const long rssAfter = peakKb();

        rawRows = 0;
        const double raw = rawScan(Register::listStatement(q), &rawRows) + rawScan(q.broughtForward, &rawRows);

        std::printf("Interval view filled to the Total row: %.3f s for %d grid rows (total %s)\n", filled, gridRows,
                    qPrintable(total));
        std::printf("its two statements through bare QSqlQuery: %.3f s for %lld rows\n", raw, rawRows);
        std::printf("ratio: %.2f (at most 1.5)\n", filled / raw);
        std::printf("refresh to the first 40 rows, nine-year period: %.1f ms (under 100)\n", period * 1000);
        std::printf("refresh to the first 40 rows, opening view: %.1f ms (under 100)\n", opening * 1000);
        std::printf("the opening view's brought-forward sums followed in %.1f ms\n", openingSums * 1000);
        std::printf("peak resident memory: %.1f MB after filling the database, %.1f MB after the grid fill "
                    "(at most 150)\n",
                    rssBefore / 1024.0, rssAfter / 1024.0);
        state.counters["ratio"] = filled / raw;
        Forms::unloadAll();
        MainMod::closeAll();
    }
}
BENCHMARK(BM_Register)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    BenchApp app(argc, argv);
    app.run();
    return 0;
}
