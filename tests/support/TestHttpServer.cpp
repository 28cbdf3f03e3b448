/*
 * Serves scripted HTTP answers from a thread of its own, where the listening socket and its
 * connections are created and run. A Connection collects one request, records it, looks up the
 * answer for its path, then sends the head and the body, with bytesWritten calling for further
 * pieces. Answers and recorded requests are shared with the test's thread under one mutex. A test
 * sets the answer for a path before the request for it arrives.
 */
#include "support/TestHttpServer.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {

constexpr qint64 pieceSize = 64 * 1024;
// Pieces are queued only while less than this waits in the socket, so a large file or generated
// body is not held in memory whole. With one more piece on top, the queue stays below 320 KiB.
constexpr qint64 bufferedLimit = 256 * 1024;

// One connection: reads one request, then sends the scripted answer in pieces as the socket
// takes them.
class Connection : public QObject {
public:
    // The connection is the socket's child, so deleting the socket after a disconnect frees both,
    // and timers that have the connection as context no longer fire.
    Connection(QTcpSocket* socket, TestHttpServer& server)
        : QObject(socket)
        , m_socket(socket)
        , m_server(server)
    {
        connect(socket, &QTcpSocket::readyRead, this, &Connection::read);
        connect(socket, &QTcpSocket::bytesWritten, this, &Connection::pump);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void read()
    {
        if (m_answered)
            return;
        m_request += m_socket->readAll();
        const qsizetype end = m_request.indexOf("\r\n\r\n");
        // A request may arrive in parts; m_request gathers them until the blank line is there, and
        // parsing starts afresh each time.
        if (end < 0)
            return;
        const QList<QByteArray> lines = m_request.left(end).split('\n');
        TestHttpServer::Request request;
        // "GET /feed.json HTTP/1.1" gives the method GET and the path /feed.json; value() gives
        // empty text where a word is missing.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            // Only the first colon splits, so "Host: localhost:8080" keeps its port in the value.
            // A repeated name keeps the last value.
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // The body, when one is announced, in full before the request counts.
        const qsizetype length = request.headers.value("content-length").toLongLong();
        request.body = m_request.mid(end + 4);
        if (request.body.size() < length)
            return;
        request.body.truncate(length);
        m_answered = true;
        // Recorded before anything is sent, so a client that has its answer finds its request in
        // requests(). Stalled requests are recorded as well.
        m_server.record(request);
        const std::optional<TestHttpServer::Answer> answer = m_server.answerFor(request.path);
        m_answer = answer.value_or(TestHttpServer::Answer{.status = 404, .body = "not here"});
        if (m_answer.stall)
            return;
        if (m_answer.delayMs > 0)
            QTimer::singleShot(m_answer.delayMs, this, [this] { start(); });
        else
            start();
    }

    void start()
    {
        if (!m_answer.bodyFile.isEmpty()) {
            m_file = std::make_unique<QFile>(m_answer.bodyFile);
            if (!m_file->open(QIODevice::ReadOnly))
                qFatal("test server: cannot read %s", qPrintable(m_answer.bodyFile));
            m_size = m_file->size();
        } else if (m_answer.generatedBytes >= 0) {
            m_size = m_answer.generatedBytes;
        } else {
            m_size = m_answer.body.size();
        }
        const qint64 fullSize = m_size;
        // m_size is what gets sent, fullSize what Content-Length announces: a body of 1000 bytes
        // with stopAfter 100 announces 1000, sends 100 and closes.
        if (m_answer.stopAfter >= 0)
            m_size = std::min(m_size, m_answer.stopAfter);
        if (m_answer.stallAfter >= 0)
            m_size = std::min(m_size, m_answer.stallAfter);

        QByteArray head = "HTTP/1.1 " + QByteArray::number(m_answer.status) + " Answer\r\nConnection: close\r\n";
        if (m_answer.contentLength) {
            const qint64 declared = m_answer.declaredLength >= 0 ? m_answer.declaredLength : fullSize;
            head += "Content-Length: " + QByteArray::number(declared) + "\r\n";
        }
        for (const auto& [name, value] : m_answer.headers)
            head += name + ": " + value + "\r\n";
        head += "\r\n";
        m_socket->write(head);
        pump();
    }

    void pump()
    {
        // bytesWritten also fires between two trickled bytes; without m_trickling each such signal
        // would send another byte ahead of its time.
        if (!m_answered || m_answer.stall || m_done || m_trickling)
            return;
        if (m_answer.trickleMs > 0 && m_sent < m_size) {
            m_socket->write(piece(1));
            ++m_sent;
            m_trickling = true;
            QTimer::singleShot(m_answer.trickleMs, this, [this] {
                m_trickling = false;
                pump();
            });
            return;
        }
        while (m_sent < m_size && m_socket->bytesToWrite() < bufferedLimit) {
            const QByteArray next = piece(std::min(pieceSize, m_size - m_sent));
            // An empty piece, as from a file that has become shorter, would keep this loop going
            // for ever.
            if (next.isEmpty())
                break;
            m_socket->write(next);
            m_sent += next.size();
        }
        if (m_sent >= m_size) {
            m_done = true;
            // disconnectFromHost still sends what is queued before it closes. With stallAfter set,
            // the connection stays open and silent.
            if (m_answer.stallAfter < 0)
                m_socket->disconnectFromHost();
        }
    }

    // The next `size` bytes of the body, from where it has got to.
    QByteArray piece(qint64 size)
    {
        if (m_file)
            return m_file->read(size);
        if (m_answer.generatedBytes >= 0)
            return QByteArray(size, 'q');
        return m_answer.body.mid(m_sent, size);
    }

    QTcpSocket* m_socket;
    TestHttpServer& m_server;
    QByteArray m_request;
    bool m_answered = false;
    bool m_done = false;
    bool m_trickling = false;
    TestHttpServer::Answer m_answer;
    std::unique_ptr<QFile> m_file;
    qint64 m_size = 0;
    qint64 m_sent = 0;
};

} // namespace

