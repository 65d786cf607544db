// Cheque numbers recorded by two desks at once: the number is checked in the
// write transaction, so none is recorded twice without the desk being told,
// and every cheque a desk was told is stored, is there. On both engines.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QSqlDriver>
#include <QSqlQuery>
#include <functional>
#include <iostream>

#include "TestSupport.h"
#include "data/Db.h"
#include "data/Globals.h"
#include "data/Lookups.h"
#include "data/MainMod.h"
#include "data/NumberedCheque.h"
#include "data/SchemaCatalogue.h"
#include "data/DbTransaction.h"

namespace {

constexpr int kPerDesk = 400;

Db::Row chequeRow(int acc, const QString& party)
{
    return {{"AccAutokey", acc}, {"compAutokey", gCompKey}, {"party", party}, {"amt", 10.0},
            {"amtRec", 0.0},     {"status", "Printed"},      {"bank", "ACC-1"}};
}

class NumberedCheque_ : public TestSupport::EngineTest {
protected:
    int account()
    {
        gCompKey = 1;
        const int acc = Db::insert(Db::main(), "tblAccount", {{"compAutokey", 1}, {"AccBank", "ACC-1"}});
        EXPECT_GT(acc, 0);
        return acc;
    }
};

TEST_P(NumberedCheque_, ATakenNumberIsOfferedTheNextFreeOneAndKeptOnlyWhenAskedTo)
{
    const int acc = account();
    for (int n : {5, 6, 7, 9})
        ASSERT_EQ(NumberedCheque::add(Db::main(), chequeRow(acc, "old"), acc, n).outcome,
                  NumberedCheque::Outcome::Stored);
    // Free: stored as asked, nobody asked.
    int asked = 0;
    auto r = NumberedCheque::record(Db::main(), chequeRow(acc, "a"), acc, 4, [&](qint64, qint64) {
        ++asked;
        return true;
    });
    EXPECT_EQ(r.outcome, NumberedCheque::Outcome::Stored);
    EXPECT_EQ(r.number, 4);
    EXPECT_EQ(asked, 0);
    // Taken: the end of the run 5-7 is offered; Yes takes it.
    QList<QPair<qint64, qint64>> questions;
    r = NumberedCheque::record(Db::main(), chequeRow(acc, "b"), acc, 5, [&](qint64 taken, qint64 offered) {
        questions << qMakePair(taken, offered);
        return true;
    });
    EXPECT_EQ(r.outcome, NumberedCheque::Outcome::Stored);
    EXPECT_EQ(r.number, 8);
    EXPECT_EQ(questions, (QList<QPair<qint64, qint64>>{{5, 8}}));
    // No keeps the number as it is, knowingly.
    r = NumberedCheque::record(Db::main(), chequeRow(acc, "c"), acc, 9, [](qint64, qint64) { return false; });
    EXPECT_EQ(r.outcome, NumberedCheque::Outcome::Stored);
    EXPECT_EQ(r.number, 9);
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblChequeDet WHERE cno = 9").toInt(), 2);
    // Another account's numbers play no part.
    const int other = Db::insert(Db::main(), "tblAccount", {{"compAutokey", 1}, {"AccBank", "ACC-2"}});
    EXPECT_EQ(NumberedCheque::add(Db::main(), chequeRow(other, "d"), other, 5).outcome,
              NumberedCheque::Outcome::Stored);
    EXPECT_EQ(NumberedCheque::takenQuestion("%1 -> %2", 5, 1000000), "000005 -> 1000000");
}

// A printed leaf is stored under its number whatever another row holds, and
// says so; a cheque without a number takes the one Words would offer (the
// newest issued cheque's number plus one), the first free one after it when
// that is taken. 000000 is never stored.
TEST_P(NumberedCheque_, APrintedLeafKeepsItsNumberAndNoChequeIsStoredAs000000)
{
    const int acc = account();
    const auto add = [&](qint64 n, bool evenIfTaken) {
        return NumberedCheque::add(Db::main(), chequeRow(acc, "x"), acc, n, evenIfTaken);
    };
    const struct {
        qint64 asked;
        bool evenIfTaken;
        NumberedCheque::Outcome outcome;
        qint64 number;
        bool duplicate;
    } steps[] = {
        {0, false, NumberedCheque::Outcome::Stored, 1, false},  // a new account's first cheque
        {5, false, NumberedCheque::Outcome::Stored, 5, false},
        {5, true, NumberedCheque::Outcome::Stored, 5, true},    // a printed leaf keeps 5
        {6, true, NumberedCheque::Outcome::Stored, 6, false},
        {0, true, NumberedCheque::Outcome::Stored, 7, false},   // after the newest, 6
        {3, false, NumberedCheque::Outcome::Stored, 3, false},
        {0, false, NumberedCheque::Outcome::Stored, 4, false},  // after the newest, 3
        {0, false, NumberedCheque::Outcome::Stored, 8, false},  // 5 to 7 are taken
        {8, false, NumberedCheque::Outcome::Taken, 8, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.asked);
        const auto r = add(s.asked, s.evenIfTaken);
        EXPECT_EQ(r.outcome, s.outcome) << r.error.toStdString();
        EXPECT_EQ(r.number, s.number);
        EXPECT_EQ(r.duplicate, s.duplicate);
    }
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblChequeDet WHERE cno = 0").toInt(), 0);
    EXPECT_EQ(Db::scalar(Db::main(), "SELECT COUNT(*) FROM tblChequeDet WHERE cno = 5").toInt(), 2);
}

// Two programs record 400 cheques each on one account at the same moment,
// each taking "the last number plus one" as the face does.
TEST_P(NumberedCheque_, TwoDesksRecordingAtOnceNeverShareANumberUnwarned)
{
    const int acc = account();
    const auto race = TestSupport::raceDesks(GetParam(), acc, "NumberDesk.*", "warned");
    ASSERT_EQ(race.stored.size(), 2 * kPerDesk);
    // Every desk took each offer, so no number is there twice; every
    // acknowledged cheque is stored.
    TestSupport::expectEachNumberOnce(acc, race.stored, 2 * kPerDesk);
    std::cout << "numbers offered again after a race: " << race.other << "\n";
}

// What one read of the register costs the engine: on SQLite the steps its
// statements on tblChequeDet ran, on the server the rows of tblChequeDet
// they fetched (counted within one transaction).
qint64 g_steps = 0;
int countSteps(unsigned, void*, void* stmt, void*)
{
    auto* st = static_cast<sqlite3_stmt*>(stmt);
    if (const char* sql = sqlite3_sql(st); sql && QByteArray(sql).contains("tblChequeDet"))
        g_steps += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 0);
    return 0;
}

