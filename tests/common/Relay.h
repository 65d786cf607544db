#pragma once
// A forwarding proxy between the program and the test server, on a port of
// 127.0.0.1 of its own: every connection made to it is carried to the
// server (its local socket, or a TCP "host:port"), byte for byte, and a
// close or reset of either side is passed on to the other at once (a
// session the server ends is ended for the program too), until the test
// breaks it in one of the ways a network breaks.

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace TestSupport {

class Relay {
public:
    // server: a path (the server's local socket) or "host:port".
    explicit Relay(const QString& server);
    ~Relay();
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;
    int port() const { return m_port; }
    // "127.0.0.1:port", for gSqlHost.
    QString host() const;

    // The next bytes a client sends are carried, and then silence falls
    // (the loopback goes down: see dropAll).
    void silenceAfterNextRequest() { m_armed = true; }
    std::atomic<bool> silenced{false};

    // The next COMMIT a client sends reaches the server; its answer, once
    // the server gave it (the commit is made), is dropped with the
    // connection. committed counts such cuts.
    // thenRefuse: from that cut on, new connections are refused (refuse),
    // so the program cannot ask the server at once.
    void cutAfterNextCommit(bool thenRefuse = false)
    {
        m_refuseAfterCut = thenRefuse;
        m_cutCommit = true;
    }
    // The next COMMIT a client sends never reaches the server: the
    // connection is dropped instead (the server rolls the transaction back).
    void cutBeforeNextCommit() { m_dropCommit = true; }
    std::atomic<int> cuts{0};
    // From the first request holding text on (a statement's words, as the
    // program sends them), the server's answers on that connection are read
    // and thrown away: to the program the server stopped answering there.
    // When the program gives the connection up, the server's side is closed
    // too, as the server would see a stopped desk's. muted counts such
    // connections.
    void muteAfter(const QByteArray& text);
    std::atomic<int> muted{0};
    // While set, a new connection is accepted and dropped at once: the
    // server cannot be reached.
    void refuse(bool on) { m_refuse = on; }
    // While set, a new connection is accepted and held, never carried nor
    // answered: a server whose port takes connections and says nothing.
    // held counts them.
    void silence(bool on) { m_silent = on; }
    std::atomic<int> held{0};
    // Every connection carried so far is dropped, as a server that went
    // away drops them (with refuse: an outage).
    void dropCarried();
    // While set, nothing is carried either way on any connection, and every
    // socket stays open: a desk whose network went silent without a word (a
    // cable pulled, a machine frozen), as its server sees it.
    void freeze(bool on) { m_frozen = on; }

    // The loopback of this network goes down, as a link does when its cable
    // is pulled, or comes up again (for a process in a network of its own).
    static bool dropAll(bool drop);

private:
    void accepting();
    void carry(int client, int server);
    // Closes a carried socket with a reset, as the side that reset its own.
    void reset(int fd);
    int connectServer() const;

    QByteArray m_unixPath;
    QByteArray m_host;
    int m_serverPort = 0;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false}, m_armed{false}, m_cutCommit{false}, m_dropCommit{false}, m_refuse{false},
        m_silent{false}, m_frozen{false}, m_refuseAfterCut{false};
    std::mutex m_lock;
    QByteArray m_muteText;  // under m_lock
    std::vector<int> m_fds;
    std::thread m_acceptor;
    std::vector<std::thread> m_threads;  // the carriers, added by the acceptor under m_lock
};

// Runs act (a Save, a store) while the next COMMIT reaches the server and its
// answer is lost, and the server cannot be reached again until act ends:
// what act writes is stored, and the program cannot tell yet.
void answerLost(Relay& relay, const std::function<void()>& act);

// Runs act (a statement on a relayed session), bounded: past ceilingMs every
// connection relay carries is dropped, so that act, waiting on one, ends;
// false then. A test that would wait for good fails by its ceiling instead.
bool endsWithin(Relay& relay, int ceilingMs, const std::function<void()>& act);

// Opens the program's main connection again through relay, whose target is
// the test server; false when it does not open.
bool connectThrough(const Relay& relay);

// The main connection of a test on the server, carried through a relay of
// its own from now on; null when it does not open.
std::unique_ptr<Relay> relayMain();
// Skips a test of a commit's lost answer on SQLite, where a commit is never
// left unanswered.
#define QUILLET_SERVER_ONLY()                                  \
    if (GetParam() != TestSupport::Engine::PostgreSQL)        \
    GTEST_SKIP() << "a commit's answer is lost only on the way from a server"

}  // namespace TestSupport
