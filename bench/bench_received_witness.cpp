// The received witness at an office's scale: on an empty register and on one
// of 1,000,000 cheques (a third received, numbered from 100000 on;
// QUILLET_BENCH_CHEQUES sets another count for a quick try), on the embedded
// database or the server named by QUILLET_BENCH_PG:
// - a received batch of 20 rows with scattered numbers, stored as "Add to
//   Received" stores it (the median of several batches), and the witness's
//   read of those numbers alone with what it cost the engine (SQLite: the
//   steps of its statements; the server: the register's rows it fetched);
// - 100 received cheques of new drawers with random six-digit numbers, each
//   entered as the Receive window stores it: how many are asked about, and
//   how many numbers the register holds as received at all.
// Targets: the batch on the large register at most 1.5 x the empty one; at
// most 1 of the 100 asked.

#include <sqlite3.h>

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "BenchServer.h"
#include "RegisterData.h"
#include "batch/BatchRules.h"
#include "batch/BatchStore.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/MainMod.h"
#include "data/NumberedCheque.h"
#include "register/ChequeRecords.h"

namespace {

const int kLarge = qEnvironmentVariableIsSet("QUILLET_BENCH_CHEQUES")
                       ? qEnvironmentVariableIntValue("QUILLET_BENCH_CHEQUES")
                       : 1000000;
constexpr int kRows = 20;      // rows per batch
constexpr int kBatches = 15;   // batches timed per register
constexpr int kReceived = 100; // received cheques of new drawers
const QDate kToday(2026, 12, 14);
const QString kAccount = QStringLiteral("ABC-1001");

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

qint64 g_steps = 0;
int countSteps(unsigned, void*, void* stmt, void*)
{
    auto* st = static_cast<sqlite3_stmt*>(stmt);
    if (const char* sql = sqlite3_sql(st); sql && QByteArray(sql).contains("tblChequeDet"))
        g_steps += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 0);
    return 0;
}

// What read costs the engine, in its own unit (see above).
qint64 engineCost(const std::function<void()>& read)
{
    const QSqlDatabase db = Db::main();
    if (db.driverName() == QLatin1String("QSQLITE")) {
        sqlite3* handle = *static_cast<sqlite3* const*>(db.driver()->handle().data());
        g_steps = 0;
        sqlite3_trace_v2(handle, SQLITE_TRACE_PROFILE, countSteps, nullptr);
        read();
        sqlite3_trace_v2(handle, 0, nullptr, nullptr);
        return g_steps;
    }
    Db::Transaction t(db);
    const auto fetched = [&] {
        return Db::scalar(db, QStringLiteral("SELECT COALESCE(idx_tup_fetch, 0) + seq_tup_read FROM "
                                             "pg_stat_xact_user_tables WHERE lower(relname) = 'tblchequedet'"))
            .toLongLong();
    };
    const qint64 before = fetched();
    read();
    return fetched() - before;
}

struct Figures {
    double storeMs = 0;      // median per batch
    double witnessMs = 0;    // median read of a batch's numbers
    qint64 witnessCost = 0;  // of the last batch's read
    int heldOfBatch = 0;     // received rows of the last batch's numbers before it
    int stored = 0, failed = 0;
    int asked = 0, held = 0; // of the kReceived cheques
    QString error;
};

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

