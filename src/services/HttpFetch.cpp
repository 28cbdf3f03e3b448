#include "services/HttpFetch.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace {

using Result = HttpFetch::Result;

// One transfer in flight; it deletes itself when it has reported.
class Transfer : public QObject {
public:
    Transfer(QNetworkReply* reply, const HttpFetch::Request& request, QObject* context, HttpFetch::Done done)
        : QObject(context)
        , m_reply(reply)
        , m_maxBytes(request.maxBytes)
        , m_floorBytesPerSecond(request.floorBytesPerSecond)
        , m_done(std::move(done))
    {
        m_reply->setParent(this);
        if (!request.file.isEmpty()) {
            m_file.setFileName(request.file);
            if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
                finish(Result::Outcome::fileFailed, QStringLiteral("%1: %2").arg(m_file.fileName(), m_file.errorString()));
                return;
            }
        }
        if (request.deadline.count() > 0) {
            m_ends = QDeadlineTimer(request.deadline);
            m_deadline.setSingleShot(true);
            m_deadline.setTimerType(Qt::CoarseTimer);
            connect(&m_deadline, &QTimer::timeout, this, &Transfer::tooSlow);
            m_deadline.start(std::chrono::milliseconds(request.deadline));
        }
        connect(m_reply, &QNetworkReply::metaDataChanged, this, &Transfer::readHeaders);
        connect(m_reply, &QNetworkReply::readyRead, this, &Transfer::take);
        connect(m_reply, &QNetworkReply::finished, this, &Transfer::end);
    }

    // Ended before its end (its context went): a file begun is no answer.
    ~Transfer() override
    {
        if (m_file.isOpen() && !m_result.ok()) {
            m_file.close();
            m_file.remove();
        }
    }

private:
    bool toFile() const { return !m_file.fileName().isEmpty(); }

    // What the answer's headers announce, as soon as they are in: a size over the limit ends
    // the transfer, and the deadline grows by the time that size takes at the floor rate. The
    // reply's data, its end and the deadline look here first: the reply holds its headers
    // before its metaDataChanged is handled, and on a busy machine they may come before it.
    void readHeaders()
    {
        if (m_finished || !m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            return;
        bool known = false;
        const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && announced > m_maxBytes) {
            finish(Result::Outcome::tooLarge, QStringLiteral("announced %1 bytes").arg(announced));
            return;
        }
        if (!m_ends.isForever() && m_floorBytesPerSecond > 0 && !m_extended) {
            m_extended = true;
            const qint64 size = known ? std::max<qint64>(announced, 0) : m_maxBytes;
            m_ends += size / m_floorBytesPerSecond * 1000 + size % m_floorBytesPerSecond * 1000 / m_floorBytesPerSecond;
            m_deadline.start(int(std::min<qint64>(m_ends.remainingTime(), INT_MAX)));
        }
    }

    void tooSlow()
    {
        readHeaders();
        if (m_finished)
            return;
        // A timer's wait is capped (at about 24 days): a later deadline takes more than one.
        if (!m_ends.hasExpired()) {
            m_deadline.start(int(std::min<qint64>(m_ends.remainingTime(), INT_MAX)));
            return;
        }
        m_result.refused = true;
        finish(Result::Outcome::transportFailed,
               QStringLiteral("not done in time, after %1 bytes").arg(m_received));
    }

    void take()
    {
        readHeaders();
        if (m_finished || !m_reply->isOpen())
            return;
        const QByteArray chunk = m_reply->readAll();
        m_received += chunk.size();
        if (m_received > m_maxBytes) {
            finish(Result::Outcome::tooLarge, QStringLiteral("more than %1 bytes").arg(m_maxBytes));
            return;
        }
        if (!toFile()) {
            m_result.body.append(chunk);
            return;
        }
        if (m_file.write(chunk) != chunk.size())
            finish(Result::Outcome::fileFailed, QStringLiteral("%1: %2").arg(m_file.fileName(), m_file.errorString()));
    }

    void end()
    {
        if (m_finished)
            return;
        take();
        if (m_finished)
            return;
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        m_result.status = status.isValid() ? status.toInt() : 0;
        if (m_reply->error() == QNetworkReply::NoError && m_result.status != 0) {
            if (toFile() && !m_file.flush()) {
                finish(Result::Outcome::fileFailed, QStringLiteral("%1: %2").arg(m_file.fileName(), m_file.errorString()));
                return;
            }
            finish(Result::Outcome::complete, {});
            return;
        }
        // A redirect that is not followed ends the transfer with the redirect's status: no
        // answer came.
        if (m_reply->error() == QNetworkReply::InsecureRedirectError
            || m_reply->error() == QNetworkReply::TooManyRedirectsError) {
            m_result.refused = true;
            finish(Result::Outcome::transportFailed,
                   m_reply->error() == QNetworkReply::InsecureRedirectError
                       ? QStringLiteral("a redirect to another scheme, host or port (status %1)").arg(m_result.status)
                       : QStringLiteral("more redirects than allowed"));
            return;
        }
        // An error status is a complete answer; an error after a good status (a connection
        // that broke off) is not.
        if (m_result.status != 0 && (m_result.status < 200 || m_result.status >= 300))
            finish(Result::Outcome::complete, m_reply->errorString());
        else
            finish(Result::Outcome::transportFailed, m_reply->errorString());
    }

    void finish(Result::Outcome outcome, const QString& detail)
    {
        if (m_finished)
            return;
        m_finished = true;
        m_result.outcome = outcome;
        m_result.detail = detail;
        m_deadline.stop();
        if (m_reply->isRunning())
            m_reply->abort();
        if (m_file.isOpen()) {
            m_file.close();
            if (!m_result.ok())
                m_file.remove();
        }
        if (m_result.outcome != Result::Outcome::complete)
            m_result.body.clear();
        // Reported from a turn of its own: `done` may end the context, and with it this
        // transfer and its reply, which may be in the middle of a signal now.
        QMetaObject::invokeMethod(
            this, [this] { report(); }, Qt::QueuedConnection);
    }

    void report()
    {
        const HttpFetch::Done done = std::move(m_done);
        const Result result = std::move(m_result);
        deleteLater();
        if (done)
            done(result);
    }

    QNetworkReply* m_reply;
    qint64 m_maxBytes;
    qint64 m_floorBytesPerSecond;
    HttpFetch::Done m_done;
    QTimer m_deadline;
    QDeadlineTimer m_ends{QDeadlineTimer::Forever}; // forever: no deadline
    bool m_extended = false;
    QFile m_file;
    qint64 m_received = 0;
    bool m_finished = false;
    Result m_result;
};

} // namespace

void HttpFetch::start(QNetworkAccessManager& network, const Request& request, QObject* context, Done done)
{
    QNetworkRequest sent(request.url);
    if (!request.accept.isEmpty())
        sent.setRawHeader("Accept", request.accept);
    sent.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    sent.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    sent.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    if (request.timeout.count() > 0)
        sent.setTransferTimeout(int(request.timeout.count()));
    QNetworkReply* reply = nullptr;
    if (request.post) {
        sent.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
        reply = network.post(sent, *request.post);
    } else {
        reply = network.get(sent);
    }
    new Transfer(reply, request, context, std::move(done));
}
