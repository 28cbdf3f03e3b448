/*
 * Replaces the running bundle with a newer build: it fetches the signature, then the archive,
 * checks and unpacks on a worker thread, and hands the new bundle to a separate swap process. An
 * Attempt carries one installation through install(), fetchArchive(), verify() and swap(), with
 * fail() as the exit from each step. Every attempt has a private work folder beside the bundle,
 * guarded by a file lock. The lock's descriptor sits in m_workFolders while the installer must
 * clean up, and moves to m_swapLocks once the swap owns the folder.
 */
#include "services/UpdateInstaller.h"

#include "core/Localized.h"
#include "platform/FileLock.h"
#include "services/BundleSwap.h"
#include "services/HttpFetch.h"
#include "services/ReleaseSignature.h"
#include "services/ServiceAddresses.h"
#include "services/UpdateFeed.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QThreadPool>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// An Ed25519 signature has 64 bytes; anything much larger is not one.
constexpr qint64 maxSignatureBytes = 1024;

// The file whose lock an installation holds while its work folder is in use.
QByteArray lockFile(const QString& workFolder)
{
    return QFile::encodeName(workFolder + QStringLiteral("/lock"));
}

// A private folder, made anew; false when it exists already or cannot be made.
bool makePrivateFolder(const QString& path)
{
    // mkdir() also fails on a symbolic link at the path, so success means that this call made the
    // folder. Mode 0700 keeps other users out of it.
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0;
}

// The suffix goes on the path and the query stays behind it: "/app.zip?x=1" becomes
// "/app.zip.sig?x=1". The fragment is dropped because it is no part of an HTTP request.
QUrl signatureAddress(QUrl archive)
{
    archive.setFragment(QString());
    archive.setPath(archive.path() + QStringLiteral(".sig"));
    return archive;
}

// What the worker hands back to the main thread. With `problem` set, only `detail` is filled;
// without it, only `newBundle` and `version` are.
struct Checked {
    std::optional<UpdateInstaller::Problem> problem;
    QString detail;
    QString newBundle;
    QString version; // the new bundle's, which the feed may have named otherwise
};

// Why the folder at `path` is not a newer build of this program than `runningVersion`; none
// when it is.
std::optional<QString> notANewerBuild(const QString& path, const QString& runningVersion)
{
    const QFileInfo folder(path);
    // isDir() follows links and is true for a link to a folder, so links need a test of their own.
    if (!folder.isDir() || folder.isSymLink())
        return QStringLiteral("the archive holds no %1").arg(folder.fileName());
    const Bundle bundle(path);
    if (!bundle.isThisProgram())
        return QStringLiteral("the archive's %1 is not this program").arg(folder.fileName());
    const QFileInfo program(bundle.executable());
    if (!program.isFile() || program.isSymLink() || !program.isExecutable())
        return QStringLiteral("the archive's %1 has no program").arg(folder.fileName());
    if (bundle.version().isEmpty())
        return QStringLiteral("the archive's %1 has no version").arg(folder.fileName());
    // An older archive still carries a valid signature, so the signature alone would let a feed
    // install an old build. This compares the version inside the archive, and an equal one is
    // refused too.
    if (!UpdateFeed::isNewer(bundle.version(), runningVersion))
        return QStringLiteral("the archive holds version %1, not newer than %2").arg(bundle.version(), runningVersion);
    return std::nullopt;
}

// The worker's part: the signature, then unpacking, then the bundle inside.
Checked checkAndUnpack(const QString& archive, const QByteArray& signature, const QString& publicKey,
                       const QString& workFolder, const QString& bundleName, const QString& runningVersion,
                       const UpdateArchive::Limits& limits)
{
    using Problem = UpdateInstaller::Problem;
    // The signature comes first, so that no archive entry is read before it has passed. check()
    // returns a reason when it refuses and nothing when it accepts.
    if (const std::optional<QString> unsigned_ = ReleaseSignature::check(archive, signature, publicKey))
        return {Problem::notTrusted, *unsigned_, {}, {}};
    const QString unpacked = workFolder + QStringLiteral("/unpacked");
    // unpack() needs a folder that exists and is empty, which a newly made one is. It also keeps
    // the entries apart from the lock file and the archive in the work folder.
    if (!makePrivateFolder(unpacked))
        return {Problem::notWritable, QStringLiteral("%1 cannot be made").arg(unpacked), {}, {}};
    // The archive arrived whole and signed: what goes wrong now is never the connection's.
    if (const std::optional<UpdateArchive::Failure> failed = UpdateArchive::unpack(archive, unpacked, limits))
        return {failed->here ? Problem::notWritable : Problem::notTrusted, failed->why, {}, {}};
    // The archive must hold the new build at its top level, under the folder name of the installed
    // bundle.
    const QString newBundle = unpacked + QLatin1Char('/') + bundleName;
    if (const std::optional<QString> refused = notANewerBuild(newBundle, runningVersion))
        return {Problem::notTrusted, *refused, {}, {}};
    return {std::nullopt, {}, newBundle, Bundle(newBundle).version()};
}

} // namespace

