// The batch runs, cheque after cheque, on an empty register and on one of
// 5,000,000 cheques (QUILLET_BENCH_CHEQUES sets another count for a quick
// try): the batch window's run and the manual batch window's run (each tick
// called directly, "Add to Report" ticked, printed to PDF, the event loop
// turned between ticks), against a bare QPainter page per cheque drawn in the
// same process: the texts the cheque prints, in its fonts, into its folder.
// The face's account is one of the register's four, and the batch's cheque
// dates fall on the register's busiest days, so every running total, number
// and recording the face does per cheque meets the register's full size. Also the face's running total per change of the amount box, the
// day's total and the balance. Prints each per-cheque time and the ratios.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <memory>

#include "BarePage.h"
#include "BenchApp.h"
#include "RegisterData.h"
#include "kit/Forms.h"
#include "batch/BatchModel.h"
#include "batch/BatchRun.h"
#include "batch/frmBPrint.h"
#include "batch/frmManual.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/Lookups.h"
#include "data/MainMod.h"
#include "data/NumberedCheque.h"
#include "print/ChequeDrawing.h"
#include "print/PrintForm.h"
#include "print/frmPrev.h"
#include "print/frmPrevew.h"
#include "runtime/Dates.h"
#include "ui/Dialogs.h"
#include "runtime/modReg.h"
#include "workspace/ChequeLayout.h"
#include "workspace/frmMain.h"

namespace {

const int kLarge = qEnvironmentVariableIsSet("QUILLET_BENCH_CHEQUES")
                       ? qEnvironmentVariableIntValue("QUILLET_BENCH_CHEQUES")
                       : 5000000;
constexpr int kBatch = 400;         // cheques per run
constexpr int kWarmUp = 20;         // cheques printed before a run is timed
constexpr int kTotals = 400;        // changes of the amount box per running total
const QDate kToday(2026, 12, 14);   // the register's last entry day
const QString kAccount = QStringLiteral("ABC-1001");

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The process's processor time: what the work costs whatever else the
// machine runs meanwhile, and without the waits for the disk.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// Per-cheque (or per-change) milliseconds, by what and register size: the
// time the user waits and the processor time.
struct Cost {
    double wall = 0, cpu = 0;
};
std::map<std::pair<std::string, int>, Cost> g_ms;

// Measures count repetitions of work.
template <class Work>
Cost perUnit(int count, Work work)
{
    const auto start = Clock::now();
    const double cpu = cpuSeconds();
    work();
    return {seconds(start) * 1000.0 / count, (cpuSeconds() - cpu) * 1000.0 / count};
}

// What the event loop does between two ticks.
void betweenTicks()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// An embedded database in a folder of its own holding a register of the
// given size, the design of the face's account, a PDF printer, and the
// cheque face on that account. One at a time, kept for the benchmarks of its
// size.
class Register {
public:
    explicit Register(int cheques) : size(cheques)
    {
        qputenv("QUILLET_DATA_DIR", dir.path().toLocal8Bit());
        qputenv("QUILLET_HOME", dir.path().toLocal8Bit());
        gSqlHost.clear();
        MainMod::connectDb(true);
        MainMod::openImgDb();
        gCompKey = 1;
        gUserKey = 1;
        const auto start = Clock::now();
        BenchData::fillRegister(Db::main(), cheques, kToday);
        std::printf("register of %d cheques filled in %.1f s\n", cheques, seconds(start));
        std::fflush(stdout);
        account = GVariables::getAccKey(kAccount);
        using namespace LayoutCol;
        const QMap<int, QVariant> design{
            {chqWidth, 11520}, {chqHeight, 5040},   {refWidth, 2400},   {refHeight, 375},  {refLeft, 1200},
            {refTop, 3300},    {dateWidth, 1800},   {dateHeight, 330},  {dateLeft, 8400},  {dateTop, 600},
            {payWidth, 6000},  {payHeight, 999},    {payLeft, 1500},    {payTop, 1350},    {wordsWidth, 7200},
            {wordsHeight, 360}, {wordsLeft, 1800},  {wordsTop, 1950},   {amountWidth, 2100}, {amountHeight, 390},
            {amountLeft, 8700}, {amountTop, 2400},  {picture, ""},      {words2Width, 6300}, {words2Height, 360},
            {words2Left, 600}, {words2Top, 2430},   {fontDate, 12},     {fontPay, 14},     {fontfigurs, 11},
            {fontAmount, 13},  {fontRef, 9},        {cno, 1},           {bname, "Bench"}};
        ChequeLayout::writeLayout(Db::main(), account, design);
        frmMain::copyrow(account);
        modReg::saveSetting("Quillet", "Settings", "Printer", QDir(dir.path()).filePath("cheque.pdf"));
        modReg::saveSetting("Quillet", "Settings", "Orintation", "Landscape Center");
        face = new frmMain();
        Forms::registry().insert("frmMain", QPointer<QWidget>(face));
        face->show();
        face->chooseAccount(kAccount);
    }
    ~Register()
    {
        Forms::unload<frmBPrint>();
        Forms::unload<frmManual>();
        Forms::unload<frmPrevew>();
        Forms::unload<frmPrev>();
        Forms::registry().remove("frmMain");
        delete face;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gBatchPrint = gAddToReport = false;
        MainMod::closeAll();
        // Removed when the program ends: the file system makes each new file
        // slower for a while after many were removed, which would weigh on
        // the next register's runs alone.
        dir.setAutoRemove(false);
        leftFolders().append(dir.path());
    }
    static QStringList& leftFolders()
    {
        static QStringList folders;
        return folders;
    }
    bool ready() const { return face && face->MBankauto == account && account > 0; }

