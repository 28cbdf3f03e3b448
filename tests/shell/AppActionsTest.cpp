/*
 * Drives AppActions, which applies, saves, undoes and snaps, against a simulated desktop and
 * checks the results a user could notice: frames, banners, beeps, alerts, stored modes and log
 * lines. A command does its first part at once and leaves the rest on ManualWorkQueues, so a test
 * calls it, checks the state in between, and then moves on with runDue(), advance() or runAll().
 * Commands is the common fixture, whose hooks record beeps, alerts and save requests; Undo extends
 * it with two ready modes. Order matters throughout, because many cases are about a second command
 * arriving before the first one's queued work.
 */
#include "support/LogMessages.h"
#include "support/SimCommandServices.h"
#include "support/TestApplication.h"

#include "app/CommandWindows.h"
#include "core/DiagnosticLog.h"
#include "core/Localized.h"
#include "core/WindowIds.h"
#include "modes/Focus.h"
#include "modes/InstalledAppCache.h"
#include "modes/ModeExtras.h"
#include "modes/ModeRecipe.h"
#include "modes/ModeStore.h"
#include "modes/ModeTransfer.h"
#include "modes/WindowEngine.h"
#include "modes/WindowService.h"
#include "platform/DesktopPicture.h"
#include "platform/Preferences.h"
#include "platform/ShortcutsFolder.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/ManualWorkQueues.h"
#include "platform/sim/SimAppCatalog.h"
#include "platform/sim/SimDesktop.h"
#include "services/ProblemReport.h"
#include "shell/AppActions.h"
#include "shell/AutoSwitch.h"
#include "shell/HandedFiles.h"
#include "shell/WindowHost.h"
#include "ui/HUD.h"
#include "ui/HUDContent.h"
#include "ui/SaveModeView.h"
#include "ui/SaveModel.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>

using namespace std::chrono_literals;

namespace {

// The bundle ID doubles as the application name and the index is fixed at 0, which is enough for
// applications with one window each.
WindowSnapshot snapshot(const QString& bundleID, const QString& title, const QRectF& frame)
{
    WindowSnapshot window;
    window.bundleID = bundleID;
    window.appName = bundleID;
    window.title = title;
    window.index = 0;
    window.setFrame(frame);
    return window;
}

// How a window reacts to moves, set up by `set`.
SimStubbornness stubborn(const std::function<void(SimStubbornness&)>& set)
{
    // Starts from the default behaviour, so `set` names only the traits that differ.
    SimStubbornness stubbornness;
    set(stubbornness);
    return stubbornness;
}

SimAppSpec appSpec(qint64 pid, const QString& bundleID)
{
    SimAppSpec spec;
    spec.pid = pid;
    spec.bundleID = bundleID;
    return spec;
}

Mode modeOf(const QString& name, const QList<WindowSnapshot>& windows)
{
    Mode mode;
    // Each call makes a new ID, so two modes with equal names and windows are still different
    // modes when a test compares against lastApplied().
    mode.id = QUuid::createUuid();
    mode.name = name;
    mode.windows = windows;
    return mode;
}

// The two start frames do not overlap: the editor spans x 100 to 500 and the browser 600 to 1100.
// Tests compare against them to prove that nothing moved or that an undo brought a window back.
const QRectF editorStart(100, 100, 400, 300);
const QRectF browserStart(600, 200, 500, 400);

// The services are a base class and so are built before the members, which lets the initialiser of
// `actions` call services().
class Commands : public ::testing::Test, protected SimCommandServices {
protected:
    void SetUp() override
    {
        ensureApplication();
        ASSERT_TRUE(folder.isValid());
        // A problem report is only recorded as its note; an empty reportNotes means that none was
        // offered.
        problems.setPresenter([this](const QString& note) { reportNotes.append(note); });
        actions.setOnboardingHook([this] { ++onboardingShown; });
    }

    // Runs while the members still exist, so a save window that a test left open is closed before
    // `actions` goes away.
    void TearDown() override { host.close(AppActions::saveWindowID); }

    // Two applications with one window each, at known frames.
    void addEditorAndBrowser()
    {
        // Process IDs 10 and 11 are taken here, so tests that add further applications start at
        // 12. No focus is set: a test that snaps by hot key has to call setFocus() itself.
        editor = sim.addApp(appSpec(10, QStringLiteral("editor")));
        browser = sim.addApp(appSpec(11, QStringLiteral("browser")));
        editorWindow = sim.addWindow(editor, SimWindowSpec{QStringLiteral("Notes"), editorStart});
        browserWindow = sim.addWindow(browser, SimWindowSpec{QStringLiteral("Docs"), browserStart});
    }

    QList<QRectF> frames() const { return {frameOf(editorWindow), frameOf(browserWindow)}; }
    // A window that no longer exists gives an empty rectangle, so a comparison with a real frame
    // fails cleanly instead of reading an empty optional.
    QRectF frameOf(WindowId window) const { return sim.windowFrame(window).value_or(QRectF()); }

    // The banner's title and subtitle; empty before the first banner.
    QStringList banner() const
    {
        QStringList texts;
        if (hud.content()) {
            // The labels come in the order in which they were added to the content, so the tests
            // can compare title and subtitle by position.
            for (const QLabel* label : hud.content()->findChildren<QLabel*>())
                texts.append(label->text());
        }
        return texts;
    }

    // The log's messages without their dates.
    QStringList logLines() const
    {
        return logMessages(log);
    }

    // The command lines: the engine writes its own placement lines beside them.
    QStringList commandLines() const
    {
        QStringList lines;
        for (const QString& line : logLines()) {
            if (line.startsWith(QLatin1String("apply ")) || line.startsWith(QLatin1String("snap ")))
                lines.append(line);
        }
        return lines;
    }

    void storeModes(int count)
    {
        QList<Mode> modes;
        // The modes are named M1, M2 and so on and hold no windows. setModes() replaces the whole
        // list, so the store then holds exactly `count` modes whatever was there before.
        for (int k = 0; k < count; ++k)
            modes.append(modeOf(QStringLiteral("M%1").arg(k + 1), {}));
        store.setModes(modes);
    }

    int onboardingShown = 0;
    int beeps = 0;
    QList<QStringList> alerts;
    QList<QList<WindowSnapshot>> saveWindows;
    QStringList reportNotes;

    // Declared after the records its hooks write to, so it is destroyed before them. The save hook
    // drops the save and cancel callbacks it receives and returns a plain widget; tests with this
    // object therefore call save() and cancelSave() directly.
    AppActions actions{
        services(),
        AppActions::Hooks{[this] { ++beeps; },
                          [this](const QString& message, const QString& informative) {
                              alerts.append({message, informative});
                          },
                          [this](const QList<WindowSnapshot>& captured, AppActions::SaveHandler,
                                 std::function<void()>) {
                              saveWindows.append(captured);
                              return std::make_unique<QWidget>();
                          }}};