// The state of one installation, shared by the callbacks of its steps and alive until the last of
// them is gone. Fields are filled as the steps succeed; an empty `workFolder` tells fail() that
// there is nothing to remove.
struct UpdateInstaller::Attempt {
    UpdateRelease release;
    // Moved out by whichever of swap() or fail() ends the attempt, just before it is called.
    Done done;
    QString bundle;
    QString workFolder;
    QString archive;
    QByteArray signature;
};

QString UpdateInstaller::message(Problem problem)
{
    // Without a default case, a compiler can warn when a Problem has no message. A value that
    // matches no case gets the empty text at the end.
    switch (problem) {
    case Problem::download:
        return localized(QStringLiteral(
            "The update couldn't be downloaded. Check your internet connection, or download it from the website."));
    case Problem::notTrusted:
        return localized(QStringLiteral(
            "The downloaded file isn't a genuine Quorvant update, so nothing was changed. Download it from the website."));
    case Problem::notWritable:
        return localized(
            QStringLiteral("Quorvant can't replace itself in this folder. Download the update from the website."));
    }
    return {};
}

UpdateInstaller::Setup UpdateInstaller::forThisProgram()
{
    Setup setup;
    setup.bundle = Bundle::running();
    // Without a bundle the key stays empty; install() then already stops at notReplaceable(),
    // before it looks at the key.
    setup.publicKey = setup.bundle ? setup.bundle->updatePublicKey() : QString();
    setup.user = ::geteuid();
    setup.processId = QCoreApplication::applicationPid();
    // Detached, because the swap has to go on after this program has ended. The result tells only
    // whether it was started.
    setup.startSwap = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    return setup;
}

// The network manager is held by reference, so it must outlive the installer. Folders left by
// earlier runs are not looked for here; that takes a call to removeLeftWorkFolders().
UpdateInstaller::UpdateInstaller(QNetworkAccessManager& network, Setup setup)
    : m_network(network)
    , m_setup(std::move(setup))
{
    // The program's own objects may outlive the event loop (or never be destroyed at all).
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &UpdateInstaller::removeWorkFolders);
}

UpdateInstaller::~UpdateInstaller()
{
    // After aboutToQuit the map is already empty and this does nothing. The swap's folders are not
    // in it, so only their locks are released below.
    removeWorkFolders();
    for (const int lock : std::as_const(m_swapLocks))
        ::close(lock);
}

void UpdateInstaller::removeWorkFolders()
{
    // Each lock is closed after its folder is gone, so that another copy does not take the folder
    // for an abandoned one during the removal.
    for (auto folder = m_workFolders.cbegin(); folder != m_workFolders.cend(); ++folder) {
        QDir(folder.key()).removeRecursively();
        ::close(folder.value());
    }
    m_workFolders.clear();
}

