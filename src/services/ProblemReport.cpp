/*
 * Counts failed shortcuts, offers a problem report when several come close together, and posts a
 * report as JSON to the configured servers, one after another. The first reply that can be
 * understood settles the outcome; when no server gives one, the caller gets a default Outcome.
 * What a report says about the program is fetched through m_sources whenever it is asked for,
 * while send takes finished attachments from its caller and gathers nothing itself. Requests and
 * delayed callbacks hang on m_transfers, so none of them reports once that object is destroyed.
 */
#include "services/ProblemReport.h"

#include "core/Characters.h"
#include "core/Localized.h"
#include "core/PreferenceKeys.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "services/HttpFetch.h"
#include "services/ServiceAddresses.h"
#include "services/ServiceEndpoints.h"
#include "services/UpdateFeed.h"

#include <QJsonDocument>
#include <QSysInfo>
#include <QTimer>

#include <utility>

namespace {

constexpr qint64 failureWindowMs = 120 * 1000;
constexpr qint64 offerIntervalMs = 86'400LL * 1000;
constexpr qsizetype failuresToOffer = 3;
// A reply is a small JSON object; anything longer is not one.
constexpr qint64 maxReplyBytes = 64 * 1024;

// An empty std::function throws when called, so a source left unset yields an empty text instead.
QString call(const std::function<QString()>& source)
{
    return source ? source() : QString();
}

} // namespace

// Facts, log file, timeout and deadline keep the defaults of Sources here; details and log stay
// bare unless the caller sets the first two.
ProblemReport::Sources ProblemReport::forThisProgram()
{
    Sources sources;
    sources.serverText = [] { return ServiceEndpoints::serverText(); };
    sources.version = [] { return UpdateFeed::versionOf(Bundle::running()); };
    sources.os = [] { return QSysInfo::prettyProductName(); };
    sources.machineID = [] { return ServiceEndpoints::machineID(); };
    return sources;
}

ProblemReport::ProblemReport(Clock& clock, Preferences& preferences, QNetworkAccessManager& network, Sources sources)
    : m_clock(clock)
    , m_preferences(preferences)
    , m_network(network)
    , m_sources(std::move(sources))
{
}

ProblemReport::~ProblemReport() = default;

void ProblemReport::setPresenter(Presenter presenter)
{
    m_presenter = std::move(presenter);
}

void ProblemReport::shortcutFailed(const QString& what)
{
    // Failures at 0, 60 and 119 seconds make three and reach the offer; with the last at 120
    // seconds the first is dropped and only two remain. A failure dated later than now has a
    // negative age and stays counted.
    const QDateTime now = m_clock.now();
    // A failure exactly 120 seconds old no longer counts.
    m_failures.removeIf([&now](const QDateTime& at) { return at.msecsTo(now) >= failureWindowMs; });
    m_failures.append(now);
    if (m_failures.size() < failuresToOffer)
        return;
    // Emptied also when the offer is held back, so every third failure starts over.
    m_failures.clear();

    // A date in the future (the clock was set back) holds the offer back as well.
    const std::optional<QDateTime> offeredAt = PreferenceKeys::reportOfferedAt.read(m_preferences);
    if (offeredAt && offeredAt->msecsTo(now) < offerIntervalMs)
        return;
    // With no window to show it, nothing is offered, so nothing holds the next offer back.
    if (!m_presenter)
        return;
    // Stored before the presenter runs, so the day's wait counts from the moment of the offer,
    // whatever becomes of it.
    PreferenceKeys::reportOfferedAt.write(m_preferences, now);
    show(localized(QStringLiteral("Shortcuts didn't work several times in a row (%@)."), what));
}

// Called directly, this bypasses the failure count and the daily limit and leaves the stored offer
// date alone.
void ProblemReport::show(const QString& note)
{
    if (m_presenter)
        m_presenter(note);
}

QString ProblemReport::details() const
{
    return ReportDetails::text(m_sources.facts ? m_sources.facts() : ReportDetails::Facts{});
}

QString ProblemReport::logTail() const
{
    return m_sources.logFile.isEmpty() ? QString() : ReportDetails::logTail(m_sources.logFile);
}

