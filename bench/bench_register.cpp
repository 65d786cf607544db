// The register window as a user sees it, over 5,000,000 cheques of one
// company on the embedded SQLite database (four accounts, ten years of entry
// dates, issued and received), its grid a QTableView in a shown offscreen
// window with the event loop running. One run; prints each figure:
//  - opening the window: time to its first cheque rows painted (the opening
//    view has cheques in it: "today" is a year before the last entry), and
//    to the brought-forward row filled; with 50 payees in the payee table and
//    again with 20,000 (the cheques' own 50 and 19,950 more); the program's
//    first opening; and the first rows against the same first page read
//    alone on the window's thread;
//  - "Day Wise" (one day, everything before it brought forward) and a
//    nine-year "Interval": refresh to the "Total" row painted at the end of
//    the list, and the sums' part of it against the same aggregate
//    statements run bare through QSqlQuery;
//  - the longest time the event loop did not turn (a 0 ms timer's gaps),
//    over every step;
//  - the process's peak resident memory after reaching "Total";
//  - dragging the scroll bar of the nine-year list to its middle and to its
//    end (a move every 16 ms, then a pause): the longest the loop stood
//    still, and from the pause to the rows under the view filled, against
//    reading that block and its balance bare on the window's thread.
// QUILLET_BENCH_CHEQUES sets another count for a quick try.
// QUILLET_BENCH_PG=host:port runs it on that PostgreSQL server instead (user
// "postgres", database "quillet_bench", emptied first), and adds the bare
// first-page query the opening runs, on the window's thread.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <functional>

#include "BenchApp.h"
#include "BenchServer.h"
#include "RegisterData.h"
#include "kit/Forms.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "register/RegisterGrid.h"
#include "register/RegisterModel.h"
#include "register/RegisterViews.h"
#include "register/frmRep.h"

namespace {

const int kCheques = qEnvironmentVariableIsSet("QUILLET_BENCH_CHEQUES")
                         ? qEnvironmentVariableIntValue("QUILLET_BENCH_CHEQUES")
                         : 5000000;
const QDate kLastEntry(2026, 12, 14);
const QDate kToday = kLastEntry.addDays(-365);  // the opening view's first day

using Clock = std::chrono::steady_clock;
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The event loop as the user feels it: a 1 ms timer ticks whenever the loop
// turns (a 0 ms one would keep the loop from ever sleeping and take a core
// from the sums); the longest gap between ticks, less that 1 ms, is the
// longest the window froze. The grid's paints are watched too.
class Watch : public QObject {
public:
    Watch()
    {
        m_tick.setInterval(1);
        m_tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_tick, &QTimer::timeout, this, [this] {
            const auto now = Clock::now();
            maxGap = std::max(maxGap, now - m_last - std::chrono::milliseconds(1));
            m_last = now;
        });
    }
    void start()
    {
        m_last = Clock::now();
        m_tick.start();
    }
    void stop() { m_tick.stop(); }
    void watchPaints(QWidget* viewport) { viewport->installEventFilter(this); }
    // Runs the loop until done() holds after a paint of the grid, at most
    // limit seconds; the time of that paint.
    Clock::time_point paintedWhen(const std::function<bool()>& done, double limit = 1800)
    {
        m_until = done;
        m_painted.reset();
        QEventLoop loop;
        m_loop = &loop;
        QTimer::singleShot(int(limit * 1000), &loop, &QEventLoop::quit);
        loop.exec();
        m_loop = nullptr;
        m_until = nullptr;
        return m_painted.value_or(Clock::now());
    }
    void reset()
    {
        maxGap = {};
        m_last = Clock::now();
    }
    Clock::duration maxGap{};

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && m_until && !m_painted && m_until()) {
            m_painted = Clock::now();
            if (m_loop)
                m_loop->quit();
        }
        return QObject::eventFilter(o, e);
    }