TestHttpServer::TestHttpServer()
{
    m_thread.setObjectName(QStringLiteral("test http server"));
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    m_thread.start();
    // The server must be created on the thread that runs it. The blocking call makes sure that
    // m_port is set when the constructor returns.
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            m_server = new QTcpServer;
            if (!m_server->listen(QHostAddress::LocalHost, 0))
                qFatal("test server: cannot listen");
            m_port = m_server->serverPort();
            QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
                while (QTcpSocket* socket = m_server->nextPendingConnection())
                    new Connection(socket, *this);
            });
        },
        Qt::BlockingQueuedConnection);
}

TestHttpServer::~TestHttpServer()
{
    // Sockets are children of the server and connections children of their sockets, so all of them
    // go here, on their own thread, before the members they refer to.
    QMetaObject::invokeMethod(
        m_context, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_context->deleteLater(); // when the thread finishes
    m_thread.quit();
    m_thread.wait();
}

QUrl TestHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

void TestHttpServer::answer(const QString& path, const Answer& answer)
{
    QMutexLocker lock(&m_mutex);
    // The key is the path as requested, query included: an answer for "/a" does not serve
    // "/a?b=1". A second answer for a path replaces the first.
    m_answers.insert(path.toUtf8(), answer);
}

std::optional<TestHttpServer::Answer> TestHttpServer::answerFor(const QByteArray& path) const
{
    QMutexLocker lock(&m_mutex);
    const auto found = m_answers.constFind(path);
    if (found == m_answers.constEnd())
        return std::nullopt;
    return *found;
}

void TestHttpServer::record(const Request& request)
{
    QMutexLocker lock(&m_mutex);
    m_requests.append(request);
}

QList<TestHttpServer::Request> TestHttpServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

QList<TestHttpServer::Request> TestHttpServer::requestsFor(const QString& path) const
{
    QList<Request> found;
    // requests() takes the mutex itself and returns a copy; holding the lock here as well would
    // deadlock, as QMutex is not recursive.
    for (const Request& request : requests()) {
        if (request.path == path.toUtf8())
            found.append(request);
    }
    return found;
}
