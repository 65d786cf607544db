/*
 * Sits between the program and its database server and passes bytes both ways, so a test can drop,
 * freeze, mute or reset the connections it carries. The constructor listens on a free loopback
 * port and starts the acceptor thread; each accepted connection gets a carry thread that copies
 * the two directions. Flags set from the test thread (silent, refuse, frozen, armed, the commit
 * cuts, the mute text) are read by those threads as data passes. m_fds lists every socket under
 * m_lock, so dropCarried and the destructor can shut them all.
 */
#include "Relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>

#include "data/Db.h"
#include "data/Globals.h"
#include "data/MainMod.h"

namespace TestSupport {

namespace {
// Whether the bytes hold a simple query ('Q', its length, the text) that
// commits.
bool commits(const char* data, ssize_t n)
{
    // A simple query is 'Q', a four-byte length, then the text, so "COMMIT" at offset 5 after a
    // 'Q' counts: for "Q\0\0\0\x0bCOMMIT\0", 'Q' is at 0 and "COMMIT" at 5. Only one recv's bytes
    // are searched.
    const QByteArray bytes = QByteArray::fromRawData(data, int(n));
    for (qsizetype at = bytes.indexOf("COMMIT"); at >= 0; at = bytes.indexOf("COMMIT", at + 1))
        if (at >= 5 && bytes.at(at - 5) == 'Q')
            return true;
    return false;
}
}  // namespace

Relay::Relay(const QString& server)
{
    // A leading '/' names a Unix socket path; anything else is split as host:port at the first
    // colon.
    if (server.startsWith(QLatin1Char('/'))) {
        m_unixPath = server.toLocal8Bit();
    } else {
        m_host = server.section(QLatin1Char(':'), 0, 0).toLatin1();
        m_serverPort = server.section(QLatin1Char(':'), 1).toInt();
    }
    // Binding port 0 on loopback lets the system pick a free port, which getsockname then reports.
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // On failure the constructor returns before m_port is set and before any thread starts, so
    // only the listening socket exists.
    if (bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(m_listen, 8) != 0 ||
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return;
    m_port = ntohs(a.sin_port);
    m_acceptor = std::thread([this] { accepting(); });
}

Relay::~Relay()
{
    // Setting m_stop first, then shutting every socket, wakes carriers blocked on those sockets so
    // the joins below end.
    m_stop = true;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (int fd : m_fds)
            shutdown(fd, SHUT_RDWR);
    }
    // Once the acceptor has ended no connection adds a thread.
    if (m_acceptor.joinable())
        m_acceptor.join();
    for (std::thread& t : m_threads)
        t.join();
    close(m_listen);
    for (int fd : m_fds)
        close(fd);
}

void Relay::dropCarried()
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (int fd : m_fds)
        shutdown(fd, SHUT_RDWR);
}

QString Relay::host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

// True only when the command exits with 0.
bool Relay::dropAll(bool drop) { return std::system(drop ? "ip link set lo down" : "ip link set lo up") == 0; }

int Relay::connectServer() const
{
    if (!m_unixPath.isEmpty()) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un u{};
        u.sun_family = AF_UNIX;
        qstrncpy(u.sun_path, m_unixPath.constData(), sizeof u.sun_path);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&u), sizeof u) == 0)
            return fd;
        close(fd);
        return -1;
    }
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(m_serverPort));
    inet_pton(AF_INET, m_host.constData(), &a.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
        return fd;
    close(fd);
    return -1;
}

void Relay::accepting()
{
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        // The 100 ms timeout lets the loop see m_stop without a connection arriving.
        if (poll(&p, 1, 100) <= 0)
            continue;
        const int client = accept(m_listen, nullptr, nullptr);
        if (client < 0)
            continue;
        // A silent relay accepts and keeps the client but never reaches the server, so the
        // program's connection hangs; the socket stays in m_fds for the destructor to close.
        if (m_silent) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_fds.push_back(client);
            ++held;
            continue;
        }
        // A refused or unreachable server closes the client at once, which the program sees as a
        // dropped connection.
        const int server = m_refuse ? -1 : connectServer();
        if (server < 0) {
            close(client);
            continue;
        }
        std::lock_guard<std::mutex> lock(m_lock);
        m_fds.push_back(client);
        m_fds.push_back(server);
        m_threads.emplace_back([this, client, server] { carry(client, server); });
    }
}

void Relay::muteAfter(const QByteArray& text)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_muteText = text;
}

void Relay::reset(int fd)
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (int& kept : m_fds)
        if (kept == fd) {
            // A close with no lingering sends a reset, not an end.
            const linger now{1, 0};
            // A zero linger time makes close send a reset instead of an orderly end.
            setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
            close(fd);
            // Marking the slot -1 keeps the destructor from closing a number the system may have
            // reused.
            kept = -1;
            return;
        }
}

