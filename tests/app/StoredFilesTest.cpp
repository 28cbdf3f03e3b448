#include "app/Application.h"
#include "core/Banner.h"
#include "core/DiagnosticLog.h"
#include "modes/ModeRecipe.h"
#include "modes/ModeStore.h"
#include "modes/ModeTransfer.h"
#include "platform/AppCatalog.h"
#include "platform/LoginItem.h"
#include "platform/Preferences.h"
#include "platform/QuitSignals.h"
#include "platform/StoredFile.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/SimPlatform.h"
#include "settings/ModeEdit.h"
#include "settings/ModeListModel.h"
#include "settings/SettingsState.h"
#include "shell/AppActions.h"
#include "shell/HandedFiles.h"
#include "support/ApplicationOptions.h"
#include "support/ChildTest.h"
#include "support/LogMessages.h"
#include "support/TestApplication.h"
#include "support/TestFiles.h"
#include "timelog/TimeLog.h"
#include "ui/HUD.h"
#include "ui/HUDContent.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

// Every file the program keeps, each in turn made into something it cannot use, under an
// unprivileged user (root could write anywhere and hide the permission faults). The program
// runs in a child process, so a read or a write that blocks cannot hang the test program: the
// child is ended at the deadline and the row fails.

namespace {

// The data folder a child works in.
const char childVariable[] = "QUORVANT_TEST_STORED_FILES_FOLDER";

// The application's files in `folder`.
Application::Options optionsOver(const QString& folder)
{
    Application::Options options;
    options.dataFolder = folder;
    options.preferencesFile = QDir(folder).filePath(QStringLiteral("preferences.json"));
    return options;
}

// The banner's two lines, or "- | -" when nothing was shown since the last call (empty before
// any banner). What marks the banner as read is shown also while the notices are off.
QString shownBanner(Application& application)
{
    QStringList shown;
    if (const HUDContent* content = application.hud().content()) {
        for (const QLabel* label : content->findChildren<QLabel*>())
            shown.append(label->text());
    }
    application.hud().showFailure(QStringLiteral("-"), QStringLiteral("-"));
    return shown.join(QStringLiteral(" | "));
}

// The mode list is written on a thread of its own: until that write has ended and what
// happened to it has reached the banner, in a later turn of the event loop.
void waitForSaves(ModeStore& store)
{
    processEventsUntil([&store] { return !store.saving(); });
}

// Not a test of its own: the program run by the table test. It changes every stored file
// twice and says what the banner shows after each round.
TEST(StoredFilesChild, DISABLED_ChangesEveryFileTwice)
{
    const QString folder = qEnvironmentVariable(childVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the child of the table test";
    ensureApplication();
    SimPlatform platform;
    Application application(platform, optionsOver(folder));
    ModeStore& store = application.store();
    TimeLog& timeLog = application.timeLog();
    for (int round = 0; round < 2; ++round) {
        store.addMode(QStringLiteral("Round %1").arg(round), {}, std::nullopt);
        store.setLastApplied(store.modes().constLast().id);
        platform.fakeClock.advance(60s);
        timeLog.tick();
        application.preferences().setNumber(QStringLiteral("layoutGap"), round);
        application.log().append(QStringLiteral("round %1").arg(round));
        waitForSaves(store);

        std::cout << "banner: " << shownBanner(application).toStdString() << std::endl;
    }
}

enum class Fault {
    readOnly,
    noAccess,
    othersFile,
    pipe,
    zeroLink,
    folder,
    tooLarge,
    undecodable
};

enum class Outcome {
    saveFails,   // the bytes stay; every save logs a line and shows the banner
    leftAlone,   // stays what it is; one log line, then every save fails as above
    copiedAside, // the copy holds the bytes; one log line
    logRefused,  // (the log) stays what it is; standard error says so
    logRestarts, // (the log) deleted and begun anew, as any log over its size
    logAppended, // (the log) the bytes stay at its start
};

// Runs the child `test` over `folder` as `nobody` when this is root (as this user otherwise),
// ending it at a deadline far beyond any run that does not block.
ChildRun runChild(const QString& test, const QString& folder, const QString& home)
{
    QMap<QString, QString> environment{{QString::fromLatin1(childVariable), folder}};
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        environment.insert(QString::fromLatin1(variable), home);
    return runChildTest(test, environment, true);
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(StoredFiles, WhatCannotBeUsedIsLeftAloneToldAndNeverBlocks)
{
    if (const std::optional<QString> why = childCannotRun(true))
        GTEST_SKIP() << why->toStdString();
    const bool root = ::geteuid() == 0;
    const uid_t user = childUser(true);
    const gid_t group = childGroup(true);

    const struct {
        QString name;
        qint64 sizeLimit;
        QByteArray usable;
    } files[] = {
        {QStringLiteral("modes.json"), ModeStore::maxFileSize, Mode::encodeList({})},
        {QStringLiteral("usage.json"), TimeLog::maxFileSize,
         R"({"2026-03-01":{"6f1c2b3a-0000-4000-8000-00000000000a":60}})"},
        {QStringLiteral("preferences.json"), Preferences::maxFileSize, "{\n    \"layoutGap\": 4\n}\n"},
        {QStringLiteral("hotkeys.log"), DiagnosticLog::sizeLimit, "2026-03-01 08:00:00 +0000 earlier line\n"},
    };
    const struct {
        Fault fault;
        const char* what;
        Outcome store;
        Outcome log;
    } faults[] = {
        {Fault::readOnly, "read-only", Outcome::saveFails, Outcome::logRefused},
        {Fault::noAccess, "no access at all", Outcome::leftAlone, Outcome::logRefused},
        {Fault::othersFile, "another user's file", Outcome::saveFails, Outcome::logRefused},
        {Fault::pipe, "a pipe", Outcome::leftAlone, Outcome::logRefused},
        {Fault::zeroLink, "a link to /dev/zero", Outcome::leftAlone, Outcome::logRefused},
        {Fault::folder, "a folder", Outcome::leftAlone, Outcome::logRefused},
        {Fault::tooLarge, "over the size limit", Outcome::leftAlone, Outcome::logRestarts},
        {Fault::undecodable, "undecodable", Outcome::copiedAside, Outcome::logAppended},
    };

    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString home = base.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    for (const QString& owned : {base.path(), home})
        ASSERT_EQ(::chown(QFile::encodeName(owned).constData(), user, group), 0);

    int row = 0;
    for (const auto& file : files) {
        for (const auto& f : faults) {
            SCOPED_TRACE(file.name.toStdString() + ": " + f.what);
            if (f.fault == Fault::othersFile && !root) {
                std::cout << "skipped without root (no other user's file can be made): " << f.what << std::endl;
                continue;
            }
            const QString folder = base.filePath(QString::number(++row));
            const QString path = QDir(folder).filePath(file.name);
            const QByteArray native = QFile::encodeName(path);
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), user, group), 0);

            QByteArray original = file.usable;
            if (f.fault == Fault::undecodable)
                original = QByteArrayLiteral("\x89PNG\r\n\x1a\n{\"not\": [what it seems");
            if (f.fault == Fault::pipe) {
                ASSERT_EQ(::mkfifo(native.constData(), 0644), 0);
            } else if (f.fault == Fault::zeroLink) {
                ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
            } else if (f.fault == Fault::folder) {
                ASSERT_TRUE(QDir().mkdir(path));
            } else {
                QFile made(path);
                ASSERT_TRUE(made.open(QIODevice::WriteOnly));
                ASSERT_EQ(made.write(original), original.size());
                if (f.fault == Fault::tooLarge) { // sparse: no disk space taken
                    ASSERT_TRUE(made.resize(file.sizeLimit + 1));
                }
            }
            if (f.fault != Fault::othersFile) {
                ASSERT_EQ(::lchown(native.constData(), user, group), 0);
            }
            if (f.fault == Fault::readOnly || f.fault == Fault::noAccess) {
                ASSERT_EQ(::chmod(native.constData(), f.fault == Fault::readOnly ? 0444 : 0000), 0);
            }
            struct stat before {};
            ASSERT_EQ(::lstat(native.constData(), &before), 0);

            const ChildRun child =
                runChild(QStringLiteral("StoredFilesChild.DISABLED_ChangesEveryFileTwice"), folder, home);

            EXPECT_TRUE(child.finished) << "the child blocked or failed:\n"
                                        << child.output.toStdString() << child.errors.toStdString();
            if (!child.finished)
                continue;

            // What the user had is still there.
            const Outcome outcome = file.name == QStringLiteral("hotkeys.log") ? f.log : f.store;
            struct stat after {};
            ASSERT_EQ(::lstat(native.constData(), &after), 0);
            if (outcome != Outcome::logRestarts && outcome != Outcome::copiedAside) {
                EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
                EXPECT_EQ(after.st_mode, before.st_mode);
            }
            if (f.fault == Fault::tooLarge) {
                if (outcome != Outcome::logRestarts) {
                    EXPECT_EQ(after.st_size, file.sizeLimit + 1);
                }
            } else if (S_ISREG(before.st_mode)) {
                if (f.fault == Fault::noAccess) { // for this program, when it is not root
                    ASSERT_EQ(::chmod(native.constData(), 0400), 0);
                }
                QByteArray stayed = bytesOf(path);
                if (outcome == Outcome::copiedAside) {
                    const QStringList copies = QDir(folder).entryList(
                        {QFileInfo(path).completeBaseName() + QStringLiteral("-unreadable-*")}, QDir::Files);
                    ASSERT_EQ(copies.size(), 1) << copies.join(QLatin1Char(' ')).toStdString();
                    stayed = bytesOf(QDir(folder).filePath(copies.constFirst()));
                }
                if (outcome == Outcome::logAppended)
                    stayed.truncate(original.size());
                EXPECT_EQ(stayed, original);
            }

            // What happened is told, and a failed save to the user. (A broken log is not read
            // here: opening a pipe would block this program.)
            FakeClock clock;
            const QStringList lines =
                outcome == Outcome::logRefused ? QStringList() : logMessages(DiagnosticLog(folder, clock));
            const auto told = [&](const QString& words) {
                return lines.filter(path + QLatin1Char(' ') + words).size();
            };
            QString banner;
            QString again = QStringLiteral("- | -");
            if (outcome == Outcome::saveFails || outcome == Outcome::leftAlone) {
                EXPECT_GE(told(QStringLiteral("not saved:")), 2) << lines.join(QLatin1Char('\n')).toStdString();
                banner = QStringLiteral("Couldn't save %1 | Check that you can write to %2").arg(file.name, folder);
                // What the user changed is said at every save that fails; the time log, which
                // saves by itself every minute, says the first of a row.
                if (file.name != QStringLiteral("usage.json"))
                    again = banner;
            }
            switch (outcome) {
            case Outcome::saveFails:
                break;
            case Outcome::leftAlone:
                EXPECT_EQ(told(QStringLiteral("cannot be read (")), 1) << lines.join(QLatin1Char('\n')).toStdString();
                break;
            case Outcome::copiedAside:
                EXPECT_EQ(told(QStringLiteral("cannot be decoded: copied to")), 1)
                    << lines.join(QLatin1Char('\n')).toStdString();
                break;
            case Outcome::logRefused:
                EXPECT_TRUE(child.errors.contains(native + ": lines are not written")) << child.errors.toStdString();
                break;
            case Outcome::logRestarts:
            case Outcome::logAppended:
                EXPECT_EQ(lines.filter(QStringLiteral("round ")).size(), 2);
                break;
            }
            EXPECT_TRUE(child.output.contains("banner: " + banner.toUtf8() + "\nbanner: " + again.toUtf8() + "\n"))
                << child.output.toStdString();
        }
    }
}

