// The program itself on a private display with a window manager: a second start with a
// transfer file hands the file to the running instance and ends; the running instance imports
// it and opens the settings window. The program gets throw-away configuration, data and
// runtime folders whose preferences say the welcome guide was finished. Where the runtime folder
// is unfit for the socket, the lock in the data folder still keeps a second start from running.

#include "support/OtherUser.h"
#include "support/PrivateDesktop.h"
#include "support/ProcessControl.h"
#include "support/ProgramBundle.h"
#include "support/TestFiles.h"

#include "modes/Mode.h"
#include "platform/SingleInstance.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int giveUpMs = 20000;

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = giveUpMs)
{
    return ProcessControl::waitUntil(condition, timeoutMs);
}

using ProcessControl::stop;

// A transfer file holding one mode, which it returns.
Mode writeTransferFile(const QString& path)
{
    Mode mode;
    mode.id = QUuid::createUuid();
    mode.name = QStringLiteral("Brought along ✈️");
    mode.windows = {WindowSnapshot{QStringLiteral("org.example.Editor"), QStringLiteral("Editor"),
                                   QStringLiteral("notes.txt"), 0, 40, 60, 800, 600}};
    const QJsonObject transfer{{QStringLiteral("format"), QStringLiteral("quorvant-modes")},
                               {QStringLiteral("version"), 1},
                               {QStringLiteral("modes"), QJsonArray{mode.toJson()}}};
    EXPECT_TRUE(TestFiles::writeAll(path, QJsonDocument(transfer).toJson()));
    return mode;
}

// The process id written in the lock file; 0 while there is none.
qint64 lockHolder(const QString& lockPath)
{
    qint64 pid = 0;
    QLockFile(lockPath).getLockInfo(&pid, nullptr, nullptr);
    return pid;
}

class FileHandOverOnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test program's one application object; the program under test runs on a
        // display of its own, so its windows never meet the other tests'.
        PrivateDesktop::widgetApplication();
        ASSERT_TRUE(display.isRunning()) << display.problem().toStdString();
        ASSERT_TRUE(home.isValid());
        QDir root(home.path());
        for (const char* sub : {"config/Quorvant", "data", "cache", "runtime", "files"})
            ASSERT_TRUE(root.mkpath(QString::fromLatin1(sub)));
        ASSERT_TRUE(QFile::setPermissions(runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        ASSERT_TRUE(TestFiles::writeAll(home.filePath(QStringLiteral("config/Quorvant/preferences.json")),
                                        "{\"onboarded\": true}\n"));
    }

    void TearDown() override
    {
        stop(second);
        stop(first);
    }

    QString runtime() const { return home.filePath(QStringLiteral("runtime")); }
    QString modesFile() const { return home.filePath(QStringLiteral("data/Quorvant/modes.json")); }

    // The program's environment, its XDG folders below `root`.
    QProcessEnvironment environment(const QString& root) const
    {
        QProcessEnvironment environment = display.environment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return environment;
    }

    // Starts `command` (the program and its arguments) with its output going to `log`.
    static void launch(QProcess& program, const QStringList& command, const QProcessEnvironment& environment,
                       const QString& log)
    {
        program.setProcessEnvironment(environment);
        program.setStandardInputFile(QProcess::nullDevice());
        program.setStandardOutputFile(log);
        program.setStandardErrorFile(log);
        program.start(command.first(), command.mid(1));
    }

    void start(QProcess& program, const QStringList& arguments, const QString& log)
    {
        launch(program, QStringList{QStringLiteral(QUORVANT_PROGRAM)} + arguments, environment(home.path()),
               home.filePath(log));
    }

    QString log(const char* name) const
    {
        return QString::fromUtf8(TestFiles::readAll(home.filePath(QString::fromLatin1(name))));
    }

    // The windows of this display whose title is exactly `title`, visible ones only.
    QString visibleWindowsTitled(const QString& title) const
    {
        return display.run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                       QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')})
            .trimmed();
    }

    // How many windows the window manager lists with exactly this title.
    int managedWindowsTitled(const QString& title) const
    {
        const QStringList lines =
            display.run(QStringLiteral("wmctrl"), {QStringLiteral("-l")}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        int count = 0;
        for (const QString& line : lines) {
            // "<id> <desktop> <host> <title>"
            if (line.section(QLatin1Char(' '), 0, 2, QString::SectionSkipEmpty).size() < line.size()
                && line.section(QLatin1Char(' '), 3, -1, QString::SectionSkipEmpty) == title)
                ++count;
        }
        return count;
    }

    PrivateDesktop display;
    QTemporaryDir home;
    QProcess first;
    QProcess second;
};

TEST_F(FileHandOverOnX11, ASecondStartHandsItsFileToTheRunningInstance)
{
    start(first, {}, QStringLiteral("first.log"));
    ASSERT_TRUE(first.waitForStarted(giveUpMs));
    const SingleInstance paths(home.filePath(QStringLiteral("data/Quorvant")), runtime());
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(paths.socketPath()) || first.state() != QProcess::Running; }));
    ASSERT_EQ(first.state(), QProcess::Running) << log("first.log").toStdString();
    EXPECT_TRUE(QFileInfo::exists(paths.lockPath()));
    EXPECT_TRUE(visibleWindowsTitled(QStringLiteral("Quorvant Settings")).isEmpty());

    const QString file = home.filePath(QStringLiteral("files/from the other machine.quorvant"));
    const Mode mode = writeTransferFile(file);

    start(second, {file}, QStringLiteral("second.log"));
    ASSERT_TRUE(second.waitForFinished(giveUpMs)) << "the second start does not end";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << log("second.log").toStdString();

    std::optional<QList<Mode>> stored;
    EXPECT_TRUE(waitUntil([&] {
        stored = Mode::decodeList(TestFiles::readAll(modesFile()));
        return stored && !stored->isEmpty();
    })) << "the running instance imported nothing\n"
        << log("first.log").toStdString();
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 1);
    EXPECT_EQ(stored->first().name, mode.name);
    EXPECT_NE(stored->first().id, mode.id) << "an imported mode gets an id of its own";
    EXPECT_EQ(stored->first().windows, mode.windows);

    EXPECT_TRUE(waitUntil([&] { return !visibleWindowsTitled(QStringLiteral("Quorvant Settings")).isEmpty(); }))
        << "no settings window\n"
        << display.run(QStringLiteral("wmctrl"), {QStringLiteral("-l")}).toStdString();
    EXPECT_EQ(first.state(), QProcess::Running) << "the running instance is still there";

    // The end of the session (SIGTERM) quits it in order: its lock and its socket are gone.
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(giveUpMs));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0) << log("first.log").toStdString();
    EXPECT_FALSE(QFileInfo::exists(paths.lockPath()));
    EXPECT_FALSE(QFileInfo::exists(paths.socketPath()));
}