Figures measure(int cheques)
{
    Figures f;
    QTemporaryDir dir;
    qputenv("QUILLET_DATA_DIR", dir.path().toLocal8Bit());
    qputenv("QUILLET_HOME", dir.path().toLocal8Bit());
    if (!BenchData::useServer() || !MainMod::connectDb(true)) {
        f.error = QStringLiteral("no database");
        return f;
    }
    gCompKey = 1;
    gUserKey = 1;
    const auto filling = Clock::now();
    BenchData::fillRegister(Db::main(), cheques, kToday);
    std::printf("register of %d cheques filled in %.1f s\n", cheques, msSince(filling) / 1000);
    std::fflush(stdout);
    const int account = Db::scalar(Db::main(), QStringLiteral("SELECT AccAutokey FROM tblAccount WHERE AccBank = ?"),
                                   {kAccount})
                            .toInt();
    const BatchStore::Target target{account, kAccount, 1, 1};
    QRandomGenerator random(115);
    // New drawers for amounts no cheque of the register carries, over the
    // numbers the register's received cheques are spread on.
    int drawer = 0;
    const auto batch = [&] {
        Batch::Rows rows;
        for (int i = 0; i < kRows; ++i, ++drawer) {
            Batch::Row r = Batch::emptyRow();
            r[Batch::Serial] = QString::number(i + 1);
            r[Batch::Entered] = kToday.toString(QStringLiteral("dd-MM-yyyy"));
            r[Batch::Payee] = QStringLiteral("New Drawer %1").arg(drawer);
            r[Batch::ChequeDate] = kToday.addDays(-i).toString(QStringLiteral("dd-MM-yyyy"));
            r[Batch::Cno] = NumberedCheque::sixDigits(100000 + random.bounded(1000000));
            r[Batch::Amount] = QString::number(6000 + drawer, 'f', 2);
            rows << r;
        }
        return rows;
    };
    BatchStore::store(Db::main(), batch(), BatchStore::Kind::Received, target);  // warm up
    QList<double> stores, reads;
    for (int b = 0; b < kBatches; ++b) {
        const Batch::Rows rows = batch();
        const QList<qint64> numbers = BatchStore::numbersOf(rows);
        const auto read = Clock::now();
        std::optional<QList<NumberedCheque::Received>> held;
        f.witnessCost = engineCost([&] { held = NumberedCheque::receivedOf(Db::main(), 1, numbers); });
        reads << msSince(read);
        f.heldOfBatch = held ? int(held->size()) : -1;
        const auto start = Clock::now();
        const BatchStore::Outcome o = BatchStore::store(Db::main(), rows, BatchStore::Kind::Received, target);
        stores << msSince(start);
        if (o.ok)
            ++f.stored;
        else {
            ++f.failed;
            f.error = o.error;
        }
    }
    f.storeMs = median(stores);
    f.witnessMs = median(reads);
    // Received cheques of new drawers, as the Receive window stores them.
    for (int i = 0; i < kReceived; ++i) {
        Register::ChequeEntry e;
        e.accKey = account;
        e.bank = kAccount;
        e.party = QStringLiteral("Fresh Drawer %1").arg(i);
        e.cdate = kToday.addDays(-random.bounded(90));
        e.amount = 100 + random.bounded(500000) / 100.0;
        e.cno = 100000 + random.bounded(900000);
        e.status = QStringLiteral("Received");
        const auto any = NumberedCheque::receivedOf(Db::main(), 1, {e.cno});
        if (any && !any->isEmpty())
            ++f.held;
        QString error;
        bool declined = false;
        Register::addReceived(
            Db::main(), {1, 1, false}, e, kToday, &error, nullptr,
            [&](const QString&) {
                ++f.asked;
                return false;
            },
            &declined);
    }
    MainMod::closeAll();
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const Figures empty = measure(0);
    const Figures large = measure(kLarge);
    const QString engine = qEnvironmentVariableIsEmpty("QUILLET_BENCH_PG") ? QStringLiteral("embedded")
                                                                            : QStringLiteral("server");
    std::printf("\n%s database\n", qPrintable(engine));
    for (const auto& [name, f] : {std::pair{"empty", &empty}, std::pair{"large", &large}}) {
        std::printf("%s register: a received batch of %d scattered numbers stores in %.1f ms (median of %d; %d "
                    "stored, %d not%s%s); its witness reads them in %.2f ms, %lld %s, %d received rows of its "
                    "numbers\n",
                    name, kRows, f->storeMs, kBatches, f->stored, f->failed, f->error.isEmpty() ? "" : ": ",
                    qPrintable(f->error), f->witnessMs, static_cast<long long>(f->witnessCost),
                    engine == QLatin1String("embedded") ? "engine steps" : "rows fetched", f->heldOfBatch);
        std::printf("%s register: %d received cheques of new drawers, random six-digit numbers: %d asked (the "
                    "register holds %d of their numbers as received)\n",
                    name, kReceived, f->asked, f->held);
    }
    std::printf("large / empty, a batch's store: %.2f (target at most 1.5); asked on the large register: %d "
                "(target at most 1)\n",
                large.storeMs / empty.storeMs, large.asked);
    return 0;
}