namespace {

// The editor the commands below arrange; installed before the application object is made.
void installEditor(SimPlatform& platform)
{
    platform.catalog.addInstalled(InstalledApp{QStringLiteral("editor"), QStringLiteral("Editor"), {}, {}});
}

// Every command that saves the mode list, as the user gives it: each changes the list once.
// The edits need a mode in the list, the reorder two. The imports read a transfer file that
// this writes in `folder`.
class ListCommands {
public:
    using Command = std::pair<const char*, std::function<void()>>;

    ListCommands(Application& application, const QString& folder)
        : m_transferFile(QDir(folder).filePath(QStringLiteral("shared.quorvant")))
        , m_importer(
              application.store(),
              [&application](const QString& title, const QString& subtitle) { application.hud().show(title, subtitle); },
              [&application](const QString& title, const QString& subtitle) {
                  application.hud().showFailure(title, subtitle);
              },
              [](const QString& title, const QString&) { std::cout << "alert: " << title.toStdString() << std::endl; },
              [](const QString&, const QString&) { return QString(); }, [this] { return m_transferFile; })
        , m_list(application.store(), ModeListModel::Readings{[] { return ScreenList(); }, [] { return 0.0; },
                                                              [] { return ShortcutModifier(); }})
    {
        m_window.bundleID = QStringLiteral("editor");
        m_window.appName = QStringLiteral("Editor");
        m_window.title = QStringLiteral("Notes");
        m_window.setFrame(QRectF(100, 100, 400, 300));
        Mode shared;
        shared.id = QUuid::createUuid();
        shared.name = QStringLiteral("Shared");
        shared.windows = {m_window};
        m_written = TestFiles::writeAll(m_transferFile, ModeTransfer::encode({shared}));
        m_recipe.id = QStringLiteral("pair");
        m_recipe.name = QStringLiteral("Pair");
        m_recipe.layout = LayoutTemplate::split50;
        m_recipe.slots = {{QStringLiteral("editor")}};

        ModeStore* const store = &application.store();
        AppActions* const actions = &application.actions();
        m_commands = {
            {"save new mode", [this, actions] { actions->save(QStringLiteral("Lost"), {m_window}, std::nullopt); }},
            {"save new mode with a layout",
             [this, actions] { actions->save(QStringLiteral("Tiled"), {m_window}, LayoutTemplate::split50); }},
            {"add ready-made mode", [this, actions] { actions->addRecipe(m_recipe); }},
            {"import", [this] { m_importer.importModes(); }},
            {"hand-over",
             [this, &application] {
                 application.handedFiles().open({m_transferFile});
                 // The import runs in a later turn of the event loop: until the banner changes.
                 const QDeadlineTimer bound(20000);
                 const auto title = [&application] {
                     return application.hud().content()->findChildren<QLabel*>().constFirst()->text();
                 };
                 while (title() == QStringLiteral("-") && !bound.hasExpired())
                     QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
             }},
            {"edit in the settings",
             [store] {
                 ModeEdit(*store, store->modes().constFirst().id).change([](Mode& mode) { mode.name += QLatin1Char('!'); });
             }},
            {"reorder in the settings", [this, store] { m_list.move({store->modes().constLast().id}, 0); }},
            {"delete in the settings", [store] { store->deleteMode(store->modes().constFirst().id); }},
        };
    }

