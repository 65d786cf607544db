// The relay the tests put between the program and the server passes on a
// session the server ends: the program sees that end as it would on a
// direct connection, and its next statement ends at once instead of waiting
// on a session that is gone.

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QTest>
#include <optional>

#include "Relay.h"
#include "TestSupport.h"
#include "data/Db.h"

namespace {

class RelayedSession : public TestSupport::EngineTest {};
QUILLET_ENGINES(RelayedSession);

// Far beyond a statement on a session found ended (a moment, and a new
// session opened), and below the watch the window's connection keeps over
// a server that does not answer: the relay, not that watch, must end it.
constexpr int kEndedCeilingMs = 20000;

}  // namespace

// The server ends the program's session, once by another desk's
// pg_terminate_backend while it rests, once by its own bound on a
// transaction left idle: the program's next statement ends within the
// ceiling, answered on a session opened again, or failed with its
// transaction.
TEST_P(RelayedSession, ASessionTheServerEndsEndsForTheProgramAtOnce)
{
    QUILLET_SERVER_ONLY();
    const auto relay = TestSupport::relayMain();
    ASSERT_TRUE(relay);
    const QString other = QStringLiteral("relayed-other-desk");
    {
        // Another desk, straight to the server.
        QSqlDatabase desk = QSqlDatabase::cloneDatabase(Db::main(), other);
        desk.setHostName(TestSupport::pgHost().section(':', 0, 0));
        desk.setPort(TestSupport::pgHost().section(':', 1).toInt());
        ASSERT_TRUE(desk.open());
        for (const bool terminated : {true, false}) {
            SCOPED_TRACE(terminated ? "pg_terminate_backend" : "idle_in_transaction_session_timeout");
            const int pid = Db::scalar(Db::main(), QStringLiteral("SELECT pg_backend_pid()")).toInt();
            ASSERT_GT(pid, 0);
            std::optional<Db::Transaction> tx;
            if (terminated) {
                ASSERT_TRUE(Db::scalar(desk, QStringLiteral("SELECT pg_terminate_backend(?)"), {pid}).toBool());
            } else {
                ASSERT_TRUE(Db::exec(Db::main(), QStringLiteral("SET idle_in_transaction_session_timeout = 200")));
                tx.emplace(Db::main());
                ASSERT_TRUE(tx->ok()) << tx->error().toStdString();
                ASSERT_TRUE(Db::exec(Db::main(), QStringLiteral("SELECT 1")));
            }
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return Db::scalar(desk, QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ?"),
                                      {pid}, -1)
                               .toInt() == 0;
                },
                60000))
                << "the server ended the session";
            QString error;
            QVariant now;
            const auto nextStatement = [&] {
                now = Db::scalar(Db::main(), QStringLiteral("SELECT pg_backend_pid()"), {}, QVariant(), &error);
            };
            EXPECT_TRUE(TestSupport::endsWithin(*relay, kEndedCeilingMs, nextStatement))
                << "the next statement waited on the ended session";
            if (terminated)
                EXPECT_NE(now.toInt(), pid) << error.toStdString();
            else
                EXPECT_FALSE(error.isEmpty()) << "a statement of the transaction the server ended";
            tx.reset();
        }
        desk.close();
    }
    QSqlDatabase::removeDatabase(other);
}
