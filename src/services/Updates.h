#pragma once

#include "platform/Bundle.h"
#include "services/UpdateInstaller.h"
#include "services/UpdateRelease.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class Clock;
class Preferences;
class QNetworkAccessManager;

// The program keeps itself current from a release feed: a small JSON document that names the
// newest release, its archive and its notes (UpdateFeed). The feed addresses come from
// QUORVANT_UPDATE_URL or the bundle's Info.json (ServiceAddresses); none is built in, so a
// build without one never checks.
//
// A check walks the feed addresses in order until one answers; a newer release is offered in
// the update window (through the presenter the application installs), where the user may
// install it (UpdateInstaller), download it, skip that version or postpone it. The launch
// checks at most once in 86,400 seconds (a last check dated in the future does not count)
// and does not offer a skipped version; the About page checks on request.
//
// Its state is published: views read it and redraw on changed(). Main thread only; nothing
// blocks while a feed or an archive is awaited.
class Updates : public QObject {
    Q_OBJECT

public:
    using Release = UpdateRelease;
    using InstallProblem = UpdateInstaller::Problem;

    enum class Fetched {
        newer,   // the feed names a newer release
        failed,  // no feed answered usably, or there is no feed
        upToDate // a feed answered with a release that is not newer
    };
    struct FetchResult {
        Fetched outcome = Fetched::failed;
        std::optional<Release> release; // with newer
        // With failed: a feed's answer arrived but was refused (not a feed, a version or
        // address it may not name, too large), so the connection is not to blame.
        bool unreadable = false;
    };

    // Where the configuration and the user's languages come from.
    struct Sources {
        std::function<QString()> feedText;                    // the feed list text
        std::function<std::optional<Bundle>()> runningBundle; // its version is the running one
        std::function<QStringList()> preferredLanguages;
        std::chrono::milliseconds feedTimeout{15'000};  // without any byte moving
        std::chrono::milliseconds feedDeadline{60'000}; // the whole answer, however it trickles
        std::function<void(const QString&)> log;        // why a feed's answer was refused or cut off
    };
    // QUORVANT_UPDATE_URL or the running bundle's list, the running bundle, the system's
    // languages.
    static Sources forThisProgram();

    using Presenter = std::function<void(const Release&)>;

    // `quit` ends the program once the swap is under way; `installer` and everything else must
    // outlive this object.
    Updates(QNetworkAccessManager& network, Preferences& preferences, const Clock& clock, UpdateInstaller& installer,
            Sources sources, std::function<void()> quit);

    // Shows the update window for a release; until one is set, nothing is shown.
    void setPresenter(Presenter presenter);

    // The published state.
    // The release the last answering feed named, when it is newer than the running version.
    const std::optional<Release>& available() const { return m_available; }
    // The manual check's outcome, already localized.
    const std::optional<QString>& status() const { return m_status; }
    bool checking() const { return m_checking; }
    bool installing() const { return m_installing; }
    // The last failed installation's message, already localized.
    const std::optional<QString>& installError() const { return m_installError; }
    // Why this copy cannot replace itself with a release, already localized and read afresh
    // (UpdateInstaller::notReplaceable()); none when it can.
    std::optional<QString> cannotReplace() const;

    // The feed addresses, read afresh.
    QList<QUrl> feedURLs() const;
    // The running version, read afresh: the bundle's, else the build's.
    QString currentVersion() const;
    static bool isNewer(const QString& candidate, const QString& reference);

    // The About page's check: offers a newer release (even a skipped one) or sets the status,
    // which tells a feed that could not be reached from one whose answer was refused.
    // `done` runs when it has ended.
    void checkNow(std::function<void()> done = {});
    // The launch's check, when one is due: offers a newer release that was not skipped; says
    // nothing otherwise.
    void checkInBackgroundIfDue(std::function<void()> done = {});
    // A check for the self-test; `done` gets one line naming the outcome. Stores no date and
    // shows nothing.
    void debugCheck(std::function<void(const QString&)> done);

    // Opens the update window for `release`, clearing the status and the last install error.
    void present(const Release& release);
    // Remembers `release`'s version as the one the launch does not offer.
    void skip(const Release& release);
    // Installs `release` and ends the program; on failure installError() says why. Does
    // nothing while an installation runs.
    void install(const Release& release);

Q_SIGNALS:
    // One of the published values changed.
    void changed();

private:
    using FetchDone = std::function<void(const FetchResult&)>;

    void fetch(FetchDone done);
    void fetchFrom(QList<QUrl> remaining, bool unreadable, FetchDone done);
    bool checkIsDue() const;
    void storeCheckDate();
    void setStatus(std::optional<QString> status);
    void setChecking(bool checking);

    QNetworkAccessManager& m_network;
    Preferences& m_preferences;
    const Clock& m_clock;
    UpdateInstaller& m_installer;
    Sources m_sources;
    std::function<void()> m_quit;
    Presenter m_presenter;

    std::optional<Release> m_available;
    std::optional<QString> m_status;
    bool m_checking = false;
    bool m_installing = false;
    std::optional<QString> m_installError;
};