    bool ready() const { return m_written; }
    const std::vector<Command>& all() const { return m_commands; }

private:
    WindowSnapshot m_window;
    ModeRecipe m_recipe;
    QString m_transferFile;
    bool m_written = false;
    // The settings' Import, with the file chosen in its dialog.
    ModeTransfer m_importer;
    ModeListModel m_list;
    std::vector<Command> m_commands;
};

} // namespace

// Not a test of its own: the program run by the table test below, over a mode list it cannot
// write. It runs every command that saves the list, each twice, and says what the banner shows
// after each.
TEST(UnsavedCommandsChild, DISABLED_RunsEveryCommandThatSaves)
{
    const QString folder = qEnvironmentVariable(childVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the child of the table test";
    ensureApplication();
    SimPlatform platform;
    installEditor(platform);
    Application application(platform, optionsOver(folder));
    ModeStore& store = application.store();
    const ListCommands commands(application, folder);
    ASSERT_TRUE(commands.ready());
    shownBanner(application);
    for (int round = 0; round < 2; ++round) {
        for (const auto& [name, command] : commands.all()) {
            command();
            waitForSaves(store);
            std::cout << name << ": " << shownBanner(application).toStdString() << std::endl;
        }
    }
}

// A command whose save fails says so in its banner, never that it saved, and so does every
// failed save of the run, not just the first: also over a list that could not be read at the
// start, which no change may replace. Run as an unprivileged user (root writes a read-only file
// all the same).
TEST(StoredFiles, EveryCommandWhoseSaveFailsSaysSoEveryTime)
{
    const uid_t user = childUser(true);
    const gid_t group = childGroup(true);
    const struct {
        mode_t permissions;
        const char* what;
    } lists[] = {{0444, "read-only"}, {0000, "unreadable"}};
    for (const auto& list : lists) {
        SCOPED_TRACE(list.what);
        QTemporaryDir base;
        ASSERT_TRUE(base.isValid());
        const QString home = base.filePath(QStringLiteral("home"));
        const QString folder = base.filePath(QStringLiteral("data"));
        ASSERT_TRUE(QDir().mkpath(home));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString modesFile = QDir(folder).filePath(QStringLiteral("modes.json"));
        ASSERT_TRUE(TestFiles::writeAll(modesFile, "[]"));
        ASSERT_EQ(::chmod(QFile::encodeName(modesFile).constData(), list.permissions), 0);
        for (const QString& owned : {base.path(), home, folder, modesFile})
            ASSERT_EQ(::chown(QFile::encodeName(owned).constData(), user, group), 0);

        const ChildRun child =
            runChild(QStringLiteral("UnsavedCommandsChild.DISABLED_RunsEveryCommandThatSaves"), folder, home);
        ASSERT_TRUE(child.finished) << child.output.toStdString() << child.errors.toStdString();

        const QString failed = QStringLiteral("Couldn't save modes.json | Check that you can write to ") + folder;
        const char* const commands[] = {"save new mode", "save new mode with a layout", "add ready-made mode",
                                        "import", "hand-over", "edit in the settings",
                                        "reorder in the settings", "delete in the settings"};
        const QStringList said = QString::fromUtf8(child.output).split(QLatin1Char('\n'));
        for (const char* command : commands) {
            SCOPED_TRACE(command);
            const QString prefix = QString::fromLatin1(command) + QStringLiteral(": ");
            const QStringList rounds =
                said.filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(prefix)));
            EXPECT_EQ(rounds.join(QLatin1Char('\n')).toStdString(),
                      QStringList(2, prefix + failed).join(QLatin1Char('\n')).toStdString());
        }
        FakeClock clock;
        EXPECT_GE(logMessages(DiagnosticLog(folder, clock)).filter(modesFile + QStringLiteral(" not saved:")).size(),
                  qsizetype(std::size(commands)) * 2);
        EXPECT_EQ(TestFiles::readAll(modesFile), QByteArrayLiteral("[]"));
    }
}