    // One payee, a cheque each day of the last kBatch days of the register,
    // on the next leaves of the book: no run meets a number another took.
    static Batch::Rows rows(int count)
    {
        static int nextLeaf = 1;
        Batch::Generate g;
        g.payee = "Northwind Traders Limited";
        g.total = QString::number(1250.0 * count, 'f', 2);
        g.count = QString::number(count);
        g.start = NumberedCheque::sixDigits(nextLeaf);
        nextLeaf += count;
        g.reference = "INV-2024";
        g.bank = kAccount;
        g.firstDate = kToday;
        g.interval = "1";
        g.today = kToday;
        Batch::Rows rows = Batch::generate(g);
        for (int i = 0; i < rows.size(); ++i)
            rows[i][Batch::ChequeDate] = Runtime::formatDate(kToday.addDays(-i), u"dd-MM-yyyy");
        return rows;
    }

    const int size;
    QTemporaryDir dir;
    int account = 0;
    frmMain* face = nullptr;
};

std::unique_ptr<Register> g_register;

Register& registerOf(int cheques)
{
    if (!g_register || g_register->size != cheques) {
        g_register.reset();
        g_register = std::make_unique<Register>(cheques);
    }
    return *g_register;
}

// A batch row as the runs put it on the face.
ChequeFace::DrivenCheque driven(const Batch::Row& r)
{
    return {r[Batch::Payee], Runtime::toDate(r[Batch::ChequeDate]), r[Batch::Amount], r[Batch::Ref], r[Batch::Cno],
            true};
}

void warmUp(Register& reg)
{
    gBatchPrint = gAddToReport = true;
    const Batch::Rows rows = Register::rows(kWarmUp);
    for (const Batch::Row& r : rows) {
        reg.face->printDriven(driven(r));
        betweenTicks();
    }
    gBatchPrint = gAddToReport = false;
}

// Ticks the run through its rows; nothing when the run stopped early.
template <class Tick>
std::optional<Cost> timedRun(BatchRun* run, Tick tick)
{
    const Cost cost = perUnit(kBatch, [&] {
        for (int i = 0; i < kBatch && run->running(); ++i) {
            tick();
            betweenTicks();
        }
    });
    if (!run->running() || run->cntr != kBatch + 1)
        return std::nullopt;
    return cost;
}

// A run of one of the batch windows: opened, given the rows, "Add to Report"
// ticked, started with Yes, then ticked through.
template <class Window>
void timeWindowRun(benchmark::State& state, const char* what, void (*open)(), void (*give)(Window*, const Batch::Rows&))
{
    const int size = int(state.range(0));
    for (auto _ : state) {
        Register& reg = registerOf(size);
        if (!reg.ready()) {
            state.SkipWithError("the face has not its account");
            return;
        }
        warmUp(reg);
        open();
        Window* w = Forms::existing<Window>();
        give(w, Register::rows(kBatch));
        w->Check1->setChecked(true);
        DialogSeam::queueButton(QMessageBox::Yes);
        w->Command1_Click();
        if (const auto cost = timedRun(w->run, [w] { w->Timer1_Timer(); }))
            g_ms[{what, size}] = *cost;
        else
            state.SkipWithError("the run stopped early");
        Forms::unload<Window>();
        DialogSeam::clear();
    }
}

void BM_BatchWindowRun(benchmark::State& state)
{
    timeWindowRun<frmBPrint>(
        state, "batch", [] { frmBPrint::openWindow("frmMain"); },
        [](frmBPrint* w, const Batch::Rows& rows) { w->model->setRows(rows); });
}

void BM_ManualWindowRun(benchmark::State& state)
{
    timeWindowRun<frmManual>(
        state, "manual", [] { frmManual::openWindow(); },
        [](frmManual* w, const Batch::Rows& rows) { w->setRows(rows); });
}

// The amount box changed kTotals times on the register's busiest day (the
// label follows each change), for the day's total and for the balance.
void BM_RunningTotal(benchmark::State& state)
{
    const int size = int(state.range(0));
    for (auto _ : state) {
        Register& reg = registerOf(size);
        reg.face->dt->setDate(kToday.addDays(-30));
        for (const bool balance : {false, true}) {
            gShowBalance = balance;
            g_ms[{balance ? "balance" : "day total", size}] = perUnit(kTotals, [&] {
                for (int i = 0; i < kTotals; ++i)
                    reg.face->Text1->setText(i % 2 ? QStringLiteral("1234.5") : QStringLiteral("1234.50"));
            });
        }
        gShowBalance = false;
        reg.face->Text1->clear();
    }
}

// The texts a run's cheque puts on paper, with their boxes and fonts: the
// face filled with the batch's first row, taken as the print takes it.
BenchPage::Texts printedTexts(frmMain* face)
{
    BenchPage::Texts texts;
    if (!face->fillDriven(driven(Register::rows(1).constFirst())))
        return texts;
    face->changeAlign();
    const auto form = PrintEngine::printFormItems(PrintEngine::previewItems(face->faceSnapshot()), nullptr);
    for (const PrintEngine::ChequeItem& item : form.value_or(PrintEngine::ChequeItems())) {
        if (item.kind == PrintEngine::ChequeItem::Kind::Text && item.field.visible && !item.field.text.isEmpty())
            texts << BenchPage::Text{QRectF(item.field.rect), item.field.text, PrintEngine::twipsFont(item.field)};
    }
    face->clr1();
    return texts;
}

// The same cheque's texts at their places on a landscape page, in the fonts
// the cheque prints them in, one job each.
void BM_BareQPainter(benchmark::State& state)
{
    // Into the cheques' own folder, where a file made costs what the run's
    // do; kept there, as the run's are, since the file system makes a file
    // slower for a while after others were removed.
    Register& reg = g_register ? *g_register : registerOf(0);
    const QDir dir(reg.dir.path());
    const BenchPage::Texts texts = printedTexts(reg.face);
    if (texts.size() < 4) {
        state.SkipWithError("the cheque printed too few texts");
        return;
    }
    for (auto _ : state) {
        const Cost cost = perUnit(kBatch, [&] {
            for (int i = 0; i < kBatch; ++i)
                BenchPage::printBare(dir.filePath(QStringLiteral("bare-%1-%2.pdf").arg(reg.size).arg(i)), texts);
        });
        // Before and after the runs: the mean of the two.
        Cost& bare = g_ms[{"bare", 0}];
        bare = bare.wall > 0 ? Cost{(bare.wall + cost.wall) / 2, (bare.cpu + cost.cpu) / 2} : cost;
    }
}

}  // namespace