private:
    QTimer m_tick;
    Clock::time_point m_last;
    std::function<bool()> m_until;
    std::optional<Clock::time_point> m_painted;
    QEventLoop* m_loop = nullptr;
};

// The same aggregate statements the register reads, run bare.
double bareSums(const Register::ListQuery& q)
{
    const auto t = Clock::now();
    const QSqlDatabase db = Db::main();
    const Register::Decimals decimals = Register::accountDecimals(db, 1);
    QList<Register::Statement> statements{Register::exactSums(db, Register::listSums(q), decimals)};
    if (!q.broughtForward.isEmpty())
        statements << Register::exactSums(db, q.broughtForward, decimals);
    for (const Register::Statement& s : statements) {
        QSqlQuery r(db);
        r.setForwardOnly(true);
        r.prepare(s.sql);
        for (int i = 0; i < s.params.size(); ++i)
            r.bindValue(i, s.params.at(i));
        r.exec();
        while (r.next())
            benchmark::DoNotOptimize(r.value(0));
    }
    return ms(Clock::now() - t);
}

// The opening view's first page read alone on the window's thread: the same
// statement, no window, no sums.
double bareFirstPage(frmRep* w)
{
    const auto t = Clock::now();
    Register::RegisterGrid bare;
    bare.reset(w->model->grid().query());
    bare.fetchPage(Db::main(), w->model->pageSize);
    benchmark::DoNotOptimize(bare.text(2, 3));
    return ms(Clock::now() - t);
}

struct Opening {
    double firstRows = 0, broughtForward = 0;
};

// From the press of "Reports" to the first cheque rows painted and to the
// brought-forward row filled, the loop running throughout.
Opening openWindow(Watch& watch)
{
    Clock::time_point t0;
    frmRep* w = nullptr;
    QTimer::singleShot(0, [&] {
        t0 = Clock::now();
        frmRep::open();
        w = Forms::existing<frmRep>();
        watch.watchPaints(w->FG->viewport());
    });
    Opening o;
    const auto rows = watch.paintedWhen([&] { return w && w->model->rowCount() > 1; });
    o.firstRows = ms(rows - t0);
    const auto bf = watch.paintedWhen([&] { return w && !w->model->sumsPending(); });
    o.broughtForward = ms(bf - t0);
    return o;
}

struct ToTotal {
    double total = 0, sums = 0;
    QString text;
};

// A refresh, then the end of the list as "Ctrl+End" reaches it: to the
// "Total" row painted; and to the sums' arrival.
ToTotal refreshToTotal(Watch& watch, frmRep* w, const std::function<void()>& refresh)
{
    ToTotal out;
    const auto t0 = Clock::now();
    refresh();
    const auto sums = watch.paintedWhen([&] { return !w->model->sumsPending(); });
    out.sums = ms(sums - t0);
    w->FG->scrollToBottom();
    const int rows = w->model->rowCount();
    const auto end = watch.paintedWhen([&] { return w->model->rowCount() == rows; });
    out.total = ms(end - t0);
    out.text = w->model->data(w->model->index(rows - 2, 9)).toString();
    return out;
}

struct Drag {
    double filled = 0, bare = 0;
    Clock::duration gap{};
    bool same = false;
};