// A failure is no notice of a command done: with the notices turned off, every save that fails
// still says so in the banner: the mode list's at each command that saves it, the settings'
// at each change (the one that turns the notices off too), the time log's. A folder in the
// file's place makes every save fail, also for root.
TEST(StoredFiles, AFailedSaveIsShownWhileNoticesAreOff)
{
    ensureApplication();
    for (const char* name : {"modes.json", "preferences.json", "usage.json"}) {
        SCOPED_TRACE(name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(QDir().mkdir(path));
        SimPlatform platform;
        installEditor(platform);
        Application application(platform, optionsOver(folder.path()));
        ModeStore& store = application.store();
        SettingsState& settings = application.settings();
        const ListCommands commands(application, folder.path());
        ASSERT_TRUE(commands.ready());
        const Banner::Text failed = Banner::saveFailed(path);
        const QString failure = failed.title + QStringLiteral(" | ") + failed.subtitle;
        shownBanner(application);

        settings.setShowHUD(false);
        ASSERT_FALSE(HUD::isEnabled(application.preferences()));
        if (QByteArrayView(name) == "preferences.json") {
            EXPECT_EQ(shownBanner(application).toStdString(), failure.toStdString()) << "turning the notices off";
            settings.setGap(12);
            EXPECT_EQ(shownBanner(application).toStdString(), failure.toStdString()) << "a later change";
        } else if (QByteArrayView(name) == "usage.json") {
            TimeLog& timeLog = application.timeLog();
            store.addMode(QStringLiteral("Timed"), {}, std::nullopt);
            store.setLastApplied(store.modes().constLast().id);
            waitForSaves(store);
            shownBanner(application);
            platform.fakeClock.advance(60s);
            timeLog.tick();
            EXPECT_EQ(shownBanner(application).toStdString(), failure.toStdString());
        } else {
            EXPECT_EQ(shownBanner(application).toStdString(), "- | -") << "the settings were saved";
            for (const auto& [command, run] : commands.all()) {
                run();
                waitForSaves(store);
                EXPECT_EQ(shownBanner(application).toStdString(), failure.toStdString()) << command;
            }
        }
        // What is a notice stays off.
        application.hud().show(QStringLiteral("Notice"), QStringLiteral("Off"));
        EXPECT_EQ(shownBanner(application).toStdString(), "- | -");
    }
}

// --- A full disk ---------------------------------------------------------------------------

namespace {

// The folder the full-disk child mounts its small file systems in.
const char fullDiskVariable[] = "QUORVANT_TEST_FULL_DISK_FOLDER";

// What a row writes: less than a buffered file write holds back until the file is closed
// (16 KiB), and more, so that the bytes meet the full disk at the close and at the write.
constexpr qsizetype writtenSizes[] = {9 * 1024, 40 * 1024};
// The room left on the disk: none, and less than either size.
constexpr qint64 freeSpaces[] = {0, 4096};

enum class Written {
    modes,
    preferences,
    usage,
    autostart
};

struct FullDiskWriter {
    const char* name;
    Written file;
    const char* command; // one of ListCommands, for the mode list
};

const FullDiskWriter fullDiskWriters[] = {
    {"save", Written::modes, "save new mode"},
    {"save with a layout", Written::modes, "save new mode with a layout"},
    {"gallery", Written::modes, "add ready-made mode"},
    {"import", Written::modes, "import"},
    {"hand-over", Written::modes, "hand-over"},
    {"rename", Written::modes, "edit in the settings"},
    {"reorder", Written::modes, "reorder in the settings"},
    {"delete", Written::modes, "delete in the settings"},
    {"settings toggle", Written::preferences, nullptr},
    {"the minute's usage save", Written::usage, nullptr},
    {"start at log-in", Written::autostart, nullptr},
};

QString fullDiskRow(const FullDiskWriter& writer, qsizetype size, qint64 free)
{
    return QStringLiteral("%1, %2 KiB written, %3 KiB free").arg(QString::fromLatin1(writer.name)).arg(size / 1024).arg(free / 1024);
}

// A mode list of at least `size` bytes.
QList<Mode> modesOfSize(qsizetype size)
{
    QList<Mode> modes;
    while (modes.size() < 2 || Mode::encodeList(modes).size() < size) {
        Mode mode;
        mode.id = QUuid::createUuid();
        mode.name = QStringLiteral("Mode %1").arg(modes.size() + 1);
        WindowSnapshot window;
        window.bundleID = QStringLiteral("editor");
        window.appName = QStringLiteral("Editor");
        window.title = QStringLiteral("Chapter %1").arg(modes.size() + 1);
        window.setFrame(QRectF(0, 0, 800, 600));
        mode.windows = {window};
        modes.append(mode);
    }
    return modes;
}

// A time log of at least `size` bytes: days of forty modes each.
QByteArray usageOfSize(qsizetype size)
{
    QJsonObject days;
    for (QDate day(2026, 1, 1); QJsonDocument(days).toJson(QJsonDocument::Compact).size() < size; day = day.addDays(1)) {
        QJsonObject seconds;
        for (int k = 0; k < 40; ++k)
            seconds.insert(Mode::idText(QUuid::createUuid()), 60);
        days.insert(TimeLog::key(day), seconds);
    }
    return QJsonDocument(days).toJson(QJsonDocument::Compact);
}

// Every name under `folder`, hidden ones too.
QStringList namesUnder(const QString& folder)
{
    QStringList names;
    QDirIterator found(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (found.hasNext())
        names.append(found.next());
    names.sort();
    return names;
}

// Fills the file system of `folder` until `free` bytes are left; what is left otherwise.
qint64 fillUntil(const QString& folder, qint64 free)
{
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QStringLiteral("filler")));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    const QByteArray block(64 * 1024, 'x');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    struct stat status {};
    const bool filled = free == 0 || (::fstat(fd, &status) == 0 && ::ftruncate(fd, status.st_size - free) == 0);
    ::close(fd);
    if (!filled)
        return -1;
    struct statvfs room {};
    if (::statvfs(QFile::encodeName(folder).constData(), &room) != 0)
        return -1;
    return qint64(room.f_bavail) * qint64(room.f_frsize);
}

// The row's files in the data folder of `options`, each of at least `size` bytes, and the
// log on the disk around it (`outside`), where what it says can be written. False when one
// cannot be written.
bool writeFullDiskFiles(const Application::Options& options, const QString& outside, const QList<Mode>& modes,
                        qsizetype size)
{
    const QString folder = options.dataFolder;
    const QString log = QDir(outside).filePath(QStringLiteral("hotkeys.log"));
    // An unknown preference is kept as it is.
    const QJsonObject preferences{{QStringLiteral("padding"), QString(size, QLatin1Char('p'))}};
    return TestFiles::writeAll(log, {}) && QFile::link(log, QDir(folder).filePath(QStringLiteral("hotkeys.log")))
        && TestFiles::writeAll(QDir(folder).filePath(QStringLiteral("modes.json")), Mode::encodeList(modes))
        && TestFiles::writeAll(QDir(folder).filePath(QStringLiteral("usage.json")), usageOfSize(size))
        && TestFiles::writeAll(options.preferencesFile, QJsonDocument(preferences).toJson())
        // A copy that was moved: the entry of this one replaces it.
        && TestFiles::writeAll(options.autostartEntry,
                               "[Desktop Entry]\nType=Application\nName=Quorvant\nExec=/old/place/quorvant\n");
}

// One row, over the small file system mounted at `outside`/disk: the program started on it,
// every file in its own form, then the disk filled to `free` bytes and the writer's command
// given. What went wrong; nothing when all did as it should.
QStringList saveOnAFullDisk(const FullDiskWriter& writer, qsizetype size, qint64 free, const QString& outside)
{
    const Application::Options options = optionsIn(QDir(outside).filePath(QStringLiteral("disk")));
    const QString folder = options.dataFolder;
    const QList<Mode> modes = modesOfSize(size);
    if (!writeFullDiskFiles(options, outside, modes, size))
        return {QStringLiteral("the files could not be made")};

    SimPlatform platform;
    installEditor(platform);
    Application application(platform, options);
    ModeStore& store = application.store();
    const ListCommands commands(application, outside);
    if (!commands.ready())
        return {QStringLiteral("the transfer file could not be made")};
    // Starting at log-in for a program whose path is as long as the row's size.
    LoginItem loginItem(options.autostartEntry,
                        QStringLiteral("/opt/") + QString(size, QLatin1Char('q')) + QStringLiteral("/quorvant"));
    SettingsState settings(SettingsState::Services{application.preferences(), loginItem, {}, {}});
    store.setLastApplied(modes.constFirst().id);
    platform.fakeClock.advance(60s);
    application.timeLog().tick();
    settings.setSnapEnabled(true);
    waitForSaves(store);

    const QString path = writer.file == Written::preferences ? options.preferencesFile
                       : writer.file == Written::autostart   ? options.autostartEntry
                       : writer.file == Written::usage       ? QDir(folder).filePath(QStringLiteral("usage.json"))
                                                             : QDir(folder).filePath(QStringLiteral("modes.json"));
    QStringList problems;
    if (const qint64 left = fillUntil(folder, free); left != free)
        problems.append(QStringLiteral("%1 bytes free, not %2").arg(left).arg(free));
    const QByteArray before = TestFiles::readAll(path);
    const QStringList namesBefore = namesUnder(folder);
    FakeClock clock;
    const DiagnosticLog log(outside, clock);
    const qsizetype toldBefore = logMessages(log).size();
    shownBanner(application);

    if (writer.command) {
        for (const auto& [name, command] : commands.all()) {
            if (QByteArrayView(name) == QByteArrayView(writer.command))
                command();
        }
    } else if (writer.file == Written::preferences) {
        settings.setSnapEnabled(false);
    } else if (writer.file == Written::usage) {
        platform.fakeClock.advance(60s);
        application.timeLog().tick();
    } else {
        settings.setLaunchAtLogin(true);
    }
    waitForSaves(store);

    if (const QByteArray after = TestFiles::readAll(path); after != before)
        problems.append(QStringLiteral("the file went from %1 to %2 bytes").arg(before.size()).arg(after.size()));
    if (const QStringList names = namesUnder(folder); names != namesBefore)
        problems.append(QStringLiteral("files before: %1; after: %2")
                            .arg(namesBefore.join(QLatin1Char(' ')), names.join(QLatin1Char(' '))));
    if (writer.file == Written::autostart) {
        if (!settings.loginError() || settings.launchAtLogin())
            problems.append(QStringLiteral("the General page does not say it failed"));
        return problems;
    }
    const Banner::Text failed = Banner::saveFailed(path);
    if (const QString banner = shownBanner(application); banner != failed.title + QStringLiteral(" | ") + failed.subtitle)
        problems.append(QStringLiteral("the banner says \"%1\"").arg(banner));
    const QStringList told = logMessages(log).mid(toldBefore);
    if (told.filter(path + QStringLiteral(" not saved: ")).isEmpty())
        problems.append(QStringLiteral("the log says: %1").arg(told.join(QStringLiteral("; "))));
    return problems;
}

} // namespace

