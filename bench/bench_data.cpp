// The data layer against bare QSqlQuery on the embedded SQLite database, in
// one run: adding 100,000 cheque rows (a batch through the layer, and row by
// row, against one prepared statement in one transaction), reading them back
// (a streamed read, and a snapshot, against a forward-only query), and the
// peak resident memory of streaming 1,000,000 rows. Prints each ratio and the
// memory figure.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <optional>

#include "data/Db.h"
#include "data/Globals.h"
#include "data/MainMod.h"

namespace {
constexpr int kRows = 100000;
constexpr int kStreamRows = 1000000;

// The fifteen columns in the order chequeValues returns its values: BM_AddRows pairs them by
// index, and the bare insert's fifteen placeholders follow the same order.
const QStringList kColumns = {"AccAutokey", "compAutokey", "party",       "odate",  "cdate",
                              "amt",        "bank",        "ref",         "spare",  "cno",
                              "userAutokey", "amtRec",     "status",      "sec",    "towords"};
// Every row that chequeValues makes has AccAutokey 7, so binding 7 reads back every row the
// database holds.
const QString kRead = QStringLiteral("SELECT * FROM tblChequeDet WHERE AccAutokey = ?");

// Points the data and home folders at the given folder and clears gSqlHost before connecting, so
// the embedded database is opened in that folder.
void openDatabase(const QString& folder)
{
    qputenv("QUILLET_DATA_DIR", folder.toLocal8Bit());
    qputenv("QUILLET_HOME", folder.toLocal8Bit());
    gSqlHost.clear();
    MainMod::connectDb(true);
}

// Only cdate, amt and cno vary with i. For example, i = 400 gives cdate 2026-02-05 (2026-01-01
// plus 400 % 365 = 35 days), amt 500.25 and cno 400.
QVariantList chequeValues(int i)
{
    return {7,
            1,
            QStringLiteral("Payee"),
            QDateTime(QDate(2026, 1, 1), QTime(9, 0)),
            QDate(2026, 1, 1).addDays(i % 365),
            100.25 + i,
            QStringLiteral("ABC-987"),
            QStringLiteral("r"),
            0,
            i,
            1,
            0.0,
            QStringLiteral("Printed"),
            QStringLiteral("0"),
            QStringLiteral("One Hundred Only")};
}

// Stops adding at the first add that returns false, then commits whatever was added. Only a failed
// commit is reported on stderr, and only that case returns false.
bool addThroughBatch(int rows)
{
    Db::BatchInsert batch(Db::main(), "tblChequeDet", kColumns);
    for (int i = 0; i < rows; ++i)
        if (!batch.add(chequeValues(i)))
            break;
    QString error;
    if (!batch.commit(&error)) {
        std::fprintf(stderr, "batch failed: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

// Each add benchmark fills a new database; making it is not timed.
template <typename Add>
void timeAdding(benchmark::State& state, Add add)
{
    for (auto _ : state) {
        // Only add() is timed. Making the folder and the connection happens while timing is
        // paused, and so does closing and removing them afterwards, so every iteration starts on
        // an empty database.
        state.PauseTiming();
        // Held in an optional so that dir.reset() can remove the folder while timing is still
        // paused.
        std::optional<QTemporaryDir> dir;
        dir.emplace();
        openDatabase(dir->path());
        state.ResumeTiming();
        add();
        state.PauseTiming();
        // The connections are closed before dir.reset() removes the folder that holds the database
        // files.
        MainMod::closeAll();
        dir.reset();
        state.ResumeTiming();
    }
}

void BM_AddBatch(benchmark::State& state)
{
    timeAdding(state, [] { addThroughBatch(kRows); });
}

void BM_AddRows(benchmark::State& state)
{
    timeAdding(state, [] {
        QSqlDatabase db = Db::main();
        // Each row goes through Db::insert as column-value pairs, and all of them sit inside one
        // Db::Transaction, like the single transaction of BM_AddBare.
        Db::Transaction tx(db);
        for (int i = 0; i < kRows; ++i) {
            const QVariantList values = chequeValues(i);
            Db::Row row;
            row.reserve(values.size());
            for (int c = 0; c < values.size(); ++c)
                row.append({kColumns.at(c), values.at(c)});
            Db::insert(db, "tblChequeDet", row);
        }
        tx.commit();
    });
}

void BM_AddBare(benchmark::State& state)
{
    timeAdding(state, [] {
        QSqlDatabase db = Db::main();
        // One transaction and one prepared statement, reused for every row. This is the time that
        // main divides both layer variants by.
        db.transaction();
        QSqlQuery q(db);
        q.prepare("INSERT INTO tblChequeDet (" + kColumns.join(',') + ") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        for (int i = 0; i < kRows; ++i) {
            const QVariantList values = chequeValues(i);
            for (int c = 0; c < values.size(); ++c)
                q.bindValue(c, values.at(c));
            q.exec();
        }
        db.commit();
    });
}

// The read benchmarks share one database of kRows rows.
QTemporaryDir& readFolder()
{
    // A function-local static, made on first use, so every read benchmark and useReadDatabase
    // share one folder for the whole run.
    static QTemporaryDir dir;
    return dir;
}

void useReadDatabase()
{
    // Reconnects only when the open connection is not already on a database inside the read
    // folder.
    if (Db::main().isOpen() && Db::main().databaseName().startsWith(readFolder().path()))
        return;
    openDatabase(readFolder().path());
    // Filled only when the table is empty, so later calls keep the same kRows rows.
    if (Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblChequeDet").toInt() == 0)
        addThroughBatch(kRows);
    // One untimed pass, so the first timed read does not pay for a cold cache.
    Db::Stream warm(Db::main(), kRead, {7});
    while (warm.next()) {
    }
}

void BM_ReadStream(benchmark::State& state)
{
    useReadDatabase();
    for (auto _ : state) {
        // A new stream each iteration. The sum of column 5 goes through DoNotOptimize so the reads
        // cannot be dropped.
        Db::Stream s(Db::main(), kRead, {7});
        double sum = 0;
        while (s.next())
            sum += s.value(5).toDouble();
        benchmark::DoNotOptimize(sum);
    }
}

void BM_ReadSnapshot(benchmark::State& state)
{
    useReadDatabase();
    for (auto _ : state) {
        // The loop walks the snapshot by index through count() and at().
        const Db::Snapshot s = Db::Snapshot::open(Db::main(), kRead, {7});
        double sum = 0;
        for (int r = 0; r < s.count(); ++r)
            sum += s.at(r, 5).toDouble();
        benchmark::DoNotOptimize(sum);
    }
}

void BM_ReadBare(benchmark::State& state)
{
    useReadDatabase();
    for (auto _ : state) {
        QSqlQuery r(Db::main());
        // Set before prepare: this plain forward-only read is what both layer reads are divided
        // by.
        r.setForwardOnly(true);
        r.prepare(kRead);
        r.bindValue(0, 7);
        r.exec();
        double sum = 0;
        while (r.next())
            sum += r.value(5).toDouble();
        benchmark::DoNotOptimize(sum);
    }
}

// Each pair side by side, bare first, so neither pays alone for what ran before.
BENCHMARK(BM_ReadBare)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ReadStream)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ReadSnapshot)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_AddBare)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AddBatch)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AddRows)->Unit(benchmark::kMillisecond)->Iterations(5);