// The scroll bar dragged from where it stands to fraction of its range: a
// move every 16 ms, then the pause; to the rows under the view painted.
Drag dragTo(Watch& watch, frmRep* w, double fraction)
{
    QTableView* view = w->FG;
    QScrollBar* bar = view->verticalScrollBar();
    const int from = bar->value(), to = int(bar->maximum() * fraction);
    constexpr int kMoves = 40;
    watch.reset();
    QEventLoop loop;
    QTimer move;
    move.setInterval(16);
    int step = 0;
    QObject::connect(&move, &QTimer::timeout, &loop, [&] {
        ++step;
        bar->setValue(from + int(qint64(to - from) * step / kMoves));
        if (step == kMoves) {
            move.stop();
            loop.quit();
        }
    });
    move.start();
    loop.exec();
    const auto paused = Clock::now();
    const auto underFilled = [view, w] {
        const int top = view->rowAt(0);
        int bottom = view->rowAt(view->viewport()->height() - 1);
        if (bottom < 0)
            bottom = w->model->rowCount() - 1;
        for (int r = qMax(top, 1); r <= bottom && r < w->model->rowCount() - 2; ++r)
            if (w->model->data(w->model->index(r, 1)).toString().isEmpty())
                return false;
        return top >= 0;
    };
    Drag d;
    view->viewport()->update();
    d.filled = ms(watch.paintedWhen(underFilled, 120) - paused);
    d.gap = watch.maxGap;
    // The same block and balance read bare on the window's thread, as the
    // grid itself would read it by position.
    const int row = qMax(view->rowAt(view->viewport()->height() / 2), 1);
    Register::RegisterGrid bare = w->model->grid().detached(Db::main());
    const auto t = Clock::now();
    bare.readBlockOf(row - 1);
    d.bare = ms(Clock::now() - t);
    d.same = bare.text(row + 1, 9) == w->model->data(w->model->index(row, 9)).toString() &&
             bare.text(row + 1, 3) == w->model->data(w->model->index(row, 3)).toString();
    return d;
}