// Not a test of its own: the program run by the full-disk test, in a mount namespace of its
// own, where it mounts a small file system for each row (saveOnAFullDisk) and says what went
// wrong in it.
TEST(FullDiskChild, DISABLED_SavesOnAFullDisk)
{
    const QString base = qEnvironmentVariable(fullDiskVariable);
    if (base.isEmpty())
        GTEST_SKIP() << "runs only as the child of the full-disk test";
    std::cout << "in a namespace of its own" << std::endl;
    ensureApplication();
    int row = 0;
    for (const FullDiskWriter& writer : fullDiskWriters) {
        for (const qsizetype size : writtenSizes) {
            for (const qint64 free : freeSpaces) {
                const QString outside = QDir(base).filePath(QString::number(++row));
                const QByteArray disk = QFile::encodeName(QDir(outside).filePath(QStringLiteral("disk")));
                ASSERT_TRUE(QDir().mkpath(QFile::decodeName(disk)));
                if (::mount("tmpfs", disk.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") != 0) {
                    std::cout << "cannot mount a file system: " << std::strerror(errno) << std::endl;
                    return;
                }
                const QStringList problems = saveOnAFullDisk(writer, size, free, outside);
                ::umount2(disk.constData(), MNT_DETACH);
                std::cout << "row " << fullDiskRow(writer, size, free).toStdString() << ": "
                          << (problems.isEmpty() ? QStringLiteral("ok") : problems.join(QStringLiteral("; "))).toStdString()
                          << std::endl;
            }
        }
    }
}

// Every file the program keeps, written by each command that writes it, on a disk with no room
// left or too little: the file stays byte for byte as it was, the failure is said as a failed
// save is, and no other file is left behind. The child mounts its small file systems in a
// mount namespace of its own, so that nothing is seen outside it; where namespaces or mounts
// are not allowed, the test is skipped.
TEST(StoredFiles, AFullDiskLeavesEveryFileAsItWasAndSaysSo)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    QStringList launcher{QStringLiteral("unshare"), QStringLiteral("--mount"), QStringLiteral("--propagation"),
                         QStringLiteral("private")};
    if (::geteuid() != 0)
        launcher.insert(1, QStringLiteral("--map-root-user"));
    const ChildRun child = runChildTest(QStringLiteral("FullDiskChild.DISABLED_SavesOnAFullDisk"),
                                        {{QString::fromLatin1(fullDiskVariable), base.path()}}, false, 600000, launcher);
    if (!child.output.contains("in a namespace of its own")) {
        const QByteArray why = child.errors.trimmed();
        GTEST_SKIP() << "no mount namespace can be made here: "
                     << (why.isEmpty() ? QByteArrayLiteral("unshare could not be started") : why).toStdString();
    }
    if (const qsizetype at = child.output.indexOf("cannot mount a file system"); at >= 0)
        GTEST_SKIP() << child.output.mid(at).trimmed().toStdString();
    EXPECT_TRUE(child.finished) << child.output.toStdString() << child.errors.toStdString();

    const QStringList lines = QString::fromUtf8(child.output).split(QLatin1Char('\n'));
    for (const FullDiskWriter& writer : fullDiskWriters) {
        for (const qsizetype size : writtenSizes) {
            for (const qint64 free : freeSpaces) {
                const QString prefix = QStringLiteral("row ") + fullDiskRow(writer, size, free) + QStringLiteral(": ");
                const QStringList said = lines.filter(prefix);
                EXPECT_EQ(said.join(QLatin1Char('\n')).toStdString(), (prefix + QStringLiteral("ok")).toStdString());
            }
        }
    }
}