    AppHandle editor;
    AppHandle browser;
    // Both IDs stay 0 until addEditorAndBrowser() has run.
    WindowId editorWindow = 0;
    WindowId browserWindow = 0;
};

TEST_F(Commands, WithoutThePermissionEveryWindowCommandOpensTheGuideAndChangesNothing)
{
    addEditorAndBrowser();
    // Gives each command something to act on: a mode to apply, a layout to undo and an application
    // for the popover. What stops them is then the missing permission and not a lack of work.
    const Mode work = modeOf(QStringLiteral("Work"), {snapshot(QStringLiteral("editor"), QStringLiteral("Notes"),
                                                               QRectF(0, 30, 700, 800))});
    store.setModes({work});
    store.setLayoutBeforeSwitch(QList<WindowSnapshot>{snapshot(QStringLiteral("editor"), QString(), editorStart)});
    actions.setLastFrontApp(editor);
    sim.setTrusted(false);

    struct Case {
        const char* name;
        std::function<void()> command;
        // The log lines expected of the command; saving, undoing and the popover snap write none
        // even when they are refused.
        QStringList lines;
    };
    const QList<Case> cases{
        {"apply", [&] { actions.apply(work, true); }, {QStringLiteral("apply Work trusted=false")}},
        {"apply by position", [&] { actions.apply(0, true); }, {QStringLiteral("apply Work trusted=false")}},
        {"save", [&] { actions.saveNewMode(); }, {}},
        {"undo", [&] { actions.undoLastSwitch(); }, {}},
        {"snap", [&] { actions.snap(SnapAction::leftHalf); }, {QStringLiteral("snap leftHalf trusted=false")}},
        {"popover snap", [&] { actions.snapFromPopover(SnapAction::rightHalf); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with an empty log, so the comparison below sees this command's lines
        // alone.
        QFile::remove(log.filePath());
        const int before = onboardingShown;
        c.command();
        // Runs whatever a command may have queued, so that a late effect would also show in the
        // checks after the loop.
        queues.runAll();
        EXPECT_EQ(onboardingShown, before + 1);
        EXPECT_EQ(logLines(), c.lines);
    }

    EXPECT_FALSE(store.lastApplied());
    EXPECT_TRUE(store.layoutBeforeSwitch()) << "the undo layout stays";
    EXPECT_FALSE(store.usedShortcut());
    EXPECT_EQ(autoSwitch.quietUntil(), std::chrono::milliseconds::min()) << "no hold-off";
    EXPECT_EQ(hud.panel(), nullptr) << "no banner";
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(host.window(AppActions::saveWindowID), nullptr);
    EXPECT_TRUE(sim.requests(SimRequest::Kind::activate).isEmpty());
    EXPECT_EQ(frames(), (QList<QRectF>{editorStart, browserStart}));
}

TEST_F(Commands, ASwitchPlacesTheWindowsAndThenNamesTheModeWithWhatItReadBack)
{
    addEditorAndBrowser();
    // Chat and Music are not in the mode, so they are the two applications the switch hides and
    // the banner counts.
    const AppHandle chat = sim.addApp(appSpec(12, QStringLiteral("chat")));
    const WindowId chatWindow = sim.addWindow(chat, SimWindowSpec{QStringLiteral("Chat"), QRectF(50, 50, 300, 300)});
    const AppHandle music = sim.addApp(appSpec(13, QStringLiteral("music")));
    sim.addWindow(music, SimWindowSpec{QStringLiteral("Music"), QRectF(80, 80, 300, 300)});
    const QRectF editorTarget(0, 30, 700, 800);
    const QRectF browserTarget(720, 30, 700, 800);
    Mode work = modeOf(QStringLiteral("Work"), {snapshot(QStringLiteral("editor"), QStringLiteral("Notes"), editorTarget),
                                                snapshot(QStringLiteral("browser"), QStringLiteral("Docs"), browserTarget)});
    work.symbol = QStringLiteral("🧠");
    work.hideOtherApps = true;

    // Moves the clock off zero, so the hold-off is seen to count from the moment of the switch: 5
    // s plus 8 s gives 13 s.
    clock.advance(5s);
    actions.apply(work, false);
    EXPECT_EQ(commandLines(), QStringList{QStringLiteral("apply Work trusted=true")}) << "the name without its symbol";
    EXPECT_EQ(autoSwitch.quietUntil(), 5s + 8s);
    EXPECT_EQ(store.lastApplied(), work.id);
    EXPECT_FALSE(store.usedShortcut());
    // From here to runAll() the test looks at the gap between the two halves of a switch: the
    // active mode, the hold-off and the log line are set at once, while the capture, the placement
    // and the banner are still queued.
    EXPECT_EQ(frames(), (QList<QRectF>{editorStart, browserStart})) << "nothing has moved yet";
    EXPECT_FALSE(store.layoutBeforeSwitch()) << "the capture arrives later";
    EXPECT_EQ(hud.panel(), nullptr) << "the banner waits for the windows";

    queues.runAll();
    EXPECT_EQ(frames(), (QList<QRectF>{editorTarget, browserTarget}));
    ASSERT_TRUE(store.layoutBeforeSwitch());
    // The capture covers all four windows, including the two that are hidden afterwards, because
    // it is taken before the switch changes anything.
    EXPECT_EQ(store.layoutBeforeSwitch()->size(), 4);
    EXPECT_EQ(banner(), (QStringList{QStringLiteral("🧠 Work mode is on"), QStringLiteral("2 apps arranged · 2 hidden")}));

    // A mode that hides nothing shows the arranged count alone.
    const Mode reading = modeOf(QStringLiteral("Reading"),
                                {snapshot(QStringLiteral("browser"), QStringLiteral("Docs"), editorTarget)});
    actions.apply(reading, false);
    queues.runAll();
    // The count is put into a fixed text, so one application also reads "1 apps".
    EXPECT_EQ(banner(), (QStringList{QStringLiteral("Reading mode is on"), QStringLiteral("1 apps arranged")}));

    // A window manager that keeps its own layout (a tiling one) neither moves nor minimises:
    // the banner says so instead of repeating what was asked.
    SimStubbornness tiled;
    tiled.ignoresMoves = true;
    tiled.ignoresMinimize = true;
    // The editor refuses its move and Chat refuses to be minimised. Of the two placements only the
    // browser's can then be confirmed, which gives "1 apps arranged" and no hidden count.
    sim.setStubborn(editorWindow, tiled);
    sim.setStubborn(chatWindow, tiled);
    // Chat was hidden by the first switch; it has to be visible again before this switch can try
    // to put it away.
    sim.unhide(chat);
    Mode tiledMode = modeOf(QStringLiteral("Tiled"),
                            {snapshot(QStringLiteral("editor"), QStringLiteral("Notes"), QRectF(40, 40, 600, 600)),
                             snapshot(QStringLiteral("browser"), QStringLiteral("Docs"), browserTarget)});
    tiledMode.hideOtherApps = true;
    actions.apply(tiledMode, false);
    queues.runAll();
    EXPECT_EQ(banner(), (QStringList{QStringLiteral("Tiled mode is on"), QStringLiteral("1 apps arranged")}));
    EXPECT_TRUE(logLines().contains(QStringLiteral("chat was not minimised")));

    // The banner belongs to the latest switch: one that came before the result drops it.
    actions.apply(work, false);
    actions.apply(reading, false);
    queues.runAll();
    EXPECT_EQ(banner(), (QStringList{QStringLiteral("Reading mode is on"), QStringLiteral("1 apps arranged")}));
}

TEST_F(Commands, LinksAndShortcutRunOnlyWhenTheModeIsNotActiveButQuittingRunsEveryTime)
{
    addEditorAndBrowser();
    const AppHandle chat = sim.addApp(appSpec(12, QStringLiteral("chat")));
    sim.addWindow(chat, SimWindowSpec{QStringLiteral("Chat"), QRectF(50, 50, 300, 300)});
    // Chat stays running after a request to quit, so there is still an application to ask at the
    // second switch.
    sim.setRefusesToQuit(chat, true);
    Mode work = modeOf(QStringLiteral("Work"), {snapshot(QStringLiteral("editor"), QStringLiteral("Notes"), editorStart)});
    work.openItems = QStringList{QStringLiteral("https://example.com/board")};
    work.quitApps = QList<AppRef>{AppRef{QStringLiteral("chat"), QStringLiteral("Chat")}};
    const Mode other = modeOf(QStringLiteral("Other"), {snapshot(QStringLiteral("browser"), QStringLiteral("Docs"), browserStart)});

    actions.apply(work, false);
    // Called before any queued work has run: apply() marks the mode active at once, so this second
    // call already finds it active. It opens no link again but does send a second quit request.
    actions.apply(work, false);
    queues.runAll();
    EXPECT_EQ(opened.size(), 1) << "already active the second time";
    EXPECT_EQ(sim.requests(SimRequest::Kind::terminate).size(), 2);

    // Switching to another mode ends the first one's turn, so coming back opens the link a second
    // time.
    actions.apply(other, false);
    actions.apply(work, false);
    queues.runAll();
    EXPECT_EQ(opened.size(), 2) << "active again after another mode";

    actions.undoLastSwitch();
    queues.runAll();
    actions.apply(work, false);
    // Checked without running the queues, since the link is opened within apply() itself. The undo
    // has cleared the active mode, so this counts as a fresh switch and makes the third opening.
    EXPECT_EQ(opened.size(), 3) << "no mode is active after an undo";
    EXPECT_EQ(opened.first(), QUrl(QStringLiteral("https://example.com/board")));
}

TEST_F(Commands, AnImportedModeOpensOnlyWhatTheImportKeptAndTheLogTellsWhatWasDropped)
{
    addEditorAndBrowser();
    Mode work = modeOf(QStringLiteral("Work"), {snapshot(QStringLiteral("editor"), QStringLiteral("Notes"), editorStart)});
    // One item of each sort: a web page that is kept, a link to the local machine and a relative
    // path. The last two are dropped and logged, so one URL is left to open.
    work.openItems = QStringList{QStringLiteral("https://example.com/board"), QStringLiteral("http://127.0.0.1:631/"),
                                 QStringLiteral("relative/path.txt")};
    const QString path = folder.filePath(QStringLiteral("work.quorvant"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ModeTransfer::encode({work}));
    file.close();

    // Clears earlier lines, so the comparison below holds the import's own messages and nothing
    // else.
    QFile::remove(log.filePath());
    ASSERT_EQ(application.transfer().importFile(path), 1);
    EXPECT_EQ(logLines(), QStringList({QStringLiteral("import: mode 1 drops the open item \"http://127.0.0.1:631/\""),
                                       QStringLiteral("import: mode 1 drops the open item \"relative/path.txt\"")}));

    // The imported mode is the one to apply, not the local `work`, which still has all three
    // items.
    actions.apply(store.modes().constLast(), false);
    queues.runAll();
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/board"))});
}

TEST_F(Commands, AHandedOverModeArrivesWithoutItsTriggerAndTheBannerSaysSo)
{
    addEditorAndBrowser();
    Mode work = modeOf(QStringLiteral("Work"), {snapshot(QStringLiteral("editor"), QStringLiteral("Notes"), editorStart)});
    work.trigger = ModeTrigger{ModeTrigger::Kind::appOpened, QStringLiteral("browser"), std::nullopt, std::nullopt};
    const QString path = folder.filePath(QStringLiteral("shared.quorvant"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The second mode shares the windows but has no trigger, which is why the banner counts two
    // imported modes and only one with automatic switching off.
    file.write(ModeTransfer::encode({work, modeOf(QStringLiteral("Read"), work.windows)}));
    file.close();

    application.handedFiles().open({path});
    // The import finishes through the event loop and not through the manual queues, so the test
    // waits for the first banner, for at most ten seconds.
    ASSERT_TRUE(processEventsUntil([this] { return !banner().isEmpty(); }, 10'000));
    EXPECT_EQ(banner(), QStringList({QStringLiteral("2 modes imported"),
                                     QStringLiteral("Automatic switching is off for 1 of them. Find them in Settings → Modes.")}));
    ASSERT_EQ(store.modes().size(), 2);
    EXPECT_EQ(store.modes().constFirst().trigger, std::nullopt);
    application.host().close(WindowIds::settings);
}

TEST_F(Commands, OnlyASwitchByShortcutMarksTheShortcutAsUsed)
{
    addEditorAndBrowser();
    store.setModes({modeOf(QStringLiteral("Work"), {snapshot(QStringLiteral("editor"), QString(), editorStart)})});

    actions.apply(store.modes().first(), false);
    EXPECT_FALSE(store.usedShortcut());
    // A preference that was never written counts as false here, so the check holds whether the key
    // is missing or stored as false.
    EXPECT_FALSE(preferences.boolValue(QStringLiteral("usedShortcut")).value_or(false));

    // The flag is set by the second argument and not by the choice of overload: the call above
    // passed false. The store and the preference have to agree afterwards.
    actions.apply(0, true);
    EXPECT_TRUE(store.usedShortcut());
    EXPECT_EQ(preferences.boolValue(QStringLiteral("usedShortcut")), true);
    EXPECT_EQ(store.lastApplied(), store.modes().first().id);
}

TEST_F(Commands, APositionWithoutAModeShowsTheDigitAndDoesNothingElse)
{
    storeModes(3);
    // With three modes stored, index 3 is the first past the end, 8 belongs to the digit 9, and -1
    // lies below the range. The banner shows index + 1, hence "⌃⌥0" for the last one.
    for (const int index : {3, 8, -1}) {
        SCOPED_TRACE(index);
        actions.apply(index, true);
        EXPECT_EQ(banner(), (QStringList{localized(QStringLiteral("No mode on ⌃⌥%d"), qint64(index + 1)),
                                         localized(QStringLiteral("Save a mode first with ⌃⌥S"))}));
    }
    EXPECT_EQ(banner().first(), QStringLiteral("No mode on ⌃⌥0"));
    EXPECT_TRUE(logLines().isEmpty()) << "no log line";
    EXPECT_FALSE(store.lastApplied());
    EXPECT_FALSE(store.usedShortcut());
    EXPECT_EQ(onboardingShown, 0) << "no permission check on this path";

    // Without the shortcut flag the same banner appears: index 3 gives the digit 4.
    actions.apply(3, false);
    EXPECT_EQ(banner().first(), QStringLiteral("No mode on ⌃⌥4"));
}

TEST_F(Commands, SavingWithoutWindowsShowsTheAlertInsteadOfTheWindow)
{
    const AppHandle empty = sim.addApp(appSpec(12, QStringLiteral("chat")));
    // An application is running, but its only window is a dialog, which does not count as a window
    // to save.
    sim.addWindow(empty, SimWindowSpec{QStringLiteral("Dialog"), QRectF(), SimWindowType::dialog});

    actions.saveNewMode();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first(), (QStringList{QStringLiteral("No windows to save"),
                                           QStringLiteral("Open and arrange the windows you want in this mode, then try again.")}));
    EXPECT_TRUE(saveWindows.isEmpty());
    EXPECT_EQ(host.window(AppActions::saveWindowID), nullptr);
}

TEST_F(Commands, SavingOpensTheSaveWindowWithTheCapturedWindows)
{
    addEditorAndBrowser();
    const AppHandle hidden = sim.addApp(appSpec(12, QStringLiteral("chat")));
    sim.addWindow(hidden, SimWindowSpec{QStringLiteral("Chat"), QRectF(50, 50, 300, 300)});
    // Hiding the application must keep its window out of the capture, so only the editor and the
    // browser are expected below.
    sim.setAppHidden(hidden, true);

    actions.saveNewMode();
    ASSERT_EQ(saveWindows.size(), 1);
    QStringList apps;
    for (const WindowSnapshot& window : saveWindows.first())
        apps.append(window.bundleID + QLatin1Char(':') + window.title);
    EXPECT_EQ(apps, (QStringList{QStringLiteral("editor:Notes"), QStringLiteral("browser:Docs")}));
    EXPECT_EQ(saveWindows.first().first().frame(), editorStart);
    QWidget* window = host.window(AppActions::saveWindowID);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Save new mode"));
    EXPECT_TRUE(alerts.isEmpty());

    actions.cancelSave();
    // The pointer is used again after the cancel, which relies on the host hiding the window
    // instead of deleting it.
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(store.modes().isEmpty());
}

TEST_F(Commands, TheSaveWindowListsTheCapturedApplicationsAndSavesThroughTheHandler)
{
    addEditorAndBrowser();
    // A second object over the same services, this time with the real save view and its callbacks
    // in place. The beep and alert hooks stay empty because this route, with windows to capture,
    // needs neither.
    AppActions withSaveWindow(
        AppActions::Services{sim, engine, windows, store, focus, extras, autoSwitch, hud, host, log, problems,
                             preferences, queues, installed},
        AppActions::Hooks{{}, {}, [](const QList<WindowSnapshot>& captured, AppActions::SaveHandler onSave, std::function<void()> onCancel) {
                              return CommandWindows::saveWindow(captured, std::move(onSave), std::move(onCancel));
                          }});

    withSaveWindow.saveNewMode();
    auto* view = qobject_cast<SaveModeView*>(host.content(AppActions::saveWindowID));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->rowOrder(), (QStringList{QStringLiteral("editor"), QStringLiteral("browser")}));
    EXPECT_EQ(view->model().windows().size(), 2);

    // Without a template the save only stores the mode; with one it would also switch to it.
    view->model().setLayoutTemplate(std::nullopt);
    // The blanks around the name are trimmed before it is stored, so " Desk " becomes "Desk".
    view->model().setName(QStringLiteral(" Desk "));
    ASSERT_NE(view->saveButton(), nullptr);
    ASSERT_TRUE(view->saveButton()->isEnabled());
    // The click reaches the store, the banner and the host directly, so the results are checked
    // without running the queues.
    view->saveButton()->click();
    ASSERT_EQ(store.modes().size(), 1);
    EXPECT_EQ(store.modes().first().name, QStringLiteral("Desk"));
    EXPECT_EQ(store.modes().first().windows.size(), 2);
    EXPECT_FALSE(host.window(AppActions::saveWindowID)->isVisible());
    EXPECT_EQ(banner(), (QStringList{QStringLiteral("Desk saved"), QStringLiteral("Switch to it with ⌃⌥1")}));
}

TEST_F(Commands, TheSaveHandlerNamesStoresAndConfirmsTheNewMode)
{
    addEditorAndBrowser();
    // The browser comes first, the reverse of the captured order, to show that the stored mode
    // keeps the order handed to save().
    const QList<WindowSnapshot> chosen{snapshot(QStringLiteral("browser"), QStringLiteral("Docs"), browserStart),
                                       snapshot(QStringLiteral("editor"), QStringLiteral("Notes"), editorStart)};
    struct Case {
        int existing;
        QString name;
        QString storedName;
        QString subtitle;
    };
    // An empty or blank name becomes "Mode" and the new mode's position, so five existing modes
    // give "Mode 6". Digits reach as far as 9: with eight modes the new one gets ⌃⌥9, and with
    // nine it is the tenth and the banner points to the tray.
    const QList<Case> cases{
        {0, QStringLiteral("Focus"), QStringLiteral("Focus"), QStringLiteral("Switch to it with ⌃⌥1")},
        {5, QString(), QStringLiteral("Mode 6"), QStringLiteral("Switch to it with ⌃⌥6")},
        {8, QStringLiteral("  "), QStringLiteral("Mode 9"), QStringLiteral("Switch to it with ⌃⌥9")},
        {9, QStringLiteral("Late"), QStringLiteral("Late"), QStringLiteral("Open it from the panel's tray")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.existing);
        storeModes(c.existing);
        // Opens the save window first, so that the check at the end of the loop can show that
        // save() closes it.
        actions.saveNewMode();
        ASSERT_TRUE(host.window(AppActions::saveWindowID)->isVisible());

        actions.save(c.name, chosen, std::nullopt);
        ASSERT_EQ(store.modes().size(), c.existing + 1);
        const Mode& added = store.modes().last();
        EXPECT_EQ(added.name, c.storedName);
        EXPECT_EQ(added.windows, chosen) << "in the user's order";
        EXPECT_FALSE(added.layoutTemplate);
        EXPECT_EQ(banner(), (QStringList{c.storedName + QStringLiteral(" saved"), c.subtitle}));
        EXPECT_FALSE(host.window(AppActions::saveWindowID)->isVisible());
    }
    // Without a template nothing is switched.
    EXPECT_FALSE(store.lastApplied());
    // Any placement would be queued work, so the queues run before the test concludes that no
    // window was asked to move.
    queues.runAll();
    EXPECT_TRUE(sim.requests(SimRequest::Kind::setFrame).isEmpty());
}

TEST_F(Commands, SavingWithATemplateSwitchesToTheNewModeAtOnce)
{
    addEditorAndBrowser();
    actions.saveNewMode();
    actions.save(QStringLiteral("Pair"),
                 {snapshot(QStringLiteral("editor"), QStringLiteral("Notes"), editorStart),
                  snapshot(QStringLiteral("browser"), QStringLiteral("Docs"), browserStart)},
                 LayoutTemplate::split50);
    // The mode is stored and already active before the queues run, so a template save carries out
    // an ordinary switch including its log line.
    ASSERT_EQ(store.modes().size(), 1);
    EXPECT_EQ(store.lastApplied(), store.modes().first().id);
    EXPECT_EQ(commandLines(), QStringList{QStringLiteral("apply Pair trusted=true")});
    EXPECT_EQ(banner(), (QStringList{QStringLiteral("Pair saved"), QStringLiteral("Switch to it with ⌃⌥1")}));

    queues.runAll();
    EXPECT_EQ(banner(), (QStringList{QStringLiteral("Pair saved"), QStringLiteral("Switch to it with ⌃⌥1")}))
        << "the switch's own banner does not follow";
    // The exact frames are left open. What counts is that they changed, do not overlap and are
    // equally wide, with the first window of the mode on the left.
    const QList<QRectF> placed = frames();
    EXPECT_NE(placed, (QList<QRectF>{editorStart, browserStart}));
    EXPECT_LT(placed[0].right(), placed[1].left()) << "side by side: editor left, browser right";
    EXPECT_DOUBLE_EQ(placed[0].width(), placed[1].width());
}

// Starts each test with both windows at their start frames and two modes that place them
// elsewhere. The three layouts differ for both windows, so a final frame tells which layout an
// undo returned to.
class Undo : public Commands {
protected:
    void SetUp() override
    {
        Commands::SetUp();
        addEditorAndBrowser();
    }

    const QRectF editorFirst{0, 30, 700, 800};
    const QRectF browserFirst{720, 30, 700, 800};
    const QRectF editorSecond{200, 300, 500, 500};
    const QRectF browserSecond{800, 300, 500, 500};
    // Built from the frames above, so those have to be declared first: members are initialised in
    // the order of their declaration.
    const Mode first = modeOf(QStringLiteral("First"), {snapshot(QStringLiteral("editor"), QStringLiteral("Notes"), editorFirst),
                                                        snapshot(QStringLiteral("browser"), QStringLiteral("Docs"), browserFirst)});
    const Mode second = modeOf(QStringLiteral("Second"),
                               {snapshot(QStringLiteral("editor"), QStringLiteral("Notes"), editorSecond),
                                snapshot(QStringLiteral("browser"), QStringLiteral("Docs"), browserSecond)});

    void expectUndoneBanner() const
    {
        EXPECT_EQ(banner(), (QStringList{QStringLiteral("Switch undone"), QStringLiteral("Your windows are back where they were")}));
    }
    // Calls undoLastSwitch() itself, so it is an action and not only a check. It belongs at a
    // point where the undo layout has been used up or was never there.
    void expectNothingToUndo()
    {
        actions.undoLastSwitch();
        EXPECT_EQ(banner(), (QStringList{QStringLiteral("Nothing to undo"), QStringLiteral("Switch to a mode first")}));
    }
};

TEST_F(Undo, NothingToUndoBeforeAnySwitch)
{
    expectNothingToUndo();
    // An undo that finds nothing must not start the hold-off for automatic switching either.
    EXPECT_EQ(autoSwitch.quietUntil(), std::chrono::milliseconds::min());
    queues.runAll();
    EXPECT_TRUE(sim.requests(SimRequest::Kind::setFrame).isEmpty());
}

TEST_F(Undo, PutsTheWindowsBackAfterOneSwitchAndOnlyOnce)
{
    actions.apply(first, false);
    queues.runAll();
    ASSERT_EQ(frames(), (QList<QRectF>{editorFirst, browserFirst}));

    // Moves well past the first switch's own 8 s hold-off, so the value checked below can come
    // only from the undo.
    clock.advance(20s);
    const std::chrono::milliseconds now = clock.monotonic();
    actions.undoLastSwitch();
    EXPECT_EQ(autoSwitch.quietUntil(), now + 8s);
    // The active mode and the undo layout are cleared at once, before the windows have moved back.
    EXPECT_FALSE(store.lastApplied());
    EXPECT_FALSE(store.layoutBeforeSwitch());
    queues.runAll();
    EXPECT_EQ(frames(), (QList<QRectF>{editorStart, browserStart}));
    expectUndoneBanner();

    expectNothingToUndo();
}

TEST_F(Undo, AfterTwoSwitchesGoesBackToTheLayoutBeforeTheSecond)
{
    actions.apply(first, false);
    queues.runAll();
    // This switch's capture replaces the one in the undo slot: the slot held the start frames and
    // now holds the first mode's frames. One undo therefore goes back one step and not two.
    actions.apply(second, false);
    queues.runAll();
    ASSERT_EQ(frames(), (QList<QRectF>{editorSecond, browserSecond}));

    actions.undoLastSwitch();
    queues.runAll();
    EXPECT_EQ(frames(), (QList<QRectF>{editorFirst, browserFirst}));
}

TEST_F(Undo, AfterTwoQuickSwitchesGoesBackToTheLayoutBeforeBoth)
{
    // The second switch comes before the first one's capture: the first never places a
    // window, and its late capture does not take the undo slot.
    actions.apply(first, false);
    actions.apply(second, false);
    queues.runAll();
    // No window had moved when the second switch came, so its capture holds the start frames, and
    // that is where the undo below leads.
    ASSERT_EQ(frames(), (QList<QRectF>{editorSecond, browserSecond}));
    EXPECT_EQ(store.lastApplied(), second.id);

    actions.undoLastSwitch();
    queues.runAll();
    EXPECT_EQ(frames(), (QList<QRectF>{editorStart, browserStart}));
}

TEST_F(Undo, BeforeTheLateCaptureStopsTheSwitchAndNeverRestoresAnOlderLayout)
{
    actions.apply(first, false);
    queues.runAll();
    ASSERT_TRUE(store.layoutBeforeSwitch()) << "the layout before the first switch";

    // Undo while the second switch's capture is still on its way.
    actions.apply(second, false);
    // The slot still holds the start frames from before the first switch. Restoring those would
    // jump back two steps, so the undo drops them and stops the pending switch, whose windows
    // still stand at the first mode's frames.
    actions.undoLastSwitch();
    EXPECT_FALSE(store.layoutBeforeSwitch());
    EXPECT_FALSE(store.lastApplied());

    queues.runAll();
    expectUndoneBanner();
    EXPECT_EQ(frames(), (QList<QRectF>{editorFirst, browserFirst}))
        << "where they were before the second switch: neither the older layout nor the second mode";
    EXPECT_FALSE(store.layoutBeforeSwitch()) << "the late capture does not refill the slot";
    expectNothingToUndo();
}

TEST_F(Undo, RightAfterTheFirstSwitchStopsIt)
{
    actions.apply(first, false);
    // The slot is still empty here, yet this counts as a real undo because a switch is under way.
    // Stopping it leaves the windows in place, and the banner reports success.
    actions.undoLastSwitch();
    queues.runAll();
    expectUndoneBanner();
    EXPECT_EQ(frames(), (QList<QRectF>{editorStart, browserStart}));
    EXPECT_FALSE(store.layoutBeforeSwitch());
    expectNothingToUndo();
}

TEST_F(Undo, AnEmptyCaptureKeepsThePreviousUndoLayout)
{
    actions.apply(first, false);
    queues.runAll();
    // Kept as a copy, so the slot can be compared in full after the third mode was applied.
    const std::optional<QList<WindowSnapshot>> before = store.layoutBeforeSwitch();
    ASSERT_TRUE(before);

    // Nothing on screen, and the mode's application is not running.
    sim.setAppHidden(editor, true);
    // With both applications hidden the capture comes back empty. Storing it would replace a
    // usable layout with one that restores nothing.
    sim.setAppHidden(browser, true);
    actions.apply(modeOf(QStringLiteral("Chat"), {snapshot(QStringLiteral("chat"), QStringLiteral("Chat"), editorSecond)}),
                  false);
    queues.runAll();
    EXPECT_EQ(store.layoutBeforeSwitch(), before);
}

// The banner says the windows are back only when the undo read them back where they were;
// otherwise it says they are not, and the log names each one left out.
TEST_F(Undo, SaysSoWhenAWindowCouldNotBePutBack)
{
    actions.apply(first, false);
    queues.runAll();
    // The undo layout still names this window, so the undo looks for it, fails, and must still put
    // the editor back.
    sim.removeWindow(browserWindow);

    actions.undoLastSwitch();
    queues.runAll();
    EXPECT_EQ(frameOf(editorWindow), editorStart);
    EXPECT_EQ(banner(), (QStringList{QStringLiteral("Some windows could not be put back"),
                                     QStringLiteral("The shortcut log names each one")}));
    EXPECT_TRUE(logLines().contains(QStringLiteral("window \"Docs\" of browser was not found")))
        << logLines().join(u'\n').toStdString();
    // A partial undo uses up the layout as well; a second try is not offered.
    expectNothingToUndo();
}

// Switched from an empty workspace: the capture holds the windows the switch brought over,
// and the undo sends them home.
TEST_F(Undo, AfterASwitchFromAnEmptyWorkspaceSendsTheWindowsHome)
{
    // The editor stays on workspace 0 and the browser goes to 2, while workspace 1 is in view.
    // Nothing is therefore visible when the switch starts, and a capture of the view alone would
    // be empty.
    sim.setWindowWorkspace(browserWindow, 2);
    sim.setWorkspaceInView(1);
    actions.apply(first, false);
    queues.runAll();
    ASSERT_EQ(frames(), (QList<QRectF>{editorFirst, browserFirst}));
    ASSERT_EQ(sim.windowWorkspace(editorWindow), 1);
    ASSERT_EQ(sim.windowWorkspace(browserWindow), 1);
    EXPECT_EQ(banner(), (QStringList{QStringLiteral("First mode is on"), QStringLiteral("2 apps arranged")}));

    actions.undoLastSwitch();
    queues.runAll();
    EXPECT_EQ(frames(), (QList<QRectF>{editorStart, browserStart}));
    // Each window returns to its own workspace and not to a common one, so the capture has to
    // remember the workspace as well as the frame.
    EXPECT_EQ(sim.windowWorkspace(editorWindow), 0);
    EXPECT_EQ(sim.windowWorkspace(browserWindow), 2);
    expectUndoneBanner();
}

TEST_F(Commands, ASnapThatMovesAWindowIsLoggedAndQuiet)
{
    addEditorAndBrowser();
    // The hot key snap acts on the focused window, so without this line it would find nothing to
    // move.
    sim.setFocus(editor, editorWindow);
    actions.snap(SnapAction::leftHalf);
    // Both lines are there without advancing the queues: a window that reads back at its target
    // straight away needs no later check.
    EXPECT_EQ(commandLines(), (QStringList{QStringLiteral("snap leftHalf trusted=true"),
                                           QStringLiteral("snap leftHalf moved=true")}));
    EXPECT_NE(frameOf(editorWindow), editorStart);
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(hud.panel(), nullptr);
}

// A snap is done when the window reads back at its target, as a switch's window must stand at
// its frame. A window the window manager keeps elsewhere (tiled, or at the largest size it takes)
// is said as such once it has had its time to move; nothing is broken, so it does not count
// towards offering a problem report.
TEST_F(Commands, ASnapTheWindowManagerKeepsElsewhereIsSaidAsSuchAndCountsTowardsNothing)
{
    // A snap succeeds only if both place and size read back. The second case misses by its size
    // and the third by 3 in height position, and both count as not moved. The terminal case is the
    // exception: a size rounded down to steps of 9 × 17 is accepted as the target.
    const struct {
        const char* name;
        SimStubbornness stubbornness;
        QSizeF sizeStep;
        bool moved;
    } cases[] = {
        {"tiled", stubborn([](SimStubbornness& s) { s.ignoresMoves = true; }), {}, false},
        {"moved, but at the largest size it takes", stubborn([](SimStubbornness& s) { s.sizeDrift = QSizeF(-300, -500); }), {}, false},
        {"moved, but a little off", stubborn([](SimStubbornness& s) { s.drift = QPointF(0, 3); }), {}, false},
        {"a terminal, rounded down to its character cells", stubborn([](SimStubbornness& s) { s.times = 0; }),
         QSizeF(9, 17), true},
    };
    const QStringList kept{QStringLiteral("This window can't go there"),
                           QStringLiteral("Your window manager keeps its place or size")};
    // Goes up with each case, so no two simulated applications share a process ID.
    qint64 pid = 20;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const AppHandle app = sim.addApp(appSpec(pid++, QStringLiteral("app")));
        const WindowId window =
            sim.addWindow(app, SimWindowSpec{QStringLiteral("Window"), editorStart, {}, false, false, 0, test.sizeStep});
        sim.setStubborn(window, test.stubbornness);
        sim.setFocus(app, window);
        // The log, the banner and the beep count carry on through all cases, so each case is
        // measured against the values from before it.
        const qsizetype linesBefore = commandLines().size();
        const QStringList bannerBefore = banner();
        const int beepsBefore = beeps;

        // Three in a row, which would offer a report if they counted.
        for (int k = 0; k < 3; ++k) {
            actions.snap(SnapAction::leftHalf);
            // Lets the full series of checks pass before the next snap, so each of the three gets
            // its own final result.
            queues.advance(AppActions::snapCheckDelay * AppActions::snapChecks);
        }
        const QString moved = test.moved ? QStringLiteral("snap leftHalf moved=true") : QStringLiteral("snap leftHalf moved=false");
        EXPECT_EQ(commandLines().mid(linesBefore), (QStringList{QStringLiteral("snap leftHalf trusted=true"), moved,
                                                                QStringLiteral("snap leftHalf trusted=true"), moved,
                                                                QStringLiteral("snap leftHalf trusted=true"), moved}));
        EXPECT_EQ(beeps - beepsBefore, test.moved ? 0 : 3);
        // A successful snap shows nothing, so the banner that was there before must remain; a
        // failed one replaces it with the notice.
        EXPECT_EQ(banner(), test.moved ? bannerBefore : kept);
        EXPECT_TRUE(reportNotes.isEmpty());
        // Removes the application with its window, because the next case adds one with the same
        // bundle ID.
        sim.removeApp(app);
    }
}

// The window is known only once it has had its time to move; from the popover a window kept
// elsewhere only beeps, as a popover snap without a window does.
TEST_F(Commands, ATiledWindowsSnapIsToldAfterItsLastCheck)
{
    addEditorAndBrowser();
    sim.setFocus(editor, editorWindow);
    sim.setStubborn(editorWindow, stubborn([](SimStubbornness& s) { s.ignoresMoves = true; }));
    actions.snap(SnapAction::leftHalf);
    EXPECT_EQ(commandLines(), QStringList{QStringLiteral("snap leftHalf trusted=true")}) << "not yet known";
    EXPECT_EQ(beeps, 0);
    // Covers all checks at once. Only after the last one is the window declared kept elsewhere,
    // which gives the beep.
    queues.advance(AppActions::snapCheckDelay * AppActions::snapChecks);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(frameOf(editorWindow), editorStart);

    actions.setLastFrontApp(editor);
    actions.snapFromPopover(SnapAction::rightHalf);
    // A popover snap starts after its own delay and then has the same checks, so this stops one
    // check short of the end. The next advance brings the last check and the second beep.
    queues.advance(AppActions::popoverSnapDelay + AppActions::snapCheckDelay * (AppActions::snapChecks - 1));
    EXPECT_EQ(beeps, 1) << "not before its last check";
    queues.advance(AppActions::snapCheckDelay);
    EXPECT_EQ(beeps, 2);
    // The two lines are those of the hot key snap above, its start and its failed result.
    EXPECT_EQ(commandLines().size(), 2) << "no log line of its own";
    EXPECT_TRUE(reportNotes.isEmpty());
}

TEST_F(Commands, ASnapRightAfterASwitchIsNotPutBackByTheSwitchsChecks)
{
    addEditorAndBrowser();
    const QRectF editorTarget(0, 30, 700, 800);
    actions.apply(modeOf(QStringLiteral("Work"), {snapshot(QStringLiteral("editor"), QStringLiteral("Notes"), editorTarget)}),
                  false);
    queues.runDue(); // capture and the first placement; its checks are still pending
    ASSERT_EQ(frameOf(editorWindow), editorTarget);

    sim.setFocus(editor, editorWindow);
    // The snap has to take the window out of the running switch; otherwise a pending check would
    // find it away from its target and move it back.
    actions.snap(SnapAction::rightHalf);
    const QRectF snapped = frameOf(editorWindow);
    ASSERT_NE(snapped, editorTarget);
    // Runs the switch's remaining checks, which is when the window would be put back.
    queues.runAll();
    EXPECT_EQ(frameOf(editorWindow), snapped);
}

// A snap during a switch takes only the snapped window out of the switch: an application the
// switch launched still gets its window placed when it appears, seconds later.
TEST_F(Commands, ASnapDuringTheRetriesLeavesTheSnappedWindowAloneAndTheLaunchedAppIsStillPlaced)
{
    const QRectF editorTarget(0, 30, 700, 800);
    const QRectF mailTarget(720, 30, 700, 800);
    // Written by hand because the application is not running yet; its ID of 30 goes into the
    // launch plan, so the handle fits the process that appears later.
    const AppHandle mail{30, QStringLiteral("mail")};
    // Both entries leave the snap carried out when they return: the popover one waits for its
    // delay, so the frame can be read straight after.
    const struct {
        const char* name;
        std::function<void()> snap;
    } cases[] = {
        {"hot key",
         [this] {
             sim.setFocus(editor, editorWindow);
             actions.snap(SnapAction::rightHalf);
         }},
        {"popover",
         [this] {
             actions.setLastFrontApp(editor);
             actions.snapFromPopover(SnapAction::rightHalf);
             queues.advance(AppActions::popoverSnapDelay);
         }},
    };
    addEditorAndBrowser();
    // The window appears 1500 ms after the launch. The snap comes at 500 ms, so the switch is
    // still waiting for Mail when the editor is taken out of it.
    catalog.addInstalled(InstalledApp{QStringLiteral("mail"), QStringLiteral("Mail"), {}, {}},
                         SimLaunchPlan{mail.pid, {SimWindowSpec{QStringLiteral("Inbox"), QRectF(50, 50, 300, 200)}}, 1500ms});
    Mode work = modeOf(QStringLiteral("Work"), {snapshot(QStringLiteral("editor"), QStringLiteral("Notes"), editorTarget),
                                                snapshot(QStringLiteral("mail"), QStringLiteral("Inbox"), mailTarget)});
    work.launchMissingApps = true;

    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        actions.apply(work, false);
        queues.runDue(); // the capture and the first pass: the editor is placed, mail is not there yet
        ASSERT_EQ(frameOf(editorWindow), editorTarget);
        ASSERT_EQ(catalog.launches(), QStringList{QStringLiteral("mail")});

        queues.advance(500ms);
        test.snap();
        const QRectF snapped = frameOf(editorWindow);
        // The switch had put the editor at x 0 to 700, so a left edge beyond 700 proves that the
        // snap moved it.
        ASSERT_GT(snapped.left(), 700) << "the right half";

        queues.runAll();
        ASSERT_EQ(sim.appWindows(mail).size(), 1);
        EXPECT_EQ(frameOf(sim.appWindows(mail).first()), mailTarget) << "placed by a retry after the snap";
        EXPECT_EQ(frameOf(editorWindow), snapped) << "no later pass or check puts it back";
        EXPECT_TRUE(reportNotes.isEmpty());
        EXPECT_EQ(beeps, 0);

        // Puts the start state back for the second case: Mail must be gone to be launched again,
        // and the launch list must be empty for the check to find a single entry.
        sim.removeApp(mail);
        catalog.clearLaunches();
        sim.setWindowFrame(editorWindow, editorStart);
    }
}

// The capture for undo comes back later than the snap: the switch still hides and places.
TEST_F(Commands, ASnapBeforeTheSwitchsCaptureStillLetsItHideAndPlace)
{
    addEditorAndBrowser();
    const AppHandle chat = sim.addApp(appSpec(12, QStringLiteral("chat")));
    const WindowId chatWindow = sim.addWindow(chat, SimWindowSpec{QStringLiteral("Chat"), QRectF(300, 400, 400, 300)});
    const QRectF editorTarget(0, 30, 700, 800);
    const QRectF browserTarget(720, 30, 700, 800);
    Mode work = modeOf(QStringLiteral("Work"), {snapshot(QStringLiteral("editor"), QStringLiteral("Notes"), editorTarget),
                                                snapshot(QStringLiteral("browser"), QStringLiteral("Docs"), browserTarget)});
    work.hideOtherApps = true;

    // In the first case the editor drops out of the switch, leaving one arranged window and Chat
    // as the hidden one. In the second Chat is spared, so both windows of the mode are arranged
    // and the banner has no hidden count.
    const struct {
        const char* name;
        AppHandle app;
        WindowId window;
        bool chatHidden;
        const char* counts; // what the banner counts: the snapped window is where the user put it
    } cases[] = {
        {"a window of the mode", editor, editorWindow, true, "1 apps arranged · 1 hidden"},
        // Hiding it would take the window away right after the user put it somewhere.
        {"a window of an app the switch hides", chat, chatWindow, false, "2 apps arranged"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The first case ends with Chat hidden, so all three applications are shown again before
        // the next one.
        for (const AppHandle& app : {editor, browser, chat})
            sim.setAppHidden(app, false);
        sim.setWindowFrame(editorWindow, editorStart);
        sim.setWindowFrame(browserWindow, browserStart);

        actions.apply(work, false);
        // No queued work has run since apply(), so the snap arrives before the switch has its
        // capture.
        sim.setFocus(test.app, test.window);
        actions.snap(SnapAction::leftHalf);
        const QRectF snapped = frameOf(test.window);
        // The browser's target starts at x 720, so a snapped window that ends before it cannot be
        // mistaken for one placed there.
        ASSERT_LT(snapped.right(), 720) << "the left half";

        queues.runAll();
        EXPECT_EQ(banner(), (QStringList{QStringLiteral("Work mode is on"), QString::fromUtf8(test.counts)}));
        EXPECT_EQ(sim.appHidden(chat), test.chatHidden);
        EXPECT_EQ(frameOf(browserWindow), browserTarget);
        // In the first case the editor is the snapped window and keeps its half; in the second it
        // is an ordinary window of the mode and goes to its target.
        EXPECT_EQ(frameOf(editorWindow), test.window == editorWindow ? snapped : editorTarget);
        EXPECT_EQ(frameOf(test.window), snapped);
        EXPECT_TRUE(store.layoutBeforeSwitch()) << "the capture still fills the undo slot";
    }
}

TEST_F(Commands, ASnapWithoutAWindowBeepsShowsTheBannerAndCountsTheFailure)
{
    // No application was added, so each snap fails at once and needs no time for checks.
    for (int k = 0; k < 3; ++k)
        actions.snap(SnapAction::leftHalf);
    EXPECT_EQ(beeps, 3);
    EXPECT_EQ(banner(), (QStringList{QStringLiteral("No window to move here"),
                                     QStringLiteral("Keeps happening? Settings → About → Report a problem")}));
    const QStringList lines = commandLines();
    // Each snap writes two lines, the command and its failed result, which makes six for three
    // snaps.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("snap leftHalf trusted=true"));
    EXPECT_EQ(lines[1], QStringLiteral("snap leftHalf moved=false"));
    // The third failure in a row offers a problem report naming the action.
    EXPECT_EQ(reportNotes, QStringList{QStringLiteral("Shortcuts didn't work several times in a row (Left half).")});
}

TEST_F(Commands, PopoverSnapActivatesTheAppAndSnapsItsWindowAMomentLater)
{
    addEditorAndBrowser();
    // The browser has the focus and the editor was the last front application. The snap has to
    // follow the latter, so the two are kept apart.
    sim.setFocus(browser, browserWindow);
    actions.setLastFrontApp(editor);

    actions.snapFromPopover(SnapAction::rightHalf);
    ASSERT_EQ(sim.requests(SimRequest::Kind::activate).size(), 1);
    EXPECT_EQ(sim.requests(SimRequest::Kind::activate).first().app, editor);
    EXPECT_EQ(frameOf(editorWindow), editorStart);
    // Stops one millisecond before the delay ends: the activation has gone out, but the window
    // must not have moved yet.
    queues.advance(AppActions::popoverSnapDelay - 1ms);
    EXPECT_EQ(frameOf(editorWindow), editorStart);
    queues.advance(1ms);
    const QRectF snapped = frameOf(editorWindow);
    EXPECT_GT(snapped.left(), 700) << "the right half";
    EXPECT_EQ(frameOf(browserWindow), browserStart);
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(commandLines().isEmpty()) << "no log line of its own";
    EXPECT_EQ(hud.panel(), nullptr);
}

TEST_F(Commands, PopoverSnapWithoutAUsableTargetOnlyBeeps)
{
    actions.snapFromPopover(SnapAction::leftHalf);
    EXPECT_EQ(beeps, 1) << "before the popover was ever opened";

    // An application that has quit since.
    const AppHandle gone = sim.addApp(appSpec(20, QStringLiteral("gone")));
    sim.addWindow(gone, SimWindowSpec{QStringLiteral("Gone"), editorStart});
    actions.setLastFrontApp(gone);
    // The handle stays behind as the last front application after the process has gone, so the
    // command has to notice that itself. It beeps at once and sends no activation.
    sim.removeApp(gone);
    actions.snapFromPopover(SnapAction::leftHalf);
    EXPECT_EQ(beeps, 2);
    EXPECT_TRUE(sim.requests(SimRequest::Kind::activate).isEmpty());

    // An application without a window to move: the beep comes after the delay.
    const AppHandle windowless = sim.addApp(appSpec(21, QStringLiteral("windowless")));
    actions.setLastFrontApp(windowless);
    actions.snapFromPopover(SnapAction::leftHalf);
    // Still two beeps: the application exists, so the command goes ahead and finds out that there
    // is no window only when the delayed snap runs.
    EXPECT_EQ(beeps, 2);
    queues.runAll();
    EXPECT_EQ(beeps, 3);
    EXPECT_EQ(hud.panel(), nullptr) << "no banner";
    EXPECT_TRUE(reportNotes.isEmpty());
}

TEST_F(Commands, AddingARecipeStoresItsModeWhenAnAppIsInstalled)
{
    ModeRecipe recipe;
    recipe.id = QStringLiteral("pair");
    recipe.symbol = QStringLiteral("💻");
    recipe.name = QStringLiteral("Pair");
    recipe.layout = LayoutTemplate::split50;
    // Each slot names a single application, so the recipe depends on the editor and the browser
    // alone.
    recipe.slots = {{QStringLiteral("editor")}, {QStringLiteral("browser")}};

    actions.addRecipe(recipe);
    EXPECT_TRUE(store.modes().isEmpty()) << "none of its applications is installed";
    EXPECT_EQ(hud.panel(), nullptr);

    catalog.addInstalled(InstalledApp{QStringLiteral("editor"), QStringLiteral("Editor"), {}, {}});
    // The first attempt may have left its list of installed applications in the cache; without
    // clearing it the new entry could be missed.
    installed.clear();
    // The browser is still not installed, so one application out of two is enough for the recipe
    // to be stored.
    actions.addRecipe(recipe);
    ASSERT_EQ(store.modes().size(), 1);
    EXPECT_EQ(store.modes().first().name, QStringLiteral("Pair"));
    EXPECT_EQ(banner(), (QStringList{QStringLiteral("💻 Pair saved"), QStringLiteral("Switch to it with ⌃⌥1")}));
    EXPECT_FALSE(store.lastApplied()) << "nothing is switched";

    // Replaces the list with nine modes, so the recipe becomes the tenth and has no digit left;
    // the banner names the tray instead.
    storeModes(9);
    actions.addRecipe(recipe);
    ASSERT_EQ(store.modes().size(), 10);
    EXPECT_EQ(banner(), (QStringList{QStringLiteral("💻 Pair saved"), QStringLiteral("Open it from the panel's tray")}));
}

} // namespace
