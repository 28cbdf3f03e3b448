#pragma once

#include "platform/Bundle.h"
#include "services/UpdateArchive.h"
#include "services/UpdateRelease.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

#include <sys/types.h>

class QNetworkAccessManager;

// Installs a release in place of the running bundle, or leaves everything as it was.
//
// In order: the running bundle and the folder holding it must be the user's alone (never the
// superuser's) and writable; the build must carry a usable release key. A private work folder
// (0700) is made beside the bundle, on the same file system, and locked. The archive's signature
// (<archive address>.sig) and then the archive are fetched, the archive streamed into the work
// folder and aborted past its size limit. On a worker thread the archive is checked against
// the signature (nothing is unpacked before), unpacked (UpdateArchive), and the bundle inside
// must be named like the running one, belong to this program, and carry a version newer than
// the running one: an older or equal build, even a genuinely signed one, is refused. Then the
// swap script (BundleSwap) is started and the caller ends the program. Every failure removes
// the work folder and leaves the running bundle untouched.
//
// Main thread, except the checking and unpacking.
class UpdateInstaller : public QObject {
    Q_OBJECT

public:
    enum class Problem {
        download,    // the signature or the archive could not be fetched, or the archive was too large
        notTrusted,  // no signature, no usable key, a signature that does not match, an archive that cannot be
                     // unpacked safely, not a newer build of this program
        notWritable, // the bundle may not be replaced, unpacking failed on this computer (a full disk), or the
                     // swap could not be started
    };
    // The problem's text for the update window.
    static QString message(Problem problem);

    struct Limits {
        qint64 maxArchiveBytes = 99'999'999;
        std::chrono::milliseconds timeout{120'000}; // without any byte moving
        // The signature and the archive each as a whole: this, and for the archive as long
        // again as its announced size (or maxArchiveBytes) takes at the floor rate.
        std::chrono::milliseconds deadline{60'000};
        qint64 floorBytesPerSecond = 16 * 1024;
        UpdateArchive::Limits unpacked;
    };
    // Starts a program detached from this one; false when it could not be started.
    using Starter = std::function<bool(const QString& program, const QStringList& arguments)>;

    struct Setup {
        std::optional<Bundle> bundle;            // the running bundle; none: nothing can be replaced
        QString publicKey;                       // base64 of the DER release key; empty: nothing is trusted
        uid_t user = 0;                          // who installs
        qint64 processId = 0;                    // the process the swap waits for
        Starter startSwap;                       // runs the swap script
        std::function<void(const QString&)> log; // why an installation failed, or the version it swaps in
        Limits limits;
    };
    // The running bundle and its key, the effective user, this process, and a detached start.
    static Setup forThisProgram();

    // Removes the work folders of installations still under way when the event loop ends (an
    // orderly quit, SIGTERM included) and when the installer goes, whichever comes first.
    UpdateInstaller(QNetworkAccessManager& network, Setup setup);
    ~UpdateInstaller() override;

    // Removes the work folders that earlier runs left beside the bundle (killed, or ended before
    // their installation did): folders, not links, named like a work folder with its UUID and
    // owned by the installing user, whose lock it can take. An installation holds the lock on
    // its work folder (the file "lock" in it) from its making until it is removed or the
    // program ends, so the installations under way here and in any other running copy of the
    // bundle (one with another data folder) keep theirs. For the launch.
    void removeLeftWorkFolders() const;

    // Why the running bundle may not be replaced (none when it may): the program runs from no
    // bundle (the build tree), or the bundle or its folder is not the installing user's alone
    // or not writable. Read afresh; install() refuses for the same reasons before it fetches.
    std::optional<QString> notReplaceable() const;

    // None: the swap script runs, and the caller ends the program.
    using Done = std::function<void(std::optional<Problem>)>;
    // Installs `release`; `done` runs once, in a later turn.
    void install(const UpdateRelease& release, Done done);

    // "Quorvant-update-": the beginning of a work folder's name.
    static QString workFolderPrefix() { return QStringLiteral("Quorvant-update-"); }

private:
    struct Attempt;

    void fetchArchive(const std::shared_ptr<Attempt>& attempt);
    void verify(const std::shared_ptr<Attempt>& attempt);
    void swap(const std::shared_ptr<Attempt>& attempt, const QString& newBundle, const QString& version);
    void fail(const std::shared_ptr<Attempt>& attempt, Problem problem, const QString& detail);
    void log(const QString& line) const;
    void removeWorkFolders();

    QNetworkAccessManager& m_network;
    Setup m_setup;
    // The work folders of the installations under way, each with its lock's descriptor.
    QHash<QString, int> m_workFolders;
    // The locks of the work folders handed to the swap: held until the program ends.
    QList<int> m_swapLocks;
};