// --- A start -------------------------------------------------------------------------------

namespace {

// The identity and last change of the file at `path` (not followed), to tell whether it was
// written.
QString stamp(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("missing");
    return QStringLiteral("%1 %2 %3.%4")
        .arg(status.st_ino)
        .arg(status.st_size)
        .arg(status.st_mtim.tv_sec)
        .arg(status.st_mtim.tv_nsec);
}

// The program's start over `folder`, as far as it reads and writes its files, then what came
// of it: the modes read, the banner (empty when none was shown), whether "modes.json" was
// written and each failed save the log tells.
void startAndTell(const QString& folder)
{
    const QString modesFile = QDir(folder).filePath(QStringLiteral("modes.json"));
    const QString before = stamp(modesFile);
    {
        SimPlatform platform;
        Application application(platform, optionsOver(folder));
        application.writeDiagnostics();
        ModeStore& store = application.store();
        application.timeLog();
        waitForSaves(store);
        std::cout << "modes: " << store.modes().size() << std::endl;
        std::cout << "banner: " << shownBanner(application).toStdString() << std::endl;
    }
    std::cout << "modes.json: " << (stamp(modesFile) == before ? "kept" : "written") << std::endl;
    FakeClock clock;
    for (const QString& line : logMessages(DiagnosticLog(folder, clock)).filter(QStringLiteral(" not saved: ")))
        std::cout << "told: " << line.toStdString() << std::endl;
}

// What a start that changes nothing says: the modes it read, and nothing else.
QByteArray quietStart(qsizetype modes)
{
    return "modes: " + QByteArray::number(modes) + "\nbanner: \nmodes.json: kept\n";
}

} // namespace

// Not a test of its own: the start run by the tests below.
TEST(StartChild, DISABLED_Starts)
{
    const QString folder = qEnvironmentVariable(childVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the child of a start test";
    ensureApplication();
    startAndTell(folder);
}

// Not a test of its own: a start on a full disk, in a mount namespace of its own, where it
// mounts a small file system, puts a user's files on it in the program's own form and fills it.
TEST(StartChild, DISABLED_StartsOnAFullDisk)
{
    const QString base = qEnvironmentVariable(fullDiskVariable);
    if (base.isEmpty())
        GTEST_SKIP() << "runs only as the child of a start test";
    std::cout << "in a namespace of its own" << std::endl;
    ensureApplication();
    const QByteArray disk = QFile::encodeName(QDir(base).filePath(QStringLiteral("disk")));
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(disk)));
    if (::mount("tmpfs", disk.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") != 0) {
        std::cout << "cannot mount a file system: " << std::strerror(errno) << std::endl;
        return;
    }
    const QString folder = QFile::decodeName(disk);
    const qsizetype size = 40 * 1024;
    const QList<Mode> modes = modesOfSize(size);
    ASSERT_TRUE(writeFullDiskFiles(optionsIn(folder), base, modes, size));
    ASSERT_EQ(fillUntil(folder, 0), 0);
    std::cout << "listed: " << modes.size() << std::endl;
    startAndTell(folder);
    ::umount2(disk.constData(), MNT_DETACH);
}

// A start writes the mode list back only when that changes the file: a list already in the
// program's own form is left as it is, and no save fails for it over a read-only folder or on
// a full disk, where nothing was lost. The read-only folder is tried as an unprivileged user
// (root writes there all the same).
TEST(StoredFiles, AStartThatChangesNothingWritesNothing)
{
    const uid_t user = childUser(true);
    const gid_t group = childGroup(true);
    const QList<Mode> modes = modesOfSize(4096);
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "a read-only folder" : "a folder it may write");
        QTemporaryDir base;
        ASSERT_TRUE(base.isValid());
        const QString home = base.filePath(QStringLiteral("home"));
        const QString folder = base.filePath(QStringLiteral("data"));
        ASSERT_TRUE(QDir().mkpath(home));
        ASSERT_TRUE(QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString modesFile = QDir(folder).filePath(QStringLiteral("modes.json"));
        const QString logFile = QDir(folder).filePath(QStringLiteral("hotkeys.log"));
        ASSERT_TRUE(TestFiles::writeAll(modesFile, Mode::encodeList(modes)));
        ASSERT_TRUE(TestFiles::writeAll(logFile, {}));
        for (const QString& owned : {base.path(), home, folder, modesFile, logFile})
            ASSERT_EQ(::chown(QFile::encodeName(owned).constData(), user, group), 0);
        if (readOnly) {
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        }

        const ChildRun child = runChild(QStringLiteral("StartChild.DISABLED_Starts"), folder, home);
        ASSERT_TRUE(child.finished) << child.output.toStdString() << child.errors.toStdString();
        EXPECT_TRUE(child.output.contains(quietStart(modes.size())) && !child.output.contains("told: "))
            << child.output.toStdString();
        EXPECT_EQ(TestFiles::readAll(modesFile), Mode::encodeList(modes));
    }

    SCOPED_TRACE("a full disk");
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    QStringList launcher{QStringLiteral("unshare"), QStringLiteral("--mount"), QStringLiteral("--propagation"),
                         QStringLiteral("private")};
    if (::geteuid() != 0)
        launcher.insert(1, QStringLiteral("--map-root-user"));
    const ChildRun child = runChildTest(QStringLiteral("StartChild.DISABLED_StartsOnAFullDisk"),
                                        {{QString::fromLatin1(fullDiskVariable), base.path()}}, false, 60000, launcher);
    if (!child.output.contains("in a namespace of its own"))
        GTEST_SKIP() << "no mount namespace can be made here: " << child.errors.trimmed().toStdString();
    if (const qsizetype at = child.output.indexOf("cannot mount a file system"); at >= 0)
        GTEST_SKIP() << child.output.mid(at).trimmed().toStdString();
    ASSERT_TRUE(child.finished) << child.output.toStdString() << child.errors.toStdString();
    const qsizetype listed = child.output.mid(child.output.indexOf("listed: ") + 8).split('\n').constFirst().toLongLong();
    EXPECT_GT(listed, 0);
    EXPECT_TRUE(child.output.contains(quietStart(listed)) && !child.output.contains("told: ")) << child.output.toStdString();
}

