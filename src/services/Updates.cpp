/*
 * Fetches the release feeds, compares what they name with the running version and drives an
 * installation the user accepts. The manual, launch and self-test checks share one path: fetch()
 * hands the address list to fetchFrom(), which updates m_available and reports a FetchResult, and
 * the caller decides what to store and show. The launch's check leaves the status text and the
 * checking flag alone unless it presents a release. Views follow through changed(), which goes out
 * after the state it announces is set.
 */
#include "services/Updates.h"

#include "core/Localized.h"
#include "core/PreferenceKeys.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "services/HttpFetch.h"
#include "services/ServiceAddresses.h"
#include "services/UpdateFeed.h"

#include <QLocale>

namespace {

// Compared in milliseconds with msecsTo(): a check 86,399,999 ms ago is recent enough, one
// 86,400,000 ms ago makes the next one due.
constexpr qint64 checkIntervalMs = 86'400LL * 1000;
// A feed names one release in a few hundred bytes; a larger answer is not one.
constexpr qint64 maxFeedBytes = 1024 * 1024;

} // namespace

Updates::Sources Updates::forThisProgram()
{
    // The sources are callables, so the environment, bundle and languages are read again at each
    // use. The log stays unset here, and refusals go unlogged until the caller sets it.
    Sources sources;
    sources.feedText = [] {
        return ServiceAddresses::configured(QProcessEnvironment::systemEnvironment(), QStringLiteral("QUORVANT_UPDATE_URL"),
                                            Bundle::running(), Bundle::updateURLKey());
    };
    sources.runningBundle = [] { return Bundle::running(); };
    sources.preferredLanguages = [] { return QLocale::system().uiLanguages(); };
    return sources;
}

Updates::Updates(QNetworkAccessManager& network, Preferences& preferences, const Clock& clock,
                 UpdateInstaller& installer, Sources sources, std::function<void()> quit)
    : m_network(network)
    , m_preferences(preferences)
    , m_clock(clock)
    , m_installer(installer)
    , m_sources(std::move(sources))
    , m_quit(std::move(quit))
{
}

void Updates::setPresenter(Presenter presenter)
{
    m_presenter = std::move(presenter);
}

QList<QUrl> Updates::feedURLs() const
{
    return ServiceAddresses::parse(m_sources.feedText ? m_sources.feedText() : QString());
}

QString Updates::currentVersion() const
{
    return UpdateFeed::versionOf(m_sources.runningBundle ? m_sources.runningBundle() : std::nullopt);
}

bool Updates::isNewer(const QString& candidate, const QString& reference)
{
    return UpdateFeed::isNewer(candidate, reference);
}

void Updates::checkNow(std::function<void()> done)
{
    // Set before the test for feeds, so both ways out below must clear it, or the About page's
    // button would stay disabled.
    setChecking(true);
    // An empty list would come back from fetch() as a plain failure and put the blame on the
    // connection.
    if (feedURLs().isEmpty()) {
        setStatus(localized(QStringLiteral("Update checks aren't set up in this build yet.")));
        setChecking(false);
        if (done)
            done();
        return;
    }
    fetch([this, done](const FetchResult& result) {
        switch (result.outcome) {
        // Here the release can be dereferenced: fetchFrom() fills it for this outcome. present()
        // also clears the status an earlier check left.
        case Fetched::newer:
            storeCheckDate();
            present(*result.release);
            break;
        // No date is stored, so a failed check does not put off the launch's next one.
        case Fetched::failed:
            setStatus(result.unreadable
                          ? localized(QStringLiteral("Couldn't check for updates. The update information couldn't be read."))
                          : localized(QStringLiteral(
                              "Couldn't check for updates. Check your internet connection and try again.")));
            break;
        case Fetched::upToDate:
            storeCheckDate();
            setStatus(localized(QStringLiteral("You're up to date (version %@)."), currentVersion()));
            break;
        }
        // Cleared after the outcome is in place, so a view that sees the check end also finds its
        // status.
        setChecking(false);
        if (done)
            done();
    });
}

void Updates::checkInBackgroundIfDue(std::function<void()> done)
{
    if (!checkIsDue()) {
        if (done)
            done();
        return;
    }
    fetch([this, done](const FetchResult& result) {
        // Stored for a skipped version too: the feed did answer, and the next launch need not ask
        // again so soon.
        if (result.outcome != Fetched::failed)
            storeCheckDate();
        if (result.outcome == Fetched::newer) {
            // The skip is matched by exact text, not by version order: skipping 2.1.0 silences
            // 2.1.0, while 2.1.1 is offered.
            const std::optional<QString> skipped = PreferenceKeys::updateSkippedVersion.read(m_preferences);
            if (!skipped || *skipped != result.release->version)
                present(*result.release);
        }
        if (done)
            done();
    });
}

// Uses the same fetch as the other checks, so available() changes with the answer here as well.
void Updates::debugCheck(std::function<void(const QString&)> done)
{
    fetch([this, done](const FetchResult& result) {
        QString line;
        switch (result.outcome) {
        case Fetched::newer:
            line = QStringLiteral("newer %1 -> %2 | notes: %3")
                       .arg(result.release->version, result.release->url.toString(), result.release->notes);
            break;
        case Fetched::failed:
            line = QStringLiteral("failed");
            break;
        case Fetched::upToDate:
            line = QStringLiteral("up to date (%1)").arg(currentVersion());
            break;
        }
        if (done)
            done(line);
    });
}

