#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>

class QTcpServer;

// A small HTTP server for tests, on 127.0.0.1 at a port the system picks, running on a thread
// of its own (so a test may block while a program talks to it). It answers each path with a
// scripted answer and records every request with its body. One request per connection.
//
//     TestHttpServer server;
//     server.answer("/feed.json", {.body = R"({"version": "2.0", "url": "/Quorvant.zip"})"});
//     server.url("/feed.json");  // http://127.0.0.1:<port>/feed.json
//
// A path without an answer gets 404.
class TestHttpServer {
public:
    struct Answer {
        int status = 200;
        QByteArray body{};
        QString bodyFile{};                                 // the body read from this file as it is sent
        qint64 generatedBytes = -1;                         // the body: that many bytes generated as they are sent
        bool contentLength = true;                          // false: no Content-Length; the end of the body closes the connection
        qint64 declaredLength = -1;                         // a Content-Length to send instead of the true one
        qint64 stopAfter = -1;                              // closes the connection after that many body bytes
        qint64 stallAfter = -1;                             // sends that many body bytes, then nothing more
        bool stall = false;                                 // reads the request and never answers
        int delayMs = 0;                                    // answers that long after the request
        int trickleMs = 0;                                  // sends one body byte every that many milliseconds
        QList<std::pair<QByteArray, QByteArray>> headers{}; // more header lines (Location, …)
    };
    struct Request {
        QByteArray method;
        QByteArray path;                      // with the query
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;                      // as long as its Content-Length says
    };

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    quint16 port() const { return m_port; }
    // http://127.0.0.1:<port><path>
    QUrl url(const QString& path) const;

    void answer(const QString& path, const Answer& answer);
    QList<Request> requests() const;
    // The recorded requests for `path`.
    QList<Request> requestsFor(const QString& path) const;

    // What the server thread reads; public for the connection objects.
    std::optional<Answer> answerFor(const QByteArray& path) const;
    void record(const Request& request);

private:
    QThread m_thread;
    QObject* m_context = nullptr;   // on m_thread
    QTcpServer* m_server = nullptr; // on m_thread
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QMap<QByteArray, Answer> m_answers;
    QList<Request> m_requests;
};
