/*
 * Relays a single X client connection over abstract Unix sockets: the constructor claims a display
 * number and starts the thread, which waits for one client, connects to the target and then copies
 * bytes both ways. Client bytes are forwarded as they come, while the display's bytes gather in
 * m_fromServer until passToClient() can cut off a whole message. The thread ends when either side
 * closes, a call fails for good or the stop pipe becomes readable. m_mutex guards m_whileHeld,
 * which the test may replace while the thread reads it.
 */
#include "support/ReplyHoldingRelay.h"

#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The display's messages are 32 bytes, errors and events alike, but for a reply (1) and a
// generic event (35), which carry the number of 4-byte units that follow.
constexpr unsigned char replyCode = 1;
constexpr unsigned char genericEventCode = 35;

// The cast to unsigned char keeps bytes from 0x80 up from being sign-extended into the other bits.
// The bytes 01 00 00 00 give 1 in little-endian order and 16777216 in big-endian order. The caller
// makes sure that at + 3 lies within `bytes`.
quint32 read32(const QByteArray& bytes, int at, bool bigEndian)
{
    const auto byte = [&](int i) { return quint32(static_cast<unsigned char>(bytes[at + i])); };
    return bigEndian ? byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3)
                     : byte(3) << 24 | byte(2) << 16 | byte(1) << 8 | byte(0);
}

quint32 read16(const QByteArray& bytes, int at, bool bigEndian)
{
    const auto byte = [&](int i) { return quint32(static_cast<unsigned char>(bytes[at + i])); };
    return bigEndian ? byte(0) << 8 | byte(1) : byte(1) << 8 | byte(0);
}

// The abstract socket address of display `number`, where xcb looks first on Linux.
sockaddr_un abstractAddress(const QByteArray& number, socklen_t& length)
{
    // The zeroed first byte of sun_path marks the name as abstract. Such a name has no terminator,
    // so the length must end exactly at its last byte: display 7 has a 17-character path, making
    // the length offsetof(sun_path) + 1 + 17.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = "/tmp/.X11-unix/X" + number;
    std::memcpy(address.sun_path + 1, path.constData(), size_t(path.size()));
    length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(path.size()));
    return address;
}

// Repeats until all of it is out, as a stream socket may take only part. MSG_NOSIGNAL turns a
// closed peer into a false return where SIGPIPE would end the test process.
bool sendAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

} // namespace

ReplyHoldingRelay::ReplyHoldingRelay(const QByteArray& target)
    : m_target(target)
{
    if (::pipe(m_stop) != 0) {
        m_problem = QStringLiteral("no pipe");
        return;
    }
    if (listen())
        m_thread = std::thread([this] { run(); });
}