// Both starts run as an unprivileged user: the superuser would pass every permission check, and
// the folders made here by the superuser are then another user's.
TEST_F(FileHandOverOnX11, WhateverTheRuntimeFolderOnlyTheFirstStartRuns)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "running the program as another user needs the superuser";
    const passwd* found = ::getpwnam("nobody");
    ASSERT_NE(found, nullptr);
    const passwd user = *found;
    // nobody may not enter the checkout: the program and the sanitizers' files, where it can.
    if (const std::optional<QString> why = OtherUser::unavailable(QStringLiteral(QUORVANT_PROGRAM)))
        GTEST_SKIP() << why->toStdString();
    const QString program = *OtherUser::reachableProgram(QStringLiteral(QUORVANT_PROGRAM));
    const QString fallback = QStringLiteral("tmp/quorvant-") + QString::number(user.pw_uid);
    const auto folder = [](mode_t mode) {
        return [mode](const QString& path) {
            return QDir().mkpath(path) && ::chmod(QFile::encodeName(path).constData(), mode) == 0;
        };
    };
    const auto usersFolder = [&user](mode_t mode) {
        return [&user, mode](const QString& path) {
            const QByteArray native = QFile::encodeName(path);
            return QDir().mkpath(path) && ::chown(native.constData(), user.pw_uid, user.pw_gid) == 0
                && ::chmod(native.constData(), mode) == 0;
        };
    };
    const struct {
        const char* what;
        // Whether $XDG_RUNTIME_DIR names the runtime folder; otherwise it is unset.
        bool variable;
        // The runtime folder, below the case's own home.
        QString runtime;
        // Prepares the runtime folder, as the superuser.
        std::function<bool(const QString&)> prepare;
        // What the second start says after the runtime folder's path; empty when it hands over.
        QString refusal;
    } cases[] = {
        {"unset, a private folder made in the temporary folder", false, fallback, [](const QString&) { return true; }, {}},
        {"writable by others", true, QStringLiteral("runtime"), usersFolder(0777),
         QStringLiteral(" is not private to this user")},
        {"unset, the temporary folder's being another user's", false, fallback, folder(0700),
         QStringLiteral(" is not private to this user")},
        {"missing, and the folder above it another user's", true, QStringLiteral("closed/runtime"),
         [&](const QString& path) { return folder(0755)(QFileInfo(path).absolutePath()); },
         QStringLiteral(" cannot be made (")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        QDir folders(root.path());
        for (const char* sub : {"config/Quorvant", "data", "cache", "tmp", "files"})
            ASSERT_TRUE(folders.mkpath(QString::fromLatin1(sub)));
        ASSERT_TRUE(TestFiles::writeAll(root.filePath(QStringLiteral("config/Quorvant/preferences.json")),
                                        "{\"onboarded\": true}\n"));
        const QString file = root.filePath(QStringLiteral("files/handed.quorvant"));
        const Mode mode = writeTransferFile(file);
        ASSERT_TRUE(ProgramBundle::giveTree(root.path(), user.pw_uid, user.pw_gid));
        const QString runtime = root.filePath(c.runtime);
        ASSERT_TRUE(c.prepare(runtime));

        QProcessEnvironment environment = *OtherUser::readableSanitizerOptions(this->environment(root.path()));
        environment.insert(QStringLiteral("HOME"), root.path());
        environment.insert(QStringLiteral("TMPDIR"), root.filePath(QStringLiteral("tmp")));
        if (c.variable)
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        else
            environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        const QStringList asUser{QStringLiteral("setpriv"), QStringLiteral("--reuid=") + QString::number(user.pw_uid),
                                 QStringLiteral("--regid=") + QString::number(user.pw_gid),
                                 QStringLiteral("--clear-groups"), QStringLiteral("--"), program};
        const QString firstLog = root.filePath(QStringLiteral("first.log"));
        const QString secondLog = root.filePath(QStringLiteral("second.log"));
        const QString lock = root.filePath(QStringLiteral("data/Quorvant/quorvant.lock"));

        launch(first, asUser, environment, firstLog);
        ASSERT_TRUE(first.waitForStarted(giveUpMs));
        ASSERT_TRUE(waitUntil([&] { return lockHolder(lock) == first.processId() || first.state() != QProcess::Running; }))
            << TestFiles::readAll(firstLog).toStdString();
        ASSERT_EQ(first.state(), QProcess::Running) << TestFiles::readAll(firstLog).toStdString();

        launch(second, asUser + QStringList{file}, environment, secondLog);
        ASSERT_TRUE(second.waitForFinished(giveUpMs)) << "the second start does not end";
        const QString said = QString::fromUtf8(TestFiles::readAll(secondLog));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(first.state(), QProcess::Running) << TestFiles::readAll(firstLog).toStdString();
        EXPECT_EQ(lockHolder(lock), first.processId());

        const QString modes = root.filePath(QStringLiteral("data/Quorvant/modes.json"));
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(second.exitCode(), 0) << said.toStdString();
            std::optional<QList<Mode>> stored;
            EXPECT_TRUE(waitUntil([&] {
                stored = Mode::decodeList(TestFiles::readAll(modes));
                return stored && !stored->isEmpty();
            })) << "the running instance imported nothing\n"
                << TestFiles::readAll(firstLog).toStdString();
            EXPECT_TRUE(stored && stored->size() == 1 && stored->first().name == mode.name);
        } else {
            EXPECT_NE(second.exitCode(), 0);
            // Qt may warn about the runtime folder first, while the application object is made.
            const QString lastLine = said.trimmed().split(QLatin1Char('\n')).last();
            EXPECT_TRUE(lastLine.startsWith(QStringLiteral("Quorvant is already running, and files cannot be handed "
                                                           "over to it: ")
                                            + runtime + c.refusal))
                << said.toStdString();
            EXPECT_FALSE(QFileInfo::exists(modes)) << "the second start imported the file itself";
        }
        stop(first);
    }
}

} // namespace