// Clears work folders beside the bundle whose installation ended without cleaning up, for instance
// after a crash. A folder is removed only if its name, type and owner fit, it is not one of this
// installer's, and its lock could be taken.
void UpdateInstaller::removeLeftWorkFolders() const
{
    if (!m_setup.bundle)
        return;
    // Matches the prefix followed by a UUID in lower-case hexadecimal without braces, the form
    // install() appends. The wildcard in the listing below is only a first selection.
    static const QRegularExpression name(QStringLiteral("^%1[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                                             .arg(QRegularExpression::escape(workFolderPrefix())));
    const QDir folder = QFileInfo(m_setup.bundle->path()).absoluteDir();
    for (const QString& entry : folder.entryList({workFolderPrefix() + QLatin1Char('*')}, QDir::AllEntries | QDir::Hidden | QDir::System)) {
        const QString path = folder.filePath(entry);
        struct stat info {};
        // lstat() looks at the entry itself, so a link to a folder fails the directory test and is
        // left alone.
        if (!name.match(entry).hasMatch() || m_workFolders.contains(path)
            || ::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode)
            || info.st_uid != m_setup.user)
            continue;
        const FileLock::Taken lock = FileLock::take(lockFile(path));
        if (lock.held)
            continue; // a running copy's installation
        // A descriptor below 0 means the lock could not be taken for another reason than a holder;
        // the folder then stays and is logged. Otherwise the lock is kept until the removal has
        // ended.
        if (lock.descriptor >= 0 && QDir(path).removeRecursively())
            log(QStringLiteral("removed %1, left by an update that did not end").arg(path));
        else
            log(QStringLiteral("%1, left by an update that did not end, cannot be removed").arg(path));
        if (lock.descriptor >= 0)
            ::close(lock.descriptor);
    }
}

std::optional<QString> UpdateInstaller::notReplaceable() const
{
    if (!m_setup.bundle)
        return QStringLiteral("the program does not run from a bundle");
    const QString bundle = m_setup.bundle->path();
    // The surrounding folder counts as well as the bundle, since install() makes its work folder
    // there. The first refusal is the one returned.
    for (const QString& path : {QFileInfo(bundle).absolutePath(), bundle}) {
        if (std::optional<QString> refused = BundleSwap::notReplaceable(path, m_setup.user))
            return refused;
    }
    return std::nullopt;
}

// Checks that need no network run first, so a refusal there leaves no folder behind. Refusals go
// through fail(), which queues the call of `done`, so the caller does not get it from inside
// install().
void UpdateInstaller::install(const UpdateRelease& release, Done done)
{
    auto attempt = std::make_shared<Attempt>();
    attempt->release = release;
    attempt->done = std::move(done);
    if (const std::optional<QString> refused = notReplaceable()) {
        fail(attempt, Problem::notWritable, *refused);
        return;
    }
    attempt->bundle = m_setup.bundle->path();
    const QString folder = QFileInfo(attempt->bundle).absolutePath();
    if (!ServiceAddresses::isUsable(release.url)) {
        fail(attempt, Problem::notTrusted, QStringLiteral("the archive's address is neither https nor on this computer"));
        return;
    }
    if (!ReleaseSignature::isUsableKey(m_setup.publicKey)) {
        fail(attempt, Problem::notTrusted, QStringLiteral("no usable release key in this build"));
        return;
    }
    // removeLeftWorkFolders() finds the folder by its place beside the bundle and by this name. If
    // the format changes here, the pattern there must change too, or left folders stay.
    const QString workFolder = folder + QLatin1Char('/') + workFolderPrefix() + QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!makePrivateFolder(workFolder)) {
        fail(attempt, Problem::notWritable, QStringLiteral("%1 cannot be made").arg(workFolder));
        return;
    }
    // Set only once the folder has been made: fail() removes whatever this names, and after a
    // failed mkdir() that could be a folder of someone else's.
    attempt->workFolder = workFolder;
    // Another copy's start may find the folder before it is locked, lock it first and remove it.
    const FileLock::Taken lock = FileLock::take(lockFile(workFolder));
    // The folder is not in m_workFolders yet, so fail() removes it but finds no descriptor to
    // close.
    if (lock.descriptor < 0) {
        fail(attempt, Problem::notWritable, QStringLiteral("%1 cannot be locked").arg(workFolder));
        return;
    }
    // The map owns the descriptor from here on; whoever takes the entry out must close it or pass
    // it on.
    m_workFolders.insert(workFolder, lock.descriptor);
    attempt->archive = workFolder + QStringLiteral("/Quorvant.zip");

    HttpFetch::Request request;
    // The small signature is fetched before the archive, so a release without one ends before the
    // long download.
    request.url = signatureAddress(release.url);
    request.accept = "application/octet-stream";
    request.timeout = m_setup.limits.timeout;
    request.deadline = m_setup.limits.deadline;
    request.maxBytes = maxSignatureBytes;
    HttpFetch::start(m_network, request, this, [this, attempt](const HttpFetch::Result& result) {
        // Only a failed transfer is blamed on the connection. An answer that holds no usable
        // signature, such as status 404 or a body over the limit, counts as notTrusted below.
        if (result.outcome == HttpFetch::Result::Outcome::transportFailed) {
            fail(attempt, Problem::download, QStringLiteral("the signature cannot be fetched: %1").arg(result.detail));
            return;
        }
        if (!result.ok()) {
            const QString why = result.outcome == HttpFetch::Result::Outcome::complete
                                  ? QStringLiteral("status %1").arg(result.status)
                                  : result.detail;
            fail(attempt, Problem::notTrusted, QStringLiteral("no signature (%1)").arg(why));
            return;
        }
        attempt->signature = result.body;
        fetchArchive(attempt);
    });
}