ReplyHoldingRelay::~ReplyHoldingRelay()
{
    // The thread uses these descriptors, so it is woken and joined before they are closed. A
    // whileHeld function still running delays this until it returns.
    if (m_thread.joinable()) {
        [[maybe_unused]] const ssize_t written = ::write(m_stop[1], "x", 1);
        m_thread.join();
    }
    for (const int fd : {m_listener, m_client, m_server, m_stop[0], m_stop[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
    if (!m_lockFile.isEmpty())
        QFile::remove(m_lockFile);
}

void ReplyHoldingRelay::holdEachReply(std::function<void()> whileHeld)
{
    std::lock_guard lock(m_mutex);
    m_whileHeld = std::move(whileHeld);
}

bool ReplyHoldingRelay::listen()
{
    // A number X servers are unlikely to pick, taken as they take theirs: the lock file first.
    for (int number = 600 + int(::getpid() % 300); number < 1000; ++number) {
        const QByteArray name = QByteArray::number(number);
        const QString lock = QStringLiteral("/tmp/.X%1-lock").arg(number);
        // O_EXCL makes the claim atomic: a number whose lock file exists is passed over.
        const int lockFd = ::open(QFile::encodeName(lock).constData(), O_WRONLY | O_CREAT | O_EXCL, 0444);
        if (lockFd < 0)
            continue;
        const QByteArray pid = QByteArray::number(::getpid()).rightJustified(10, ' ') + '\n';
        [[maybe_unused]] const ssize_t written = ::write(lockFd, pid.constData(), size_t(pid.size()));
        ::close(lockFd);

        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        socklen_t length = 0;
        const sockaddr_un address = abstractAddress(name, length);
        if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 && ::listen(fd, 1) == 0) {
            m_listener = fd;
            m_lockFile = lock;
            m_displayName = ':' + name;
            return true;
        }
        if (fd >= 0)
            ::close(fd);
        QFile::remove(lock);
    }
    m_problem = QStringLiteral("no free display number for the relay");
    return false;
}

bool ReplyHoldingRelay::connectTarget()
{
    // ":5.0" becomes "5": the colon and the screen number are not part of the socket name.
    const QByteArray number = m_target.mid(1).split('.').first();
    m_server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    socklen_t length = 0;
    const sockaddr_un address = abstractAddress(number, length);
    return m_server >= 0 && ::connect(m_server, reinterpret_cast<const sockaddr*>(&address), length) == 0;
}

void ReplyHoldingRelay::run()
{
    pollfd waiting[2] = {{m_listener, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
    while (::poll(waiting, 2, -1) < 0 && errno == EINTR) {
    }
    if (waiting[1].revents)
        return;
    m_client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (m_client < 0 || !connectTarget())
        return;

    bool firstBytes = true;
    char buffer[65536];
    while (true) {
        pollfd ends[3] = {{m_client, POLLIN, 0}, {m_server, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        if (::poll(ends, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (ends[2].revents)
            return;
        if (ends[0].revents) {
            const ssize_t count = ::recv(m_client, buffer, sizeof buffer, 0);
            if (count <= 0)
                return;
            // The client's first byte states its byte order, 'B' for big-endian; the lengths in
            // the display's answers follow it too.
            if (firstBytes)
                m_bigEndian = buffer[0] == 'B';
            firstBytes = false;
            if (!sendAll(m_server, buffer, count))
                return;
        }
        if (ends[1].revents) {
            const ssize_t count = ::recv(m_server, buffer, sizeof buffer, 0);
            if (count <= 0)
                return;
            m_fromServer.append(buffer, count);
            if (!passToClient())
                return;
        }
    }
}

bool ReplyHoldingRelay::passToClient()
{
    while (true) {
        qsizetype size = 0;
        bool reply = false;
        if (!m_setupDone) {
            // The answer to the connection setup: 8 bytes, then as many 4-byte units as it says.
            if (m_fromServer.size() < 8)
                return true;
            size = 8 + 4 * qsizetype(read16(m_fromServer, 6, m_bigEndian));
        } else {
            if (m_fromServer.size() < 32)
                return true;
            // The top bit marks an event sent through SendEvent and is masked off to leave the
            // plain code.
            const unsigned char code = static_cast<unsigned char>(m_fromServer[0]) & 0x7f;
            reply = code == replyCode;
            size = 32;
            // A reply with length 3 takes 32 + 4 * 3 = 44 bytes.
            if (reply || code == genericEventCode)
                size += 4 * qsizetype(read32(m_fromServer, 4, m_bigEndian));
        }
        if (m_fromServer.size() < size)
            return true;

        // The function is copied under the lock but runs outside it, so it may itself call
        // holdEachReply() without deadlock. This thread forwards nothing in either direction
        // meanwhile.
        if (reply) {
            std::function<void()> whileHeld;
            {
                std::lock_guard lock(m_mutex);
                whileHeld = m_whileHeld;
            }
            if (whileHeld)
                whileHeld();
        }
        if (!sendAll(m_client, m_fromServer.constData(), size))
            return false;
        m_fromServer.remove(0, size);
        m_setupDone = true;
    }
}