// Passes each run on to the console as usual and keeps its adjusted real time under the function
// name, so main can divide one benchmark's time by another's after all have run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs)
            times[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    // Returns 0 when b has no time, for example when it was filtered out. A missing a also gives
    // 0, and main prints only positive ratios.
    double ratio(const std::string& a, const std::string& b) { return times[b] > 0 ? times[a] / times[b] : 0; }
    std::map<std::string, double> times;
};

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when unknown.
long statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The key includes the colon, so a field that merely starts with the same letters does not
    // match. A line "VmRSS:   12345 kB" gives 12345.
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Streams kStreamRows rows; prints the peak resident memory above the
// process's before the read.
void streamMemory()
{
    QTemporaryDir dir;
    openDatabase(dir.path());
    if (!addThroughBatch(kStreamRows))
        return;
    MainMod::connectDb(true);  // the read starts on a fresh connection
    // Resident size on the fresh connection: the base the printed peak is measured from.
    const long before = statusKb("VmRSS");
    // Restart the high-water mark here, so the adding above does not count.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // reset is true only if the whole write succeeded. Without it, VmHWM would still hold the
    // fill's peak, so only the samples are used.
    const bool reset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    clear.close();
    long sampled = before;
    long rows = 0;
    double sum = 0;
    {
        Db::Stream s(Db::main(), kRead, {7});
        while (s.next()) {
            sum += s.value(5).toDouble();
            // A VmRSS sample every 10,000 rows, which gives 100 samples for 1,000,000 rows. They
            // are the fallback when the high-water mark could not be reset.
            if (++rows % 10000 == 0)
                sampled = std::max(sampled, statusKb("VmRSS"));
        }
        if (!s.ok())
            std::fprintf(stderr, "stream failed: %s\n", qPrintable(s.error()));
    }
    benchmark::DoNotOptimize(sum);
    // After a reset, VmHWM covers the whole read, so the larger of it and the samples is taken.
    const long peak = reset ? std::max(sampled, statusKb("VmHWM")) : sampled;
    std::printf("peak resident memory streaming %ld rows: %.1f MB above the %.1f MB before the read%s\n", rows,
                (peak - before) / 1024.0, before / 1024.0, reset ? "" : " (sampled every 10,000 rows)");
    MainMod::closeAll();
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Closes the benchmarks' connection before the ratios are printed and before streamMemory
    // opens a database of its own.
    MainMod::closeAll();
    // A ratio is printed only when both benchmarks ran. A value of 1.25 means the layer took a
    // quarter longer than bare QSqlQuery.
    const auto print = [&](const char* what, const std::string& layer, const std::string& bare) {
        if (reporter.ratio(layer, bare) > 0)
            std::printf("%s, %d rows: %.2f\n", what, kRows, reporter.ratio(layer, bare));
    };
    print("add, data layer batch / bare QSqlQuery", "BM_AddBatch", "BM_AddBare");
    print("add, Db::insert per row / bare QSqlQuery", "BM_AddRows", "BM_AddBare");
    print("read, streamed read / bare forward-only QSqlQuery", "BM_ReadStream", "BM_ReadBare");
    print("read, snapshot / bare forward-only QSqlQuery", "BM_ReadSnapshot", "BM_ReadBare");
    // Runs after the benchmarks and outside their timing, so its memory line follows the ratios.
    streamMemory();
    benchmark::Shutdown();
    return 0;
}