// Files of one hand-over that cannot be imported share one alert, and it holds no hot key back:
// ⌃⌥S, with no window on this display to save, answers with an alert of its own beside it.
TEST_F(FileHandOverOnX11, MissingFilesShareOneAlertThatLeavesTheHotKeysWorking)
{
    start(first, {}, QStringLiteral("first.log"));
    ASSERT_TRUE(first.waitForStarted(giveUpMs));
    const SingleInstance paths(home.filePath(QStringLiteral("data/Quorvant")), runtime());
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(paths.socketPath()) || first.state() != QProcess::Running; }));
    ASSERT_EQ(first.state(), QProcess::Running) << log("first.log").toStdString();
    ASSERT_EQ(managedWindowsTitled(QStringLiteral("Quorvant")), 0);

    QStringList missing;
    for (int at = 1; at <= 25; ++at)
        missing.append(home.filePath(QStringLiteral("files/missing %1.quorvant").arg(at)));
    start(second, missing, QStringLiteral("second.log"));
    ASSERT_TRUE(second.waitForFinished(giveUpMs)) << "the second start does not end";
    EXPECT_EQ(second.exitCode(), 0) << log("second.log").toStdString();

    const QString alertTitle = QStringLiteral("Quorvant");
    ASSERT_TRUE(waitUntil([&] { return managedWindowsTitled(alertTitle) > 0; }))
        << "no alert\n"
        << display.run(QStringLiteral("wmctrl"), {QStringLiteral("-l")}).toStdString();
    EXPECT_EQ(managedWindowsTitled(alertTitle), 1);

    // A press in the moment the window manager takes in the new window can be lost before it
    // reaches any client; press again now and then. A key held back behind the alert would
    // never answer, however often it is pressed.
    QDeadlineTimer nextPress;
    EXPECT_TRUE(waitUntil([&] {
        if (managedWindowsTitled(alertTitle) >= 2)
            return true;
        if (nextPress.hasExpired()) {
            display.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+s")});
            nextPress.setRemainingTime(3000);
        }
        return false;
    }))
        << "the hot key waits behind the alert\n"
        << display.run(QStringLiteral("wmctrl"), {QStringLiteral("-l")}).toStdString() << log("first.log").toStdString();
}