namespace {

// The stored file a save cut short writes.
const char killedSaveVariable[] = "QUORVANT_TEST_KILLED_SAVE";
const QByteArray killedSaveBytes = QByteArrayLiteral("what a save cut short was writing");

// From now on, this process is killed (SIGSYS) the moment any thread renames a file: as a save
// is when it is killed between writing its new file and putting it in the file's place. For a
// child process only. False when the kernel refuses.
bool killedAtRename()
{
    std::vector<sock_filter> filter{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    for (const long call : {
#ifdef __NR_rename
             long(__NR_rename),
#endif
             long(__NR_renameat), long(__NR_renameat2)}) {
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(call), 0, 1));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
        && ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

} // namespace

// Not a test of its own: a save of the file QUORVANT_TEST_KILLED_SAVE names, killed between
// writing its new file and putting that in the file's place.
TEST(KilledSaveChild, DISABLED_IsKilledBeforeItsNewFileTakesThePlace)
{
    const QString path = qEnvironmentVariable(killedSaveVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the child of a start test";
    ASSERT_TRUE(killedAtRename()) << std::strerror(errno);
    std::cout << "saving" << std::endl;
    const std::optional<QString> failed = StoredFile::replace(path, killedSaveBytes);
    std::cout << "not killed: " << failed.value_or(QStringLiteral("saved")).toStdString() << std::endl;
}

// A save cut short by a kill, between naming its new file and putting it in the file's place,
// leaves that file (a whole copy of the list) beside the file it replaces, under a name of the
// program's own: "modes.json.quorvant-new-Ab12Cd". The next start removes such files of each
// stored file before anything saves, and nothing else: not a link, a folder or a pipe under such
// a name, another user's file, a name that only looks like one, a person's copy beside the file
// ("modes.json.backup", also a name of six letters or digits such as other programs give their
// temporary files), nor the new file of a save that another running copy is still writing
// (which holds it locked). With modes.json a link into a folder of dotfiles, all this holds
// beside the file the link leads to, where saves write. The leftovers of real saves, killed,
// go too. The start runs as an unprivileged user, who may remove any file of its own folder,
// another user's too.
TEST(StoredFiles, AStartRemovesWhatSavesCutShortLeftAndNothingElse)
{
    const bool root = ::geteuid() == 0;
    const uid_t user = childUser(true);
    const gid_t group = childGroup(true);
    enum class Kind {
        file,
        link,
        folder,
        pipe,
        othersFile,
        locked
    };
    // Each the name of `file` (the file modes.json leads to, for "modes.json") and `ending`,
    // beside it.
    const struct {
        const char* file;
        const char* ending;
        Kind kind;
        bool removed;
    } entries[] = {
        {"modes.json", ".quorvant-new-Ab12Cd", Kind::file, true},
        {"modes.json", ".quorvant-new-zzzzzz", Kind::file, true},
        {"usage.json", ".quorvant-new-000000", Kind::file, true},
        {"preferences.json", ".quorvant-new-QRVTqr", Kind::file, true},
        {"diagnostics.txt", ".quorvant-new-a1B2c3", Kind::file, true},
        {"modes.json", ".quorvant-new-link01", Kind::link, false},
        {"modes.json", ".quorvant-new-fold01", Kind::folder, false},
        {"modes.json", ".quorvant-new-pipe01", Kind::pipe, false},
        {"modes.json", ".quorvant-new-other1", Kind::othersFile, false},
        {"modes.json", ".quorvant-new-writes", Kind::locked, false},
        {"modes.json", ".quorvant-new-abc12", Kind::file, false},
        {"modes.json", ".quorvant-new-abc1234", Kind::file, false},
        {"modes.json", ".quorvant-new-ab-c12", Kind::file, false},
        {"modes.json", ".quorvant-newAb12Cd", Kind::file, false},
        {"modes.json", ".Quorvant-new-Ab12Cd", Kind::file, false},
        {"modes.json", "Xquorvant-new-Ab12Cd", Kind::file, false},
        {"Modes.json", ".quorvant-new-Ab12Cd", Kind::file, false},
        {"notes.json", ".quorvant-new-Ab12Cd", Kind::file, false},
        {"hotkeys.log", ".quorvant-new-Ab12Cd", Kind::file, false},
        {"modes-unreadable-1767225600.json", ".quorvant-new-Ab12Cd", Kind::file, false},
        {"modes.json", ".backup", Kind::file, false},
        {"modes.json", ".HandMd", Kind::file, false},
        {"modes.json", ".v2024a", Kind::file, false},
        {"modes.json", ".Ab12Cd", Kind::file, false},
        {"usage.json", ".backup", Kind::file, false},
        {"preferences.json", ".saved1", Kind::file, false},
        {"diagnostics.txt", ".a1B2c3", Kind::file, false},
    };
    const char* const killedSaves[] = {"modes.json", "usage.json", "preferences.json", "diagnostics.txt"};

    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "modes.json a link into a folder of dotfiles" : "modes.json in the data folder");
        QTemporaryDir base;
        ASSERT_TRUE(base.isValid());
        const QString home = base.filePath(QStringLiteral("home"));
        const QString folder = base.filePath(QStringLiteral("data"));
        const QString dotfiles = base.filePath(QStringLiteral("dotfiles"));
        const QString elsewhere = base.filePath(QStringLiteral("elsewhere.json"));
        const QString modesFile = QDir(folder).filePath(QStringLiteral("modes.json"));
        // The file saves of modes.json replace.
        const QString modesTarget = linked ? QDir(dotfiles).filePath(QStringLiteral("qv-modes.json")) : modesFile;
        ASSERT_TRUE(QDir().mkpath(home));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(dotfiles));
        ASSERT_TRUE(QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray list = Mode::encodeList(modesOfSize(1024));
        ASSERT_TRUE(TestFiles::writeAll(modesTarget, list));
        ASSERT_TRUE(!linked || QFile::link(modesTarget, modesFile));
        ASSERT_TRUE(TestFiles::writeAll(elsewhere, list));
        for (const QString& owned : {base.path(), home, folder, dotfiles, modesTarget})
            ASSERT_EQ(::chown(QFile::encodeName(owned).constData(), user, group), 0);
        const auto besideFile = [&](const char* file) {
            return QLatin1String(file) == QLatin1String("modes.json") ? modesTarget
                                                                      : QDir(folder).filePath(QString::fromLatin1(file));
        };

        int held = -1; // the locked file, open here while the start runs
        QStringList made;
        for (const auto& entry : entries) {
            const QString path = besideFile(entry.file) + QString::fromLatin1(entry.ending);
            made.append(path);
            const QByteArray native = QFile::encodeName(path);
            switch (entry.kind) {
            case Kind::link:
                ASSERT_TRUE(QFile::link(elsewhere, path));
                break;
            case Kind::folder:
                ASSERT_TRUE(QDir().mkdir(path));
                break;
            case Kind::pipe:
                ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
                break;
            case Kind::file:
            case Kind::othersFile:
            case Kind::locked:
                ASSERT_TRUE(TestFiles::writeAll(path, list));
                break;
            }
            if (entry.kind == Kind::locked) {
                held = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
                ASSERT_GE(held, 0);
                ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
            }
            if (entry.kind != Kind::othersFile) {
                ASSERT_EQ(::lchown(native.constData(), user, group), 0);
            }
        }

        // A save of each file, killed, as the user of the start: what it leaves is a whole new
        // file beside the file (the one modes.json leads to), and nothing else.
        QStringList leftovers;
        for (const char* file : killedSaves) {
            SCOPED_TRACE(file);
            const QString path = QDir(folder).filePath(QString::fromLatin1(file));
            const QString besideFolder = QFileInfo(besideFile(file)).path();
            const QStringList before = namesUnder(besideFolder);
            const ChildRun child = runChildTest(QStringLiteral("KilledSaveChild.DISABLED_IsKilledBeforeItsNewFileTakesThePlace"),
                                                {{QString::fromLatin1(killedSaveVariable), path}}, true);
            ASSERT_TRUE(!child.finished && child.output.contains("saving\n") && !child.output.contains("not killed"))
                << child.output.toStdString() << child.errors.toStdString();
            QStringList left = namesUnder(besideFolder);
            for (const QString& name : before)
                left.removeOne(name);
            ASSERT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
            EXPECT_TRUE(QFileInfo(left.constFirst()).fileName().startsWith(QFileInfo(besideFile(file)).fileName()));
            EXPECT_EQ(TestFiles::readAll(left.constFirst()), killedSaveBytes);
            leftovers.append(left.constFirst());
        }

        const ChildRun child = runChild(QStringLiteral("StartChild.DISABLED_Starts"), folder, home);
        ::close(held);
        ASSERT_TRUE(child.finished) << child.output.toStdString() << child.errors.toStdString();

        for (qsizetype k = 0; k < made.size(); ++k) {
            const auto& entry = entries[k];
            if (entry.kind == Kind::othersFile && !root)
                continue; // this user's file: no other user's can be made
            SCOPED_TRACE(made[k].toStdString());
            const QFileInfo after(made[k]);
            EXPECT_EQ(!after.exists() && !after.isSymLink(), entry.removed);
            if (entry.kind == Kind::link) {
                EXPECT_TRUE(after.isSymLink());
            }
        }
        for (const QString& leftover : leftovers)
            EXPECT_FALSE(QFileInfo::exists(leftover)) << leftover.toStdString();
        EXPECT_EQ(TestFiles::readAll(elsewhere), list);
        EXPECT_EQ(TestFiles::readAll(modesFile), list);
        EXPECT_EQ(QFileInfo(modesFile).isSymLink(), linked);
    }
}