void UpdateInstaller::fetchArchive(const std::shared_ptr<Attempt>& attempt)
{
    HttpFetch::Request request;
    request.url = attempt->release.url;
    request.accept = "application/zip";
    request.timeout = m_setup.limits.timeout;
    request.deadline = m_setup.limits.deadline;
    request.floorBytesPerSecond = m_setup.limits.floorBytesPerSecond;
    request.maxBytes = m_setup.limits.maxArchiveBytes;
    request.file = attempt->archive;
    HttpFetch::start(m_network, request, this, [this, attempt](const HttpFetch::Result& result) {
        // Unlike in the signature step, a bad status is a download problem here too: the signature
        // has arrived, and nothing is known against the archive.
        if (!result.ok()) {
            const QString why = result.outcome == HttpFetch::Result::Outcome::complete
                                  ? QStringLiteral("status %1").arg(result.status)
                                  : result.detail;
            fail(attempt, Problem::download, QStringLiteral("the archive cannot be fetched: %1").arg(why));
            return;
        }
        verify(attempt);
    });
}

void UpdateInstaller::verify(const std::shared_ptr<Attempt>& attempt)
{
    // The worker gets copies of all it needs, so it does not touch the installer or the attempt's
    // fields while the main thread may use them.
    const QString bundleName = QFileInfo(attempt->bundle).fileName();
    const QString runningVersion = UpdateFeed::versionOf(m_setup.bundle);
    const QString publicKey = m_setup.publicKey;
    const UpdateArchive::Limits limits = m_setup.limits.unpacked;
    const QString archive = attempt->archive;
    const QString workFolder = attempt->workFolder;
    const QByteArray signature = attempt->signature;
    // Becomes null when the installer is destroyed. The worker only carries it along; it is tested
    // on the main thread.
    QPointer<UpdateInstaller> self(this);
    QThreadPool::globalInstance()->start([=] {
        const Checked checked =
            checkAndUnpack(archive, signature, publicKey, workFolder, bundleName, runningVersion, limits);
        // Back on the main thread, if the installer is still there.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, attempt, checked] {
                // With the installer gone, neither swap() nor fail() runs, and `done` is not
                // called.
                if (!self)
                    return;
                if (checked.problem)
                    self->fail(attempt, *checked.problem, checked.detail);
                else
                    self->swap(attempt, checked.newBundle, checked.version);
            },
            Qt::QueuedConnection);
    });
}

void UpdateInstaller::swap(const std::shared_ptr<Attempt>& attempt, const QString& newBundle, const QString& version)
{
    QFile::remove(attempt->archive); // no longer needed while the swap waits
    const QStringList arguments =
        BundleSwap::arguments(m_setup.processId, attempt->bundle, newBundle, attempt->workFolder);
    // The folder stays in m_workFolders until the swap has started, so that fail() can still
    // remove it and release its lock. A setup without `startSwap` ends the same way.
    if (!m_setup.startSwap || !m_setup.startSwap(BundleSwap::shell, arguments)) {
        fail(attempt, Problem::notWritable, QStringLiteral("the swap cannot be started"));
        return;
    }
    // The swap's to remove now; locked until this program ends.
    m_swapLocks.append(m_workFolders.take(attempt->workFolder));
    // What is installed is the archive's build, whatever version the feed named.
    const QString named = attempt->release.version;
    log(version == named ? QStringLiteral("update %1 verified; swapping it in").arg(version)
                         : QStringLiteral("update %1 verified (the feed named %2); swapping it in").arg(version, named));
    // Calling `done` is the last step and touches no member, so it may destroy the installer.
    const Done done = std::move(attempt->done);
    if (done)
        done(std::nullopt);
}

// Ends an attempt from any step. The detail goes to the log only; the caller gets the Problem,
// which message() turns into a text for the user.
void UpdateInstaller::fail(const std::shared_ptr<Attempt>& attempt, Problem problem, const QString& detail)
{
    if (!attempt->workFolder.isEmpty()) {
        QDir(attempt->workFolder).removeRecursively();
        // The entry is missing when locking the folder was what failed. As in removeWorkFolders(),
        // the lock is released after the removal.
        if (m_workFolders.contains(attempt->workFolder))
            ::close(m_workFolders.take(attempt->workFolder));
    }
    log(QStringLiteral("update %1 not installed: %2").arg(attempt->release.version, detail));
    // Always from a turn of its own, also when nothing was fetched.
    QMetaObject::invokeMethod(
        this,
        [attempt, problem] {
            // Queued on the installer, so Qt drops the call if the installer is destroyed first,
            // and `done` is then not called.
            const Done done = std::move(attempt->done);
            if (done)
                done(problem);
        },
        Qt::QueuedConnection);
}

void UpdateInstaller::log(const QString& line) const
{
    // Logging is optional: without a function the line is dropped. forThisProgram() sets none, so
    // its caller has to add one to see these lines.
    if (m_setup.log)
        m_setup.log(line);
}
