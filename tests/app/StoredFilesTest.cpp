#include "app/Application.h"
#include "core/DiagnosticLog.h"
#include "modes/ModeRecipe.h"
#include "modes/ModeStore.h"
#include "modes/ModeTransfer.h"
#include "platform/AppCatalog.h"
#include "platform/Preferences.h"
#include "platform/QuitSignals.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/SimPlatform.h"
#include "settings/ModeEdit.h"
#include "settings/ModeListModel.h"
#include "shell/AppActions.h"
#include "shell/HandedFiles.h"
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
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

// The banner's two lines, or "- | -" when nothing was shown since the last call.
QString shownBanner(Application& application)
{
    QStringList shown;
    if (const HUDContent* content = application.hud().content()) {
        for (const QLabel* label : content->findChildren<QLabel*>())
            shown.append(label->text());
    }
    application.hud().show(QStringLiteral("-"), QStringLiteral("-"));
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
    leftAlone,   // stays what it is; one log line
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
            switch (outcome) {
            case Outcome::saveFails:
                EXPECT_GE(told(QStringLiteral("not saved:")), 2) << lines.join(QLatin1Char('\n')).toStdString();
                banner = QStringLiteral("Couldn't save %1 | Check that you can write to %2").arg(file.name, folder);
                // What the user changed is said at every save that fails; the time log, which
                // saves by itself every minute, says the first of a row.
                if (file.name != QStringLiteral("usage.json"))
                    again = banner;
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
    platform.catalog.addInstalled(InstalledApp{QStringLiteral("editor"), QStringLiteral("Editor"), {}, {}});
    Application application(platform, optionsOver(folder));
    ModeStore& store = application.store();
    AppActions& actions = application.actions();

    WindowSnapshot window;
    window.bundleID = QStringLiteral("editor");
    window.appName = QStringLiteral("Editor");
    window.title = QStringLiteral("Notes");
    window.setFrame(QRectF(100, 100, 400, 300));
    Mode shared;
    shared.id = QUuid::createUuid();
    shared.name = QStringLiteral("Shared");
    shared.windows = {window};
    const QString transferFile = QDir(folder).filePath(QStringLiteral("shared.quorvant"));
    {
        QFile file(transferFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(ModeTransfer::encode({shared})), ModeTransfer::encode({shared}).size());
    }
    ModeRecipe recipe;
    recipe.id = QStringLiteral("pair");
    recipe.name = QStringLiteral("Pair");
    recipe.layout = LayoutTemplate::split50;
    recipe.slots = {{QStringLiteral("editor")}};
    // The settings' Import, with the file chosen in its dialog.
    ModeTransfer importer(
        store, [&application](const QString& title, const QString& subtitle) { application.hud().show(title, subtitle); },
        [](const QString& title, const QString&) { std::cout << "alert: " << title.toStdString() << std::endl; },
        [](const QString&, const QString&) { return QString(); }, [&transferFile] { return transferFile; });
    ModeListModel list(store, ModeListModel::Readings{[] { return ScreenList(); }, [] { return 0.0; },
                                                      [] { return ShortcutModifier(); }});

    const std::pair<const char*, std::function<void()>> commands[] = {
        {"save new mode", [&] { actions.save(QStringLiteral("Lost"), {window}, std::nullopt); }},
        {"save new mode with a layout", [&] { actions.save(QStringLiteral("Tiled"), {window}, LayoutTemplate::split50); }},
        {"add ready-made mode", [&] { actions.addRecipe(recipe); }},
        {"import", [&] { importer.importModes(); }},
        {"hand-over",
         [&] {
             application.handedFiles().open({transferFile});
             // The import runs in a later turn of the event loop: until the banner changes.
             const QDeadlineTimer bound(20000);
             const auto title = [&application] {
                 return application.hud().content()->findChildren<QLabel*>().constFirst()->text();
             };
             while (title() == QStringLiteral("-") && !bound.hasExpired())
                 QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
         }},
        {"edit in the settings",
         [&] { ModeEdit(store, store.modes().constFirst().id).change([](Mode& mode) { mode.name += QLatin1Char('!'); }); }},
        {"reorder in the settings", [&] { list.move({store.modes().constLast().id}, 0); }},
        {"delete in the settings", [&] { store.deleteMode(store.modes().constFirst().id); }},
    };
    shownBanner(application);
    for (int round = 0; round < 2; ++round) {
        for (const auto& [name, command] : commands) {
            command();
            waitForSaves(store);
            std::cout << name << ": " << shownBanner(application).toStdString() << std::endl;
        }
    }
}

// A command whose save fails says so in its banner, never that it saved, and so does every
// failed save of the run, not just the first. Run as an unprivileged user (root writes a
// read-only file all the same).
TEST(StoredFiles, EveryCommandWhoseSaveFailsSaysSoEveryTime)
{
    const uid_t user = childUser(true);
    const gid_t group = childGroup(true);
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString home = base.filePath(QStringLiteral("home"));
    const QString folder = base.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString modesFile = QDir(folder).filePath(QStringLiteral("modes.json"));
    {
        QFile file(modesFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("[]"), 2);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(modesFile).constData(), 0444), 0);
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
    QFile file(modesFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArrayLiteral("[]"));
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