// One register at a time: every benchmark of the empty one, then every one
// of the large one; the bare page before and after both.
BENCHMARK(BM_BareQPainter)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BatchWindowRun)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ManualWindowRun)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RunningTotal)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BatchWindowRun)->Arg(kLarge)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ManualWindowRun)->Arg(kLarge)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RunningTotal)->Arg(kLarge)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareQPainter)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    BenchApp app(argc, argv);
    app.run();
    g_register.reset();
    for (const QString& folder : Register::leftFolders())
        QDir(folder).removeRecursively();
    const Cost bare = g_ms[{"bare", 0}];
    std::printf("\nper cheque, waited / processor: bare QPainter page %.2f / %.2f ms\n", bare.wall, bare.cpu);
    for (const char* what : {"batch", "manual"}) {
        const Cost empty = g_ms[{what, 0}], large = g_ms[{what, kLarge}];
        std::printf("%-6s run: empty register %.2f / %.2f ms (%.2f / %.2f x bare); %d cheques %.2f / %.2f ms "
                    "(%.2f / %.2f x bare); large / empty %.2f / %.2f\n",
                    what, empty.wall, empty.cpu, empty.wall / bare.wall, empty.cpu / bare.cpu, kLarge, large.wall,
                    large.cpu, large.wall / bare.wall, large.cpu / bare.cpu, large.wall / empty.wall,
                    large.cpu / empty.cpu);
    }
    std::printf("(targets: a run's cheque at most 2 x the bare page, the large register at most 1.2 x the empty)\n");
    for (const char* what : {"day total", "balance"})
        std::printf("running total, %s, per change of the amount box: empty %.3f ms, %d cheques %.3f ms\n", what,
                    g_ms[{what, 0}].wall, kLarge, g_ms[{what, kLarge}].wall);
    return 0;
}
