// A transfer's outcome whatever the order in which the event loop hands over its reply's
// signals. A real reply takes its headers before it says so: on a loaded machine its data, its
// end or the deadline can be handled before metaDataChanged. These replies are scripted, so
// each order is met every time.

#include "services/HttpFetch.h"
#include "support/TestApplication.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

using namespace std::chrono_literals;
using Outcome = HttpFetch::Result::Outcome;

// A reply whose headers, body and end the test sets and whose signals it emits itself.
class ScriptedReply : public QNetworkReply {
public:
    ScriptedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request)
    {
        setOperation(operation);
        setRequest(request);
        setUrl(request.url());
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    // What the reply holds once it has its headers (status 200), `body` and, unless it is still
    // running, its end: whole, or broken off by the peer.
    enum class End {
        running,
        whole,
        brokenOff
    };
    void receive(qint64 announced, const QByteArray& body, End end)
    {
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
        setHeader(QNetworkRequest::ContentLengthHeader, announced);
        m_body = body;
        if (end == End::brokenOff)
            setError(RemoteHostClosedError, QStringLiteral("Connection closed"));
        if (end != End::running)
            setFinished(true);
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_body.size() - m_read + QNetworkReply::bytesAvailable(); }

    // As a real reply does: the error and the end at once.
    void abort() override
    {
        if (isFinished())
            return;
        setError(OperationCanceledError, QStringLiteral("Operation canceled"));
        setFinished(true);
        Q_EMIT errorOccurred(OperationCanceledError);
        Q_EMIT finished();
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 size = std::min(maxSize, m_body.size() - m_read);
        if (size == 0)
            return isFinished() ? -1 : 0;
        std::memcpy(data, m_body.constData() + m_read, size_t(size));
        m_read += size;
        return size;
    }

private:
    QByteArray m_body;
    qint64 m_read = 0;
};

// Answers every request with a ScriptedReply.
class ScriptedNetwork : public QNetworkAccessManager {
public:
    QPointer<ScriptedReply> reply;

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice*) override
    {
        auto* created = new ScriptedReply(operation, request);
        reply = created;
        return created;
    }
};

// How the event loop hands the reply over: one of its signals, or the deadline's time passing
// before anything else is handled.
enum class Step {
    metaDataChanged,
    readyRead,
    finished,
    deadlinePassed
};

TEST(HttpFetchTest, TheOutcomeDoesNotDependOnTheOrderOfTheReplysSignals)
{
    ensureApplication();
    using End = ScriptedReply::End;
    constexpr qint64 maxBytes = 1000;
    const QByteArray shortBody(18, 'q');
    const struct {
        const char* what;
        qint64 announced;
        QByteArray body;
        End end;
        QList<Step> steps;
        std::chrono::milliseconds deadline = 0ms;
        qint64 floorBytesPerSecond = 0;
        Outcome outcome = Outcome::tooLarge;
        QString detail = QStringLiteral("announced 2000000 bytes");
    } cases[] = {
        {"too large, in the usual order", 2'000'000, shortBody, End::brokenOff, {Step::metaDataChanged, Step::readyRead, Step::finished}},
        {"too large, broken off before the headers are handled", 2'000'000, shortBody, End::brokenOff, {Step::finished, Step::metaDataChanged}},
        {"too large, whole before the headers are handled", 2'000'000, shortBody, End::whole, {Step::finished, Step::metaDataChanged}},
        {"too large, read past the limit before the headers are handled", 2'000'000, QByteArray(maxBytes + 1, 'q'), End::running, {Step::readyRead, Step::metaDataChanged}},
        {"too large, the deadline passed before the headers are handled", 2'000'000, {}, End::running, {Step::deadlinePassed, Step::metaDataChanged}, 1ms},
        {"a deadline the announced size extends, passed before the headers are handled", 10, QByteArray(10, 'q'), End::whole, {Step::deadlinePassed, Step::metaDataChanged, Step::readyRead, Step::finished}, 20ms, 1, Outcome::complete, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedNetwork network;
        QObject context;
        HttpFetch::Request request;
        request.url = QUrl(QStringLiteral("http://127.0.0.1:9/feed.json"));
        request.maxBytes = maxBytes;
        request.deadline = c.deadline;
        request.floorBytesPerSecond = c.floorBytesPerSecond;
        std::optional<HttpFetch::Result> result;
        HttpFetch::start(network, request, &context, [&result](const HttpFetch::Result& done) { result = done; });
        ASSERT_TRUE(network.reply);
        network.reply->receive(c.announced, c.body, c.end);

        for (const Step step : c.steps) {
            // A transfer that has reported is gone, and its reply with it.
            if (!network.reply)
                break;
            switch (step) {
            case Step::metaDataChanged:
                Q_EMIT network.reply->metaDataChanged();
                break;
            case Step::readyRead:
                Q_EMIT network.reply->readyRead();
                break;
            case Step::finished:
                Q_EMIT network.reply->finished();
                break;
            case Step::deadlinePassed: {
                // Timers fire in the order they fall due: this one after the transfer's deadline.
                bool passed = false;
                QTimer::singleShot(2 * c.deadline + 5ms, Qt::PreciseTimer, [&passed] { passed = true; });
                ASSERT_TRUE(processEventsUntil([&passed] { return passed; }));
                break;
            }
            }
        }
        ASSERT_TRUE(processEventsUntil([&result] { return result.has_value(); }));
        EXPECT_EQ(int(result->outcome), int(c.outcome));
        EXPECT_EQ(result->detail.toStdString(), c.detail.toStdString());
        if (c.outcome == Outcome::complete) {
            EXPECT_EQ(result->status, 200);
            EXPECT_EQ(result->body, c.body);
        }
    }
}

} // namespace
