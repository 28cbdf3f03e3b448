// A self-update from start to end: the bundle the install step lays out, in a temporary
// "Applications" folder, run as an unprivileged user on a private display. Its update address
// points at a feed on 127.0.0.1 that names a newer signed build of the same program; the
// update window opens at launch and Return installs. Afterwards the new build runs from the
// same path, and neither the old bundle nor a work folder is left. With a bad signature the
// old bundle stays as it was, the window shows the problem and the program keeps running.

#include "support/OtherUser.h"
#include "support/PrivateDesktop.h"
#include "support/ProgramBundle.h"
#include "support/ReleaseKit.h"
#include "support/TestApplication.h"
#include "support/TestFiles.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using ReleaseKit::treeOf;

// Every wait on the program ends early once its condition holds, so this long limit costs time
// only when a test fails.
constexpr int giveUpMs = 30000;

// Reads the process id written in the lock file without taking the lock. It stays 0 when the file
// is absent or cannot be read, so callers must test for a value above 0.
qint64 lockHolder(const QString& lockPath)
{
    qint64 pid = 0;
    QLockFile(lockPath).getLockInfo(&pid, nullptr, nullptr);
    return pid;
}

// Follows the kernel's link to the running executable. The result is empty when the process is
// gone, and Linux adds " (deleted)" to the path once the file is unlinked, so an exact comparison
// also shows that the file is still in place.
QString executableOf(qint64 pid)
{
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
}