qint64 costOf(TestSupport::Engine engine, const std::function<void()>& read)
{
    if (engine == TestSupport::Engine::SQLite) {
        sqlite3* handle = *static_cast<sqlite3* const*>(Db::main().driver()->handle().data());
        g_steps = 0;
        sqlite3_trace_v2(handle, SQLITE_TRACE_PROFILE, countSteps, nullptr);
        read();
        sqlite3_trace_v2(handle, 0, nullptr, nullptr);
        return g_steps;
    }
    Db::Transaction t(Db::main());
    const auto fetched = [] {
        return Db::scalar(Db::main(), "SELECT COALESCE(idx_tup_fetch, 0) + seq_tup_read FROM pg_stat_xact_user_tables"
                                      " WHERE lower(relname) = 'tblchequedet'")
            .toLongLong();
    };
    const qint64 before = fetched();
    read();
    return fetched() - before;
}

// The witness of a received number reads the rows of the numbers asked,
// not the register between them: two numbers far apart, with three thousand
// received cheques between them, cost about twice what one costs.
TEST_P(NumberedCheque_, TheReceivedWitnessReadsOnlyTheNumbersAsked)
{
    const int acc = account();
    {
        Db::Transaction t(Db::main());
        for (int n = 1000; n <= 4000; ++n)
            ASSERT_GT(Db::insert(Db::main(), "tblChequeDet",
                                 {{"AccAutokey", acc}, {"compAutokey", 1}, {"party", QString("Drawer %1").arg(n)},
                                  {"cdate", QDate(2024, 4, 10)}, {"amt", 0.0}, {"amtRec", 10.0}, {"cno", n},
                                  {"status", "Received"}, {"bank", "ACC-1"}}),
                      0);
        ASSERT_TRUE(t.commit());
    }
    // Planned as a register that has been in use is: with its statistics.
    ASSERT_TRUE(QSqlQuery(Db::main()).exec("ANALYZE tblChequeDet"));
    std::optional<QList<NumberedCheque::Received>> found;
    const qint64 one = costOf(GetParam(), [&] { found = NumberedCheque::receivedOf(Db::main(), 1, {1000}); });
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1);
    const qint64 two = costOf(GetParam(), [&] { found = NumberedCheque::receivedOf(Db::main(), 1, {4000, 1000}); });
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 2);
    EXPECT_EQ(found->at(0).number, 4000) << "newest first";
    EXPECT_EQ(found->at(1).party, "Drawer 1000");
    std::cout << "the witness's cost, one number: " << one << ", two: " << two << "\n";
    EXPECT_GT(one, 0);
    EXPECT_LE(two, 3 * one) << "one number: " << one << ", two: " << two;
}

QUILLET_ENGINES(NumberedCheque_);

// One desk of the race above.
TEST(NumberDesk, RecordsItsCheques)
{
    const int acc = TestSupport::joinRace();
    if (acc == 0)
        GTEST_SKIP() << "run by TwoDesksRecordingAtOnceNeverShareANumberUnwarned";
    for (int i = 0; i < kPerDesk; ++i) {
        QString error;
        const qint64 next = MainMod::getLastCno(acc, &error) + 1;
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        const auto r = NumberedCheque::record(Db::main(), chequeRow(acc, "desk"), acc, next, [](qint64, qint64) {
            std::cout << "warned\n";
            return true;
        });
        ASSERT_EQ(r.outcome, NumberedCheque::Outcome::Stored) << r.error.toStdString();
        std::cout << "stored " << r.number << "\n" << std::flush;
    }
    MainMod::closeAll();
}

}  // namespace