// The old messages are cleared and announced before the presenter runs, so the window opens on a
// clean state.
void Updates::present(const Release& release)
{
    m_status.reset();
    m_installError.reset();
    Q_EMIT changed();
    if (m_presenter)
        m_presenter(release);
}

std::optional<QString> Updates::cannotReplace() const
{
    // The installer's own reason is dropped in favour of the general text for the window.
    if (!m_installer.notReplaceable())
        return std::nullopt;
    return UpdateInstaller::message(InstallProblem::notWritable);
}

void Updates::skip(const Release& release)
{
    PreferenceKeys::updateSkippedVersion.write(m_preferences, release.version);
}

void Updates::install(const Release& release)
{
    // Keeps a second click from starting another installation. The flag is released in the
    // callback below, on success and on failure.
    if (m_installing)
        return;
    m_installing = true;
    m_installError.reset();
    Q_EMIT changed();
    // The installation's end is published before m_quit runs, since quitting may leave no later
    // chance to redraw.
    m_installer.install(release, [this](std::optional<InstallProblem> problem) {
        if (problem)
            m_installError = UpdateInstaller::message(*problem);
        m_installing = false;
        Q_EMIT changed();
        // The swap script waits for this process to end.
        if (!problem && m_quit)
            m_quit();
    });
}

void Updates::fetch(FetchDone done)
{
    fetchFrom(feedURLs(), false, std::move(done));
}

// Walks the list by calling itself with one address fewer. `unreadable` stays true once set: if
// the first feed is refused and the second cannot be reached, the check fails as unreadable.
void Updates::fetchFrom(QList<QUrl> remaining, bool unreadable, FetchDone done)
{
    // With no address at all, `done` runs inside the caller's own call, not in a later turn.
    if (remaining.isEmpty()) {
        done(FetchResult{Fetched::failed, std::nullopt, unreadable});
        return;
    }
    const QUrl feed = remaining.takeFirst();
    HttpFetch::Request request;
    request.url = feed;
    request.accept = "application/json";
    request.timeout = m_sources.feedTimeout;
    request.deadline = m_sources.feedDeadline;
    request.maxBytes = maxFeedBytes;
    HttpFetch::start(m_network, request, this, [this, feed, remaining, unreadable, done](const HttpFetch::Result& answer) {
        const QString language =
            UpdateFeed::language(m_sources.preferredLanguages ? m_sources.preferredLanguages() : QStringList());
        // A failed transfer becomes an empty answer, with neither release nor refusal, and takes
        // the same way on to the next feed.
        const UpdateFeed::Answer parsed = answer.ok() ? UpdateFeed::parse(answer.body, feed, language)
                                                      : UpdateFeed::Answer{};
        const std::optional<Release>& release = parsed.release;
        if (!release) {
            // An oversized answer is not parsed and so has no refusal text, yet it counts as
            // unreadable below.
            const bool tooLarge = answer.outcome == HttpFetch::Result::Outcome::tooLarge;
            // What came and was refused, or a transfer this side ended: a connection that
            // failed by itself is not logged.
            const QString refusal = !parsed.refusal.isEmpty()    ? parsed.refusal
                                  : (tooLarge || answer.refused) ? answer.detail
                                                                 : QString();
            // User information is taken out of the address, so that a name or password in it does
            // not reach the log.
            if (!refusal.isEmpty() && m_sources.log)
                m_sources.log(QStringLiteral("update feed %1 refused: %2")
                                  .arg(feed.toDisplayString(QUrl::RemoveUserInfo), refusal));
            fetchFrom(remaining, unreadable || !parsed.refusal.isEmpty() || tooLarge, done);
            return;
        }
        // The first usable answer ends the walk, even when it names nothing newer, and then
        // withdraws a release found earlier. A failed check leaves m_available as it was.
        if (isNewer(release->version, currentVersion()))
            m_available = release;
        else
            m_available.reset();
        Q_EMIT changed();
        done(m_available ? FetchResult{Fetched::newer, m_available} : FetchResult{Fetched::upToDate, std::nullopt});
    });
}

bool Updates::checkIsDue() const
{
    const std::optional<QDateTime> last = PreferenceKeys::updateLastCheck.read(m_preferences);
    if (!last)
        return true;
    // Positive when the last check lies in the past, negative when its date is ahead of the clock.
    const qint64 since = last->msecsTo(m_clock.now());
    // A date in the future means the clock was wrong then or is now: check rather than wait.
    return since < 0 || since >= checkIntervalMs;
}

void Updates::storeCheckDate()
{
    PreferenceKeys::updateLastCheck.write(m_preferences, m_clock.now());
}

void Updates::setStatus(std::optional<QString> status)
{
    m_status = std::move(status);
    Q_EMIT changed();
}

void Updates::setChecking(bool checking)
{
    m_checking = checking;
    Q_EMIT changed();
}