QString ProblemReport::machineID() const
{
    return call(m_sources.machineID);
}

// Filled by position: the order here must match the members of Attachments, and since the values
// are all texts, the compiler would not notice a swap.
ProblemReport::Attachments ProblemReport::attachments() const
{
    return {call(m_sources.version), call(m_sources.os), details(), machineID(), logTail()};
}

QList<QUrl> ProblemReport::serverURLs() const
{
    return ServiceAddresses::parse(call(m_sources.serverText));
}

QJsonObject ProblemReport::body(const QString& note, const QString& contact, const Attachments& attachments) const
{
    return QJsonObject{
        {QStringLiteral("machineId"), attachments.machineID},
        {QStringLiteral("version"), attachments.version},
        {QStringLiteral("os"), attachments.os},
        {QStringLiteral("note"), note},
        {QStringLiteral("contact"), contact},
        {QStringLiteral("details"), attachments.details},
        {QStringLiteral("log"), attachments.log},
    };
}

// Only the path changes. A base path of "/api" or "/api/" becomes "/api/report", and an empty one
// becomes "/report".
QUrl ProblemReport::reportAddress(const QUrl& base)
{
    QUrl address = base;
    QString path = base.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    address.setPath(path + QStringLiteral("report"));
    return address;
}

// No value means the reply settles nothing and sendTo goes on to the next server. A rate limit is
// an outcome whatever the status, so it ends the attempts.
std::optional<ProblemReport::Outcome> ProblemReport::judge(int status, const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject answer = document.object();
    // A server that failed may still have a body that says otherwise: it is not believed.
    const bool succeeded = status >= 200 && status <= 299;
    if (succeeded && answer.value(QLatin1String("ok")) == QJsonValue(true)) {
        // An id that is missing or not a string still counts as sent, with an empty number.
        // Cutting comes last, so surrounding blanks use up none of the permitted length.
        const QJsonValue id = answer.value(QLatin1String("id"));
        const QString number = id.isString() ? id.toString() : QString();
        return Outcome{Outcome::Kind::sent,
                       Characters::leading(Characters::plainText(number, Characters::LineBreaks::spaced).trimmed(),
                                           maxReportNumberLength)};
    }
    if (answer.value(QLatin1String("error")) == QJsonValue(QStringLiteral("rate_limited")))
        return Outcome{Outcome::Kind::rateLimited, {}};
    return std::nullopt;
}

void ProblemReport::send(const QString& note, const QString& contact, const Attachments& attachments, Done done)
{
    const QByteArray encoded = QJsonDocument(body(note, contact, attachments)).toJson(QJsonDocument::Compact);
    sendTo(serverURLs(), encoded, std::move(done));
}

void ProblemReport::sendTo(QList<QUrl> remaining, const QByteArray& body, Done done)
{
    if (remaining.isEmpty()) {
        // Reported in a later turn like every other outcome, and not after this object is gone.
        QTimer::singleShot(0, &m_transfers, [done = std::move(done)] {
            if (done)
                done(Outcome{});
        });
        return;
    }
    HttpFetch::Request request;
    // takeFirst shortens the list before the callback below copies it, so a retry sees only the
    // servers not yet tried. With servers A and B both failing, the calls get [A, B], [B] and then
    // the empty list.
    request.url = reportAddress(remaining.takeFirst());
    request.post = body;
    request.contentType = "application/json";
    // Both limits start afresh for each server, so two servers may take up to twice the deadline.
    // With no floor rate set, the deadline does not grow.
    request.timeout = m_sources.timeout;
    request.deadline = m_sources.deadline;
    request.maxBytes = maxReplyBytes;
    HttpFetch::start(m_network, request, &m_transfers,
                     [this, remaining, body, done](const HttpFetch::Result& reply) {
                         // An error status also counts as complete, which lets judge see the body
                         // of a refusal.
                         const std::optional<Outcome> outcome =
                             reply.outcome == HttpFetch::Result::Outcome::complete ? judge(reply.status, reply.body)
                                                                                   : std::nullopt;
                         if (!outcome) {
                             sendTo(remaining, body, done);
                             return;
                         }
                         if (done)
                             done(*outcome);
                     });
}