void BM_Register(benchmark::State& state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        qputenv("QUILLET_DATA_DIR", dir.path().toLocal8Bit());
        qputenv("QUILLET_HOME", dir.path().toLocal8Bit());
        if (!BenchData::useServer())
            return state.SkipWithError("the PostgreSQL server cannot be emptied");
        if (!MainMod::connectDb(true))
            return state.SkipWithError("no database");
        gCompKey = 1;
        gUserKey = 1;
        gUserName = QStringLiteral("Admin");
        gUserType = QStringLiteral("Admin");
        auto t = Clock::now();
        BenchData::fillRegister(Db::main(), kCheques, kLastEntry, 50, true);
        std::printf("filled %d cheques in %.1f s\n", kCheques, ms(Clock::now() - t) / 1000);
        const long rssFilled = peakKb();

        frmRep::today = [] { return kToday; };
        Watch watch;
        watch.start();
        // Each measured opening follows one that is not: the program's first
        // window pays for fonts, styles and the sums' thread, and the first
        // read after the payees are written for the database's caches.
        Opening cold;
        auto warmedOpening = [&] {
            const Opening first = openWindow(watch);
            if (cold.firstRows == 0)
                cold = first;
            Forms::unloadAll();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            watch.reset();
            return openWindow(watch);
        };
        const Opening few = warmedOpening();
        frmRep* w = Forms::existing<frmRep>();
        const auto fewGap = watch.maxGap;
        const double bareOpen = bareFirstPage(w);
        const int openingRows = w->Rows();
        Forms::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BenchData::addPayees(Db::main(), 20000 - 50, 50);
        const Opening many = warmedOpening();
        w = Forms::existing<frmRep>();
        const auto openGap = std::max(fewGap, watch.maxGap);

        // "Day Wise", a day in the middle of the ten years.
        const QDate day = kLastEntry.addDays(-1825);
        watch.reset();
        const ToTotal dayWise = refreshToTotal(watch, w, [&] {
            w->dt->blockSignals(true);
            w->dt->setDate(day);
            w->dt->blockSignals(false);
            w->Combo2->setCurrentIndex(w->Combo2->findText(QStringLiteral("All")));
            w->FrameTab1->setCurrentIndex(int(Register::View::DayWise));
        });
        const auto dayGap = watch.maxGap;
        Register::Filters fd;
        fd.day = day;
        const double dayBare = bareSums(Register::build(Register::View::DayWise, fd, 1, 0));

        // "Interval" over nine years.
        const QDate from = kLastEntry.addDays(-3650 + 365);
        watch.reset();
        const ToTotal interval = refreshToTotal(watch, w, [&] {
            for (QDateEdit* d : {w->dt1, w->dt2})
                d->blockSignals(true);
            w->dt1->setDate(from);
            w->dt2->setDate(kLastEntry);
            for (QDateEdit* d : {w->dt1, w->dt2})
                d->blockSignals(false);
            w->FrameTab1->setCurrentIndex(int(Register::View::Interval));
        });
        const auto intervalGap = watch.maxGap;
        const long rssTotal = peakKb();
        const int intervalRows = w->model->rowCount();
        Register::Filters fi;
        fi.from = from;
        fi.to = kLastEntry;
        const double intervalBare = bareSums(Register::build(Register::View::Interval, fi, 1, 0));
        w->FG->scrollToTop();
        QCoreApplication::processEvents();
        const Drag middle = dragTo(watch, w, 0.5);
        const Drag end = dragTo(watch, w, 1.0);
        watch.stop();

        std::printf("opening (%d grid rows): first rows painted %.1f ms, brought forward %.1f ms with 50 payees;"
                    " %.1f ms and %.1f ms with 20,000 (ratio %.2f, at most 1.2; first rows at most 150 ms)\n",
                    openingRows, few.firstRows, few.broughtForward, many.firstRows, many.broughtForward,
                    many.firstRows / few.firstRows);
        std::printf("first opening of the program: first rows painted %.1f ms, brought forward %.1f ms\n",
                    cold.firstRows, cold.broughtForward);
        std::printf("%s: first rows painted %.1f ms against the first page read alone %.1f ms (ratio %.2f)\n",
                    gSqlHost.isEmpty() ? "SQLite" : "PostgreSQL", few.firstRows, bareOpen, few.firstRows / bareOpen);
        std::printf("Day Wise: Total painted %.1f ms (%s), sums %.1f ms against %.1f ms bare: ratio %.2f (at most 1.2)\n",
                    dayWise.total, qPrintable(dayWise.text), dayWise.sums, dayBare, dayWise.sums / dayBare);
        std::printf("Interval, nine years (%d rows): Total painted %.1f ms (%s), sums %.1f ms against %.1f ms bare:"
                    " ratio %.2f (at most 1.2)\n",
                    intervalRows, interval.total, qPrintable(interval.text), interval.sums, intervalBare,
                    interval.sums / intervalBare);
        std::printf("longest the loop stood still: opening %.1f ms, Day Wise %.1f ms, Interval %.1f ms (at most 100)\n",
                    ms(openGap), ms(dayGap), ms(intervalGap));
        for (const auto& [name, d] : {std::pair{"middle", middle}, std::pair{"end", end}})
            std::printf("drag to the %s: loop stood still at most %.1f ms (at most 100); rows under the view filled"
                        " %.1f ms after the pause; the same block read bare on the window's thread %.1f ms"
                        " (ratio %.2f); figures %s\n",
                        name, ms(d.gap), d.filled, d.bare, d.filled / d.bare, d.same ? "equal" : "DIFFER");
        std::printf("peak resident memory: %.1f MB after filling, %.1f MB after reaching Total (at most 150)\n",
                    rssFilled / 1024.0, rssTotal / 1024.0);
        state.counters["first_rows_ms"] = few.firstRows;
        state.counters["first_rows_ratio"] = few.firstRows / bareOpen;
        state.counters["payees_ratio"] = many.firstRows / few.firstRows;
        state.counters["day_sums_ratio"] = dayWise.sums / dayBare;
        state.counters["interval_sums_ratio"] = interval.sums / intervalBare;
        state.counters["max_gap_ms"] = ms(std::max({openGap, dayGap, intervalGap}));
        state.counters["rss_mb"] = rssTotal / 1024.0;
        state.counters["drag_gap_ms"] = ms(std::max(middle.gap, end.gap));
        state.counters["drag_fill_ms"] = middle.filled;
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
