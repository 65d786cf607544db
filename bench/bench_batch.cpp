// A 1,000-cheque batch printed to PDF through the batch window's run (each
// tick called directly, "Add to Report" ticked) against the same 1,000
// cheques handed to the cheque face's printDriven one after another. Prints
// the ratio of the two; the run should cost at most a tenth more.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "BenchApp.h"
#include "app/Forms.h"
#include "batch/frmBPrint.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "print/frmPrev.h"
#include "print/frmPrevew.h"
#include "runtime/Dates.h"
#include "ui/Dialogs.h"
#include "ui/modReg.h"
#include "workspace/ChequeLayout.h"
#include "workspace/frmMain.h"

namespace {

constexpr int kCheques = 1000;
double g_runSeconds = 0;
double g_drivenSeconds = 0;

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A fresh embedded database with one account and its cheque design, a PDF
// printer in dir, and the cheque face on that account.
struct Setup {
    explicit Setup(const QTemporaryDir& dir)
    {
        qputenv("QUILLET_DATA_DIR", dir.path().toLocal8Bit());
        qputenv("QUILLET_HOME", dir.path().toLocal8Bit());
        gSqlHost.clear();
        MainMod::connectDb(true);
        MainMod::openImgDb();
        gCompKey = 1;
        gUserKey = 1;
        const int acc = Db::insert(Db::main(), "tblAccount",
                                   {{"compAutokey", 1}, {"bankCode", "B"}, {"Bank", "Bench Bank"},
                                    {"AccNo", "1"}, {"AccBank", "BEN-001"}, {"active", "1"}});
        using namespace LayoutCol;
        const QMap<int, QVariant> design{
            {chqWidth, 11520}, {chqHeight, 5040},   {refWidth, 2400},   {refHeight, 375},  {refLeft, 1200},
            {refTop, 3300},    {dateWidth, 1800},   {dateHeight, 330},  {dateLeft, 8400},  {dateTop, 600},
            {payWidth, 6000},  {payHeight, 999},    {payLeft, 1500},    {payTop, 1350},    {wordsWidth, 7200},
            {wordsHeight, 360}, {wordsLeft, 1800},  {wordsTop, 1950},   {amountWidth, 2100}, {amountHeight, 390},
            {amountLeft, 8700}, {amountTop, 2400},  {picture, ""},      {words2Width, 6300}, {words2Height, 360},
            {words2Left, 600}, {words2Top, 2430},   {fontDate, 12},     {fontPay, 14},     {fontfigurs, 11},
            {fontAmount, 13},  {fontRef, 9},        {cno, 1},           {bname, "Bench"}};
        ChequeLayout::writeLayout(Db::main(), acc, design);
        frmMain::copyrow(acc);
        modReg::saveSetting("Quillet", "Settings", "Printer", QDir(dir.path()).filePath("cheque.pdf"));
        modReg::saveSetting("Quillet", "Settings", "Orintation", "Portrait");
        face = new frmMain();
        Forms::registry().insert("frmMain", QPointer<QWidget>(face));
        face->show();
    }
    ~Setup()
    {
        Forms::unload<frmBPrint>();
        Forms::unload<frmPrevew>();
        Forms::unload<frmPrev>();
        Forms::registry().remove("frmMain");
        delete face;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gBatchPrint = gAddToReport = false;
        MainMod::closeAll();
    }
    // The batch's rows: one payee, a cheque a month.
    static Batch::Rows rows()
    {
        Batch::Generate g;
        g.payee = "Northwind Traders Limited";
        g.total = "1250000";
        g.count = QString::number(kCheques);
        g.start = "000001";
        g.reference = "INV-2024";
        g.bank = "BEN-001";
        g.firstDate = QDate(2024, 3, 15);
        g.interval = "1";
        g.today = QDate(2024, 3, 1);
        return Batch::generate(g);
    }
    frmMain* face = nullptr;
};

// What the event loop does between two ticks.
void betweenTicks()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

frmMain::DrivenCheque drivenOf(const Batch::Row& r)
{
    return {r[Batch::Payee], Runtime::toDate(r[Batch::ChequeDate]), r[Batch::Amount], r[Batch::Ref], r[Batch::Cno]};
}

// A few cheques first, so that neither side pays for the first fonts and
// caches of the process.
void warmUp(Setup& setup)
{
    gBatchPrint = gAddToReport = true;
    const Batch::Rows rows = Setup::rows();
    for (int i = 0; i < 20; ++i) {
        setup.face->printDriven(drivenOf(rows[i]));
        betweenTicks();
    }
    gBatchPrint = gAddToReport = false;
}

void BM_BatchRun(benchmark::State& state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        Setup setup(dir);
        warmUp(setup);
        frmBPrint::openWindow("frmMain");
        frmBPrint* w = Forms::existing<frmBPrint>();
        w->model->setRows(Setup::rows());
        w->Check1->setChecked(true);
        DialogSeam::queueButton(QMessageBox::Yes);
        w->Command1_Click();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kCheques && w->running(); ++i) {
            w->Timer1_Timer();
            betweenTicks();
        }
        g_runSeconds = seconds(start);
        if (!w->running() || w->run->cntr != kCheques + 1)
            state.SkipWithError("the run stopped early");
        DialogSeam::clear();
    }
}

void BM_PrintDriven(benchmark::State& state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        Setup setup(dir);
        warmUp(setup);
        gBatchPrint = gAddToReport = true;
        const Batch::Rows rows = Setup::rows();
        const auto start = std::chrono::steady_clock::now();
        for (const Batch::Row& r : rows) {
            if (!setup.face->printDriven(drivenOf(r)))
                state.SkipWithError("a cheque did not print");
            betweenTicks();
        }
        g_drivenSeconds = seconds(start);
    }
}

}  // namespace

BENCHMARK(BM_BatchRun)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrintDriven)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    BenchApp app(argc, argv);
    app.run();
    if (g_runSeconds > 0 && g_drivenSeconds > 0)
        std::printf("%d cheques: batch run %.3f s, printDriven %.3f s, ratio %.2f (target at most 1.10)\n",
                    kCheques, g_runSeconds, g_drivenSeconds, g_runSeconds / g_drivenSeconds);
    return 0;
}