void Relay::carry(int client, int server)
{
    char buf[8192];
    bool mute = false;
    const int fds[2] = {client, server};
    // Each way is carried until its sender closes it; that close is passed
    // on to the other side, and a reset is passed on as a reset.
    bool open[2] = {true, true};
    // open[0] is client-to-server, open[1] server-to-client; the loop ends when both have closed
    // or the relay stops.
    while (!m_stop && (open[0] || open[1])) {
        // Frozen: what either side sends waits, unread, in its socket.
        if (m_frozen) {
            // Sleeps 100 ms without reading, so nothing is passed and senders' data queues in
            // their sockets.
            poll(nullptr, 0, 100);
            continue;
        }
        pollfd p[2] = {{open[0] ? client : -1, POLLIN, 0}, {open[1] ? server : -1, POLLIN, 0}};
        if (poll(p, 2, 100) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (!p[i].revents)
                continue;
            const ssize_t n = recv(fds[i], buf, sizeof buf, 0);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n <= 0 && mute && i == 1) {
                // A muted server says nothing, its close included.
                open[1] = false;
                continue;
            }
            if (n < 0) {
                reset(fds[1 - i]);
                shutdown(fds[i], SHUT_RDWR);
                return;
            }
            if (n == 0) {
                open[i] = false;
                if (mute) {
                    shutdown(server, SHUT_RDWR);
                    return;
                }
                // A closed direction becomes a half-close on the other socket, which can still
                // send back.
                shutdown(fds[1 - i], SHUT_WR);
                continue;
            }
            if (mute && i == 1)
                continue;
            const bool commit = i == 0 && commits(buf, n);
            // The commit is dropped before it is sent, so the server never commits and the program
            // loses its connection.
            if (commit && m_dropCommit.exchange(false)) {
                ++cuts;
                shutdown(client, SHUT_RDWR);
                shutdown(server, SHUT_RDWR);
                return;
            }
            if (send(fds[1 - i], buf, size_t(n), MSG_NOSIGNAL) != n) {
                // The other side is gone: so is this one.
                reset(fds[i]);
                shutdown(fds[1 - i], SHUT_RDWR);
                return;
            }
            if (commit && m_cutCommit.exchange(false)) {
                // The server answers once the commit is made: that answer
                // never reaches the program.
                pollfd answer{server, POLLIN, 0};
                // Waits up to 30 s for the server's reply, so the commit is done before both sides
                // are cut.
                poll(&answer, 1, 30000);
                if (m_refuseAfterCut.exchange(false))
                    m_refuse = true;
                ++cuts;
                shutdown(client, SHUT_RDWR);
                shutdown(server, SHUT_RDWR);
                return;
            }
            // After the first client bytes go out, the loopback interface is taken down.
            if (i == 0 && m_armed.exchange(false))
                silenced = dropAll(true);
            if (i == 0 && !mute) {
                std::lock_guard<std::mutex> lock(m_lock);
                // The bytes holding the mute text are still passed; from then on the server's
                // replies and its close are swallowed.
                if (!m_muteText.isEmpty() && QByteArray::fromRawData(buf, int(n)).contains(m_muteText)) {
                    m_muteText.clear();
                    mute = true;
                    ++muted;
                }
            }
        }
    }
}

bool connectThrough(const Relay& relay)
{
    Db::close(Db::kMain);
    gSqlHost = relay.host();
    return MainMod::connectDb(true);
}

bool endsWithin(Relay& relay, int ceilingMs, const std::function<void()>& act)
{
    std::mutex lock;
    std::condition_variable ended;
    bool done = false, late = false;
    std::thread guard([&] {
        std::unique_lock<std::mutex> held(lock);
        // If act has not ended within ceilingMs, carried connections are shut so act's blocked
        // calls return and the thread can be joined.
        if (!ended.wait_for(held, std::chrono::milliseconds(ceilingMs), [&] { return done; })) {
            late = true;
            relay.dropCarried();
        }
    });
    act();
    {
        std::lock_guard<std::mutex> held(lock);
        done = true;
    }
    ended.notify_one();
    guard.join();
    return !late;
}

void answerLost(Relay& relay, const std::function<void()>& act)
{
    // The next commit reaches the server but its reply is lost, and the reconnect act makes
    // meanwhile is refused.
    relay.cutAfterNextCommit();
    relay.refuse(true);
    act();
    relay.refuse(false);
}

std::unique_ptr<Relay> relayMain()
{
    auto relay = std::make_unique<Relay>(pgHost());
    // Null when the relay got no port or the main database would not connect through it.
    if (relay->port() <= 0 || !connectThrough(*relay))
        return nullptr;
    return relay;
}

}  // namespace TestSupport