// Each test first adds its own answer for the signature, then calls start() and
// installFromTheWindow(). Members are destroyed in reverse order, so the process object goes
// before the server, the folder and the display it uses.
class UpdateInstallOnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display.isRunning()) << display.problem().toStdString();
        ASSERT_TRUE(root.isValid());
        QDir folders(root.path());
        for (const char* sub : {"config/Quorvant", "data", "cache", "runtime", "tmp", "Applications", "served", "new"})
            ASSERT_TRUE(folders.mkpath(QString::fromLatin1(sub)));
        // The XDG rules want the runtime folder open to its owner alone, while mkpath() leaves the
        // mode to the umask.
        ASSERT_EQ(::chmod(QFile::encodeName(root.filePath(QStringLiteral("runtime"))).constData(), 0700), 0);
        ASSERT_TRUE(TestFiles::writeAll(root.filePath(QStringLiteral("config/Quorvant/preferences.json")), "{\"onboarded\": true}\n"));

        // The program as the install step lays it out, with this test's release key.
        install(bundle());
        // The key in the bundle has to be the public half of the one the tests sign with, or even
        // the good archive would be refused. The feed's address reaches the program through the
        // environment in start().
        ASSERT_TRUE(ProgramBundle::setInfo(bundle(), {{QStringLiteral("QuorvantUpdatePublicKey"), key.publicKey()},
                                                      {QStringLiteral("QuorvantUpdateURL"), QString()}}));
        // The newer build: the same program at a higher version, with a mark of its own.
        const QString newBuild = root.filePath(QStringLiteral("new/Quorvant.app"));
        install(newBuild);
        // This version must agree with the one in the feed below and with the log lines the tests
        // look for.
        ASSERT_TRUE(ProgramBundle::setInfo(newBuild, {{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("99.0")}}));
        // The installed bundle has no such file, so finding it there after the swap proves that
        // the new tree arrived.
        ASSERT_TRUE(TestFiles::writeAll(newBuild + QStringLiteral("/share/new-build"), "99.0\n"));
        ASSERT_TRUE(ReleaseKit::writeZip(archive(), ReleaseKit::entriesOf(newBuild, QStringLiteral("Quorvant.app"))));
        ASSERT_LT(QFileInfo(archive()).size(), 99'999'999);

        // The archive's address is relative because the server's port is not known here; the
        // download has to come back to this same server to be counted.
        server.answer(QStringLiteral("/feed.json"),
                      {.body = R"({"version": "99.0", "url": "/Quorvant.zip", "notes": {"en": "A newer build."}})"});
        server.answer(QStringLiteral("/Quorvant.zip"), {.bodyFile = archive()});

        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            ASSERT_NE(nobody, nullptr);
            // getpwnam() returns storage that a later call may overwrite, so the record is copied.
            // Only the numeric ids are used afterwards.
            user = *nobody;
            // This has to follow the last file written above: the program needs to write its data
            // and replace the bundle as this user, and anything created later would belong to
            // root.
            ASSERT_TRUE(ProgramBundle::giveTree(root.path(), user.pw_uid, user.pw_gid));
        }
        // Taken last, so that the changes made by the setup itself do not show up as differences.
        before = treeOf(bundle());
    }

    void TearDown() override
    {
        // Both ids are 0 when there is nothing to stop, and kill() with 0 would signal the test's
        // own process group. The executable's path is checked as well, since the system may have
        // given an old id to an unrelated process.
        for (const qint64 pid : {program.processId(), started}) {
            if (pid > 0 && ::kill(pid_t(pid), 0) == 0 && executableOf(pid).startsWith(root.path()))
                ::kill(pid_t(pid), SIGTERM);
        }
        program.waitForFinished(10000);
        // The new build is no child of this test: it is gone once its executable is.
        processEventsUntil([this] { return started <= 0 || !executableOf(started).startsWith(root.path()); }, 10000);
    }

    QString applications() const { return root.filePath(QStringLiteral("Applications")); }
    QString bundle() const { return applications() + QStringLiteral("/Quorvant.app"); }
    QString archive() const { return root.filePath(QStringLiteral("served/Quorvant.zip")); }
    // Lies below the XDG_DATA_HOME that start() sets; the two paths must change together.
    QString lock() const { return root.filePath(QStringLiteral("data/Quorvant/quorvant.lock")); }
    QString log() const { return root.filePath(QStringLiteral("data/Quorvant/hotkeys.log")); }
    QString output() const { return QString::fromUtf8(TestFiles::readAll(root.filePath(QStringLiteral("program.log")))); }

    static void install(const QString& prefix)
    {
        const QString problem = ProgramBundle::install(prefix);
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    }

    // Starts the bundle's program as the unprivileged user.
    void start()
    {
        // The sanitizers' files where the unprivileged user can read them.
        const std::optional<QProcessEnvironment> readable = OtherUser::readableSanitizerOptions(display.environment());
        ASSERT_TRUE(readable.has_value()) << "no copy of the sanitizer suppressions file can be put where "
                                          << QDir::tempPath().toStdString() << " lets every user in";
        // All the folders named below lie under the temporary root, which keeps the program away
        // from the real user's settings and puts its lock and log where the tests read them.
        QProcessEnvironment environment = *readable;
        environment.insert(QStringLiteral("HOME"), root.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), root.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("TMPDIR"), root.filePath(QStringLiteral("tmp")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("QUORVANT_UPDATE_URL"), server.url(QStringLiteral("/feed.json")).toString());
        program.setProcessEnvironment(environment);
        program.setStandardInputFile(QProcess::nullDevice());
        // QProcess empties the file at each start, so after a second start() output() shows the
        // latest run.
        program.setStandardOutputFile(root.filePath(QStringLiteral("program.log")));
        program.setStandardErrorFile(root.filePath(QStringLiteral("program.log")));
        const QString executable = bundle() + QStringLiteral("/bin/quorvant");
        if (::geteuid() == 0) {
            // setpriv replaces itself with the program and keeps its process id, so signals sent
            // to that id reach the program directly. Clearing the groups drops those inherited
            // from root.
            program.start(QStringLiteral("setpriv"),
                          {QStringLiteral("--reuid=") + QString::number(user.pw_uid),
                           QStringLiteral("--regid=") + QString::number(user.pw_gid), QStringLiteral("--clear-groups"),
                           QStringLiteral("--"), executable});
        } else {
            program.start(executable, {});
        }
        ASSERT_TRUE(program.waitForStarted(giveUpMs));
    }

    // Waits for the update window and presses Return in it.
    void installFromTheWindow()
    {
        QString window;
        // The wait also ends when the program does, so a crash at launch is reported at once with
        // its output instead of after 30 seconds.
        ASSERT_TRUE(processEventsUntil(
            [&] {
                window = display
                             .run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                              QStringLiteral("--name"), QStringLiteral("^Quorvant$")})
                             .trimmed();
                return !window.isEmpty() || program.state() != QProcess::Running;
            },
            giveUpMs));
        ASSERT_FALSE(window.isEmpty()) << "no update window\n"
                                       << output().toStdString();
        // The key press goes to whichever window has the focus, so the activation must be complete
        // before Return is sent; --sync waits for that.
        display.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        display.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        EXPECT_EQ(server.requestsFor(QStringLiteral("/feed.json")).size(), 1);
    }

    // Hidden entries count too, so a work folder with a leading dot would be noticed. The bundle
    // itself is in the list, which makes one name the tidy state.
    QStringList leftBeside() const
    {
        return QDir(applications()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // The application object, before the server's thread needs one; the program under test
    // runs on a display of its own.
    struct ApplicationFirst {
        // Members are built in the order they are declared, so this one must stay above the
        // server.
        ApplicationFirst() { PrivateDesktop::widgetApplication(); }
    } applicationFirst;
    PrivateDesktop display;
    QTemporaryDir root;
    TestHttpServer server;
    ReleaseKit::SigningKey key;
    // Filled in only when the tests run as root; otherwise the program starts under the current
    // user and this is not read.
    passwd user{};
    QProcess program;
    qint64 started = 0; // the new build's process
    QString before;
};

TEST_F(UpdateInstallOnX11, ANewerSignedBuildReplacesTheBundleAndRunsFromTheSamePath)
{
    // The signature is made from the finished archive file, so the archive must not change after
    // this.
    server.answer(QStringLiteral("/Quorvant.zip.sig"), {.body = key.sign(archive())});
    start();
    installFromTheWindow();

    ASSERT_TRUE(program.waitForFinished(giveUpMs)) << "the program did not end for the swap";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << output().toStdString();
    const qint64 old = program.processId() > 0 ? program.processId() : -1;
    const QString executable = bundle() + QStringLiteral("/bin/quorvant");
    // The new build is not a child of this test, so it is found through the lock file. Its id goes
    // into a member so that TearDown() can stop it even if a later check fails.
    ASSERT_TRUE(processEventsUntil(
        [&] {
            started = lockHolder(lock());
            return started > 0 && started != old && executableOf(started) == executable;
        },
        giveUpMs))
        << "the new build is not running\n"
        << output().toStdString() << TestFiles::readAll(log()).toStdString();

    EXPECT_EQ(TestFiles::readAll(bundle() + QStringLiteral("/share/new-build")), "99.0\n");
    EXPECT_TRUE(TestFiles::readAll(bundle() + QStringLiteral("/Info.json")).contains("\"99.0\""));
    EXPECT_EQ(leftBeside(), QStringList{QStringLiteral("Quorvant.app")}) << "the old bundle or a work folder is left";
    EXPECT_TRUE(TestFiles::readAll(log()).contains("update 99.0 verified; swapping it in"));
    EXPECT_EQ(server.requestsFor(QStringLiteral("/Quorvant.zip")).size(), 1);
    EXPECT_EQ(server.requestsFor(QStringLiteral("/feed.json")).size(), 1) << "the new build checked again at once";
}

TEST_F(UpdateInstallOnX11, ABadSignatureLeavesTheBundleAsItWasAndSaysSo)
{
    // The signature is well formed but made with another key, so the match against the bundle's
    // public key is what fails.
    ReleaseKit::SigningKey stranger;
    server.answer(QStringLiteral("/Quorvant.zip.sig"), {.body = stranger.sign(archive())});
    start();
    installFromTheWindow();

    // Waits for the short text and checks the full reason afterwards, so a refusal for some other
    // reason fails right away instead of running into the time limit.
    ASSERT_TRUE(processEventsUntil([&] { return TestFiles::readAll(log()).contains("not installed"); }, giveUpMs))
        << output().toStdString();
    EXPECT_TRUE(TestFiles::readAll(log()).contains("update 99.0 not installed: the signature does not match the archive"));
    EXPECT_EQ(program.state(), QProcess::Running) << output().toStdString();
    EXPECT_EQ(treeOf(bundle()), before);
    EXPECT_EQ(leftBeside(), QStringList{QStringLiteral("Quorvant.app")});
    EXPECT_EQ(server.requestsFor(QStringLiteral("/Quorvant.zip")).size(), 1);
}

// An installation cut short leaves no work folder for good: SIGTERM quits in order and takes it
// along; after kill -9 the next start removes it.
class UpdateInstallInterrupted : public UpdateInstallOnX11, public ::testing::WithParamInterface<int> {};

TEST_P(UpdateInstallInterrupted, LeavesNoWorkFolder)
{
    const int signal = GetParam();
    server.answer(QStringLiteral("/Quorvant.zip.sig"), {.body = key.sign(archive())});
    // The server sends half of the archive and then stalls: of 40 MB, 20 would arrive. The
    // download cannot finish, so the signal is sure to land in the middle of it.
    server.answer(QStringLiteral("/Quorvant.zip"), {.bodyFile = archive(), .stallAfter = QFileInfo(archive()).size() / 2});
    start();
    installFromTheWindow();
    // True once a work folder beside the bundle holds a zip with at least one byte. A missing file
    // has size 0, so a folder just created does not count yet.
    const auto partial = [this] {
        for (const QString& name : leftBeside()) {
            if (name.startsWith(QStringLiteral("Quorvant-update-"))
                && QFileInfo(applications() + QLatin1Char('/') + name + QStringLiteral("/Quorvant.zip")).size() > 0)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(processEventsUntil(partial, giveUpMs)) << "no partial archive\n"
                                                       << output().toStdString();
    ::kill(pid_t(program.processId()), signal);
    ASSERT_TRUE(program.waitForFinished(giveUpMs));
    if (signal == SIGKILL) {
        // SIGKILL cannot be caught, so the program has no chance to tidy up: the bundle and the
        // work folder make two entries.
        EXPECT_EQ(leftBeside().size(), 2) << "kill -9 leaves the folder";
        // Nobody presses Return this time, so no new download begins and a folder still there
        // would be the old one. TearDown() ends this second run.
        start();
        EXPECT_TRUE(processEventsUntil(
            [this] { return TestFiles::readAll(log()).contains("left by an update that did not end"); }, giveUpMs))
            << output().toStdString();
    }
    // Holds for both signals: after SIGTERM the first run has tidied up itself, after SIGKILL the
    // second one has.
    EXPECT_EQ(leftBeside(), QStringList{QStringLiteral("Quorvant.app")}) << output().toStdString();
    EXPECT_EQ(treeOf(bundle()), before);
}

INSTANTIATE_TEST_SUITE_P(BySignal, UpdateInstallInterrupted, ::testing::Values(SIGTERM, SIGKILL),
                         [](const ::testing::TestParamInfo<int>& param) {
                             // Names the cases by signal, as in LeavesNoWorkFolder/SIGTERM, where
                             // gtest would otherwise number them 0 and 1.
                             return std::string(param.param == SIGTERM ? "SIGTERM" : "SIGKILL");
                         });

} // namespace