// --- The last edit at an orderly quit ------------------------------------------------------

namespace {

const char quitWayVariable[] = "QUORVANT_TEST_QUIT_WAY";

// Enough modes that writing their list takes a while: an exit that does not wait for it
// leaves the file as it was.
QList<Mode> longList()
{
    QList<Mode> modes;
    for (int k = 0; k < 1500; ++k) {
        Mode mode;
        mode.id = QUuid(static_cast<uint>(k + 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
        mode.name = QStringLiteral("Mode %1").arg(k);
        for (int w = 0; w < 8; ++w) {
            WindowSnapshot window;
            window.bundleID = QStringLiteral("org.example.App%1").arg(w);
            window.appName = QStringLiteral("App %1").arg(w);
            window.title = QStringLiteral("Document %1 of a mode with a long list").arg(w);
            window.setFrame(QRectF(w * 100, 40, 800, 600));
            mode.windows.append(window);
        }
        modes.append(mode);
    }
    return modes;
}

} // namespace

// Not a test of its own: the program run by the quit test. It renames the first mode and quits
// at once, the way QUORVANT_TEST_QUIT_WAY names, then ends as the program's main() does: the
// application object is never destroyed.
TEST(QuitChild, DISABLED_EditsAndQuits)
{
    const QString folder = qEnvironmentVariable(childVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the child of the quit test";
    ensureApplication();
    const QuitSignals quitSignals;
    SimPlatform platform;
    auto* const application = new Application(platform, optionsOver(folder));
    ModeStore& store = application->store();
    Mode renamed = store.modes().constFirst();
    renamed.name = QStringLiteral("Renamed");
    store.setMode(0, renamed);
    if (qEnvironmentVariable(quitWayVariable) == QStringLiteral("signal"))
        ::raise(SIGTERM);
    else
        QTimer::singleShot(0, application->popoverActions().quit);
    QCoreApplication::exec();
    std::cout << "quit" << std::endl;
    std::_Exit(0);
}

// The mode list is written on a thread of its own; a quit from the tray or by the session's
// signal waits for the latest list before the program ends.
TEST(StoredFiles, AnOrderlyQuitWritesTheLastEditFirst)
{
    const QList<Mode> modes = longList();
    QList<Mode> edited = modes;
    edited.first().name = QStringLiteral("Renamed");
    for (const char* way : {"tray", "signal"}) {
        SCOPED_TRACE(way);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString modesFile = folder.filePath(QStringLiteral("modes.json"));
        ASSERT_TRUE(TestFiles::writeAll(modesFile, Mode::encodeList(modes)));

        const ChildRun child = runChildTest(
            QStringLiteral("QuitChild.DISABLED_EditsAndQuits"),
            {{QString::fromLatin1(childVariable), folder.path()}, {QString::fromLatin1(quitWayVariable), way}}, false);
        ASSERT_TRUE(child.finished) << child.output.toStdString() << child.errors.toStdString();
        ASSERT_TRUE(child.output.contains("quit\n")) << child.output.toStdString();
        EXPECT_TRUE(TestFiles::readAll(modesFile) == Mode::encodeList(edited)) << "the last edit is not in the file";
    }
}
