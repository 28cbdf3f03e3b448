/*
 * Tests the launch of a tray program, its icon with title, ink and popover, and the import of
 * files handed to it, with recording callbacks in place of the real steps. The fixture holds the
 * stores, kept in a temporary folder, and the simulated desktop and panel, while makeDelegate
 * joins them with a real TrayIcon, HandedFiles and AppDelegate. A test sets flags, preferences or
 * import results, makes the program, drives it and compares what was recorded in steps and
 * fileEvents. Several checks run turns of the event loop first, because part of the work is put
 * off past the call that asks for it.
 */
#include "core/DiagnosticLog.h"
#include "modes/Mode.h"
#include "modes/ModeStore.h"
#include "modes/WindowService.h"
#include "platform/Preferences.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimTrayAppearance.h"
#include "shell/AppDelegate.h"
#include "shell/HandedFiles.h"
#include "shell/WindowHost.h"
#include "support/TestApplication.h"
#include "ui/StatusPopover.h"
#include "ui/TrayIcon.h"

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

namespace {

// Each mode gets a fresh id, so two modes with the same name stay distinct when a test applies or
// deletes one by its id.
Mode named(const QString& name, std::optional<QString> symbol = std::nullopt)
{
    Mode mode;
    mode.id = QUuid::createUuid();
    mode.name = name;
    mode.symbol = std::move(symbol);
    return mode;
}

// The limit covers the whole label, ellipsis included. Twenty letters become 17 plus the ellipsis,
// which makes 18, while exactly 18 letters stay whole. With a symbol, 1 + 1 blank + 16 letters
// just fits; 17 letters would make 19, so 15 letters and the ellipsis remain.
TEST(AppDelegateTitle, LabelKeepsAtMostEighteenCharacters)
{
    struct Case {
        QString name;
        std::optional<QString> symbol;
        QString expected;
    };
    // A single character, U+2026, so it takes one place of the eighteen; three full stops would
    // take three.
    const QString ellipsis(QChar(0x2026));
    const Case cases[] = {
        {QStringLiteral("Deep work"), std::nullopt, QStringLiteral("Deep work")},
        {QStringLiteral("ABCDEFGHIJKLMNOPQR"), std::nullopt, QStringLiteral("ABCDEFGHIJKLMNOPQR")},
        {QStringLiteral("ABCDEFGHIJKLMNOPQRST"), std::nullopt, QStringLiteral("ABCDEFGHIJKLMNOPQ") + ellipsis},
        // The symbol and the blank after it count, each symbol as one character.
        {QStringLiteral("ABCDEFGHIJKLMNOP"), QStringLiteral("💻"), QStringLiteral("💻 ABCDEFGHIJKLMNOP")},
        {QStringLiteral("ABCDEFGHIJKLMNOPQ"), QStringLiteral("💻"), QStringLiteral("💻 ABCDEFGHIJKLMNO") + ellipsis},
        // A family emoji is one character made of several code points; it is never split.
        {QStringLiteral("ABCDEFGHIJKLMNOPQ"), QStringLiteral("👩‍💻"), QStringLiteral("👩‍💻 ABCDEFGHIJKLMNO") + ellipsis},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrayIcon::menuBarLabel(named(c.name, c.symbol)), c.expected) << c.name.toStdString();
}

// GoogleTest builds a new fixture for each test, so the records start empty and the preferences
// start in a new folder. Within one test they persist, which is why tests that loop over cases
// clear or set what they depend on.
class AppDelegateTest : public ::testing::Test {
protected:
    // The constructor body runs after the member initialisers below, so a member added there
    // cannot count on this call having made the application when it is itself constructed.
    AppDelegateTest() { ensureApplication(); }

    // Fills the launch with callbacks that append their name to steps. showStatusItem is left out
    // here because it needs the tray, which exists only inside Program; showingTray adds it.
    AppDelegate::Launch recordingLaunch()
    {
        AppDelegate::Launch launch;
        const auto step = [this](const char* name) { return [this, name] { steps.append(QString::fromLatin1(name)); }; };
        // Takes the address of the flag, not its value, so the callback reads the flag when the
        // launch asks. A test may therefore change it after the program is made.
        const auto answer = [this](const char* name, const bool* value) {
            return [this, name, value] {
                steps.append(QString::fromLatin1(name));
                return *value;
            };
        };
        launch.selfTests = answer("selfTests", &stopAtSelfTests);
        launch.snapshots = answer("snapshots", &stopAtSnapshots);
        launch.relocate = answer("relocate", &stopAtRelocate);
        launch.writeDiagnostics = step("diagnostics");
        launch.registerHotKeys = step("hotKeys");
        launch.startAutoSwitch = step("autoSwitch");
        launch.startTimeLog = step("timeLog");
        launch.checkForUpdates = step("updates");
        // Asking for the trust is recorded under its own name, so a test can tell "asked and
        // trusted" from "not asked at all".
        launch.trusted = answer("trusted", &trusted);
        launch.showOnboarding = step("onboarding");
        launch.terminate = step("terminate");
        return launch;
    }

    // Writes every import, alert, banner and settings request into the one list fileEvents, so
    // their order relative to each other can be compared, not just their number.
    HandedFiles::Import recordingImport()
    {
        HandedFiles::Import fileSteps;
        fileSteps.importFile = [this](const QString& path) {
            fileEvents.append(QStringLiteral("import ") + path);
            // A path without an entry gives an empty optional, the same as one entered with
            // std::nullopt. Tests of failures can thus use paths they never registered.
            return importResults.value(path);
        };
        fileSteps.alert = [this](const QString& message, const QString& informativeText) {
            fileEvents.append(QStringLiteral("alert ") + message + QStringLiteral(" / ") + informativeText);
            if (duringAlert) {
                // The hook is emptied before it runs, so an alert raised from inside it does not
                // run it again. "alert dismissed" is recorded only when there was a hook, and
                // marks the point where the alert returns.
                std::exchange(duringAlert, {})();
                fileEvents.append(QStringLiteral("alert dismissed"));
            }
        };
        fileSteps.banner = [this](const QString& title, const QString& subtitle) {
            fileEvents.append(QStringLiteral("banner ") + title + QStringLiteral(" / ") + subtitle);
        };
        fileSteps.openSettings = [this](SettingsTab tab) {
            // Any tab but the modes tab gives one common text, enough to make a comparison fail.
            fileEvents.append(tab == SettingsTab::modes ? QStringLiteral("settings modes") : QStringLiteral("settings other"));
        };
        return fileSteps;
    }

    // The launch, the tray icon and the handed files, wired as the program wires them.
    struct Program {
        // Members are built in the order they are declared below, so the tray and the files exist
        // before the launch that refers to the tray.
        Program(const TrayIcon::Services& services, TrayIcon::PopoverContent content, HandedFiles::Import fileSteps,
                Preferences& preferences, AppDelegate::Launch steps)
            : tray(services, std::move(content))
            , files(std::move(fileSteps))
            , launch(preferences, showingTray(std::move(steps)))
        {
        }
        AppDelegate::Launch showingTray(AppDelegate::Launch steps)
        {
            // Captures the address of this Program, so the object must stay where it is;
            // makeDelegate keeps it on the heap and passes around only the pointer.
            steps.showStatusItem = [this] { tray.show(); };
            return steps;
        }

        // Declared before launch so that it is destroyed after it: the launch holds a callback
        // that uses the tray.
        TrayIcon tray;
        HandedFiles files;
        AppDelegate launch;
    };

    // Builds a program over the fixture's own members. Its callbacks hold the fixture's address,
    // so it must be gone before the fixture is; the tests keep it in a local variable. Programs
    // made in the same test share the stores, the panel and the records.
    std::unique_ptr<Program> makeDelegate()
    {
        TrayIcon::PopoverContent content;
        content.build = [this](std::function<void()> close) {
            // Keeps the close action the popover hands to its content, so a test can close the
            // popover from the content's side. A later build replaces it.
            closePopover = std::move(close);
            return std::make_unique<QLabel>(QStringLiteral("content"));
        };
        content.refresh = [this](QWidget&) { ++refreshes; };
        return std::make_unique<Program>(
            TrayIcon::Services{[this]() -> ModeStore& { return store; }, preferences, host, sim, log,
                               [this](const AppHandle& app) { lastFrontApp = app; }, &panel},
            std::move(content), recordingImport(), preferences, recordingLaunch());
    }

    // The launch's later turns of the event loop.
    static void runLaterTurns()
    {
        for (int turn = 0; turn < 3; ++turn)
            QApplication::processEvents();
    }

    // The order of these members matters. The folder comes first since the paths below are made
    // from it, and the clock, desktop, preferences and windows come before the objects that are
    // given them. Destruction runs in reverse, so the folder is removed after the stores in it are
    // gone.
    QTemporaryDir folder;
    FakeClock clock;
    SimDesktop sim{clock};
    DiagnosticLog log{folder.path(), clock};
    Preferences preferences{folder.filePath(QStringLiteral("preferences.json"))};
    WindowService windows{sim};
    ModeStore store{folder.filePath(QStringLiteral("modes.json")), preferences, clock, windows};
    WindowHost host;
    SimTrayAppearance panel;

    // The answers of the first three launch steps; true ends the launch there.
    bool stopAtSelfTests = false;
    bool stopAtSnapshots = false;
    bool stopAtRelocate = false;
    bool trusted = true;
    QStringList steps;
    int refreshes = 0;
    // Empty until the popover's content has been built; calling it before that would throw.
    std::function<void()> closePopover;
    // Set by the tray's callback. Tests reset it to find out whether the callback ran again.
    std::optional<AppHandle> lastFrontApp;
    // What the import of each handed-over file gives (nothing: it cannot be imported), and
    // what the import did, in order.
    QHash<QString, std::optional<int>> importResults;
    QStringList fileEvents;
    // Runs inside the next alert, as events do while a modal alert is open.
    std::function<void()> duringAlert;
};

// Only the snapshots stop adds "terminate"; stops at the self-tests or the relocation end the list
// with their own step. Each stop also comes before the icon, so no status item exists then.
TEST_F(AppDelegateTest, LaunchRunsItsStepsInOrderAndStopsWhereAStepSaysSo)
{
    struct Case {
        bool selfTests, snapshots, relocate;
        QStringList expected;
        bool statusItem;
    };
    // "trusted" is missing because this test never sets the onboarded preference: on a first start
    // the guide opens without that question.
    const QStringList all = {QStringLiteral("selfTests"), QStringLiteral("snapshots"), QStringLiteral("relocate"),
                             QStringLiteral("diagnostics"), QStringLiteral("hotKeys"), QStringLiteral("autoSwitch"),
                             QStringLiteral("timeLog"), QStringLiteral("onboarding"), QStringLiteral("updates")};
    const Case cases[] = {
        {false, false, false, all, true},
        {true, false, false, {QStringLiteral("selfTests")}, false},
        {false, true, false, {QStringLiteral("selfTests"), QStringLiteral("snapshots"), QStringLiteral("terminate")}, false},
        {false, false, true, {QStringLiteral("selfTests"), QStringLiteral("snapshots"), QStringLiteral("relocate")}, false},
    };
    for (const Case& c : cases) {
        steps.clear();
        stopAtSelfTests = c.selfTests;
        stopAtSnapshots = c.snapshots;
        stopAtRelocate = c.relocate;
        auto delegate = makeDelegate();
        delegate->launch.applicationDidFinishLaunching();
        // The icon's turn of the event loop ends with the icon.
        EXPECT_EQ(delegate->tray.statusItem() != nullptr, c.statusItem);
        // At this point no turn has run, so at most three steps may be recorded. For the full
        // launch these are selfTests, snapshots and relocate; for the snapshots stop the third is
        // already "terminate".
        EXPECT_EQ(steps, c.expected.mid(0, qMin(c.expected.size(), 3)));
        // The rest of the launch follows in a later turn, the update check (never waited for)
        // in one after it.
        runLaterTurns();
        EXPECT_EQ(steps, c.expected);
    }
}

// The guide stays closed only when onboarding is finished and the trust is given. The trust is
// asked only after onboarded is found true, so the first two cases must show no "trusted" step.
TEST_F(AppDelegateTest, WelcomeGuideOpensUnlessFinishedAndTrusted)
{
    struct Case {
        // No value means the preference is absent, which differs from a stored false.
        std::optional<bool> onboarded;
        bool trusted;
        bool trustAsked;
        bool guide;
    };
    const Case cases[] = {
        {std::nullopt, true, false, true}, // first start: the trust is not even asked
        {false, true, false, true},
        {true, false, true, true}, // access withdrawn since
        {true, true, true, false},
    };
    for (const Case& c : cases) {
        steps.clear();
        if (c.onboarded)
            preferences.setBool(QStringLiteral("onboarded"), *c.onboarded);
        else
            preferences.remove(QStringLiteral("onboarded"));
        trusted = c.trusted;
        auto delegate = makeDelegate();
        delegate->launch.applicationDidFinishLaunching();
        runLaterTurns();
        EXPECT_EQ(steps.contains(QStringLiteral("trusted")), c.trustAsked);
        EXPECT_EQ(steps.contains(QStringLiteral("onboarding")), c.guide);
    }
}

// The ink is the tray's own colour if it publishes one, otherwise a light or dark ink read from
// the panel, otherwise none, and then the icon is drawn as a tile.
TEST_F(AppDelegateTest, ThePictureFollowsTheTrayAndThePanel)
{
    const QColor darkPanel(0x20, 0x20, 0x20);
    const QColor lightPanel(0xEC, 0xEC, 0xEC);
    const QColor trayGrey(0xDA, 0xDA, 0xDA);
    // No ink matches neither question, nor does a lightness from 60 to 200. The greys here have
    // equal channels, so 0xDA has lightness 218 and would count as light; a dark ink can therefore
    // not be mistaken for the tray's grey.
    const auto inkIs = [](const std::optional<QColor>& ink, bool light) {
        return ink && (light ? ink->lightness() > 200 : ink->lightness() < 60);
    };
    panel.setPanelColor(darkPanel);
    auto delegate = makeDelegate();
    delegate->launch.applicationDidFinishLaunching();
    // Before the icon shows only the tray's own colour is asked: none, so the tile.
    EXPECT_EQ(delegate->tray.ink(), std::nullopt);
    // QIcon's cache key changes with its contents, so comparing keys shows a redraw without
    // comparing pixels.
    const qint64 tile = delegate->tray.statusItem()->icon().cacheKey();
    ASSERT_TRUE(processEventsUntil([&] { return inkIs(delegate->tray.ink(), true); }, 10000))
        << "the dark panel around the icon is read once the icon shows";
    EXPECT_NE(delegate->tray.statusItem()->icon().cacheKey(), tile) << "drawn again";

    // A tray restarted with a light panel, painted a while after it announced itself.
    panel.setPanelColor(std::nullopt);
    // The signal goes out while the panel still has no colour, and the test sends no second one
    // after setting it. The tray has to look more than once to find the light panel.
    Q_EMIT panel.changed();
    panel.setPanelColor(lightPanel);
    ASSERT_TRUE(processEventsUntil([&] { return inkIs(delegate->tray.ink(), false); }, 10000));

    // The tray's own colour comes before the panel's, and the panel's again once it goes.
    panel.setIconColor(trayGrey);
    // Compared exactly, since a published colour is used as it is, not turned into a contrasting
    // ink.
    EXPECT_EQ(delegate->tray.ink(), trayGrey);
    panel.setIconColor(std::nullopt);
    // A dark ink here shows the panel's reading is back in use, because the grey just removed
    // would count as light.
    EXPECT_TRUE(inkIs(delegate->tray.ink(), false));

    // A tray whose panel cannot be read: the tile, once the looks run out.
    panel.setPanelColor(std::nullopt);
    Q_EMIT panel.changed();
    // Waits for the ink to go away, which takes until the last look has failed, hence the longer
    // limit.
    ASSERT_TRUE(processEventsUntil([&] { return !delegate->tray.ink(); }, 20000));

    // A tray that publishes its colour has the icon drawn in it from the start.
    panel.setIconColor(trayGrey);
    // The first program is still alive and shares the panel. No turn of the event loop runs before
    // the check, so the colour must be taken up during the launch itself.
    auto second = makeDelegate();
    second->launch.applicationDidFinishLaunching();
    EXPECT_EQ(second->tray.ink(), trayGrey);
}

// The title starts with a blank that the tool tip lacks. Without a shown mode the title is empty,
// and with the setting off the tool tip falls back to the program's name.
TEST_F(AppDelegateTest, TitleFollowsTheActiveModeAndTheSetting)
{
    const Mode work = named(QStringLiteral("Work"), QStringLiteral("💼"));
    store.setModes({work, named(QStringLiteral("Play"))});
    auto delegate = makeDelegate();
    delegate->launch.applicationDidFinishLaunching();
    QApplication::processEvents();
    EXPECT_EQ(delegate->tray.title(), QString()) << "no mode is active at start";

    store.setLastApplied(work.id);
    EXPECT_EQ(delegate->tray.title(), QString()) << "taken up in a later turn, after the change";
    QApplication::processEvents();
    EXPECT_EQ(delegate->tray.title(), QStringLiteral(" 💼 Work"));
    EXPECT_EQ(delegate->tray.statusItem()->toolTip(), QStringLiteral("💼 Work"));

    preferences.setBool(TrayIcon::showModeInMenuBarPreference, false);
    // Called directly after the preference changes, so the new title can be checked without
    // running a turn.
    delegate->tray.updateMenuBarTitle();
    EXPECT_EQ(delegate->tray.title(), QString());
    EXPECT_EQ(delegate->tray.statusItem()->toolTip(), QStringLiteral("Quorvant"));

    // Turned on again first, otherwise the title would be empty because of the setting and the
    // deletion would go untested.
    preferences.setBool(TrayIcon::showModeInMenuBarPreference, true);
    store.deleteMode(work.id);
    QApplication::processEvents();
    EXPECT_EQ(delegate->tray.title(), QString()) << "the active mode was deleted";
}

TEST_F(AppDelegateTest, PopoverOpensWithFreshContentAndRemembersTheFrontApplication)
{
    preferences.setBool(QStringLiteral("onboarded"), true);
    const AppHandle editor = sim.addApp({4242, QStringLiteral("org.example.Editor"), QStringLiteral("Editor")});
    sim.addWindow(editor, {});
    sim.setFocus(editor);

    auto delegate = makeDelegate();
    delegate->tray.togglePopover();
    // The popover object exists before the launch, so it can be asked, but toggling does nothing
    // until there is an icon.
    EXPECT_FALSE(delegate->tray.popover()->isShown()) << "nothing before the launch made the icon";

    // No later turns are run here: the icon is made within this call, which is enough for the
    // popover to open.
    delegate->launch.applicationDidFinishLaunching();
    delegate->tray.togglePopover();
    EXPECT_TRUE(delegate->tray.popover()->isShown());
    EXPECT_EQ(refreshes, 1);
    ASSERT_TRUE(lastFrontApp);
    EXPECT_EQ(lastFrontApp->bundleID, QStringLiteral("org.example.Editor"));

    delegate->tray.togglePopover();
    EXPECT_FALSE(delegate->tray.popover()->isShown()) << "a second click closes it";

    // This program in front (its settings window, say) keeps the application remembered.
    const AppHandle self = sim.addApp({QCoreApplication::applicationPid(), QStringLiteral("quorvant"), QStringLiteral("Quorvant")});
    sim.addWindow(self, {});
    sim.setFocus(self);
    delegate->tray.togglePopover();
    // lastFrontApp was not reset, so this holds whether the callback is skipped or is given the
    // editor again; what it rules out is this program being remembered.
    EXPECT_EQ(lastFrontApp->bundleID, QStringLiteral("org.example.Editor"));
    EXPECT_EQ(refreshes, 2) << "refreshed at every opening";
    closePopover();
    EXPECT_FALSE(delegate->tray.popover()->isShown()) << "the content's close action closes it";

    // The welcome guide takes the click while it is visible.
    host.show(QStringLiteral("welcome"), QStringLiteral("Quorvant"), [] { return std::make_unique<QLabel>(); });
    sim.setFocus(editor);
    // With the editor in front again and the memory emptied, any call of the callback would leave
    // a value behind.
    lastFrontApp.reset();
    delegate->tray.togglePopover();
    EXPECT_FALSE(delegate->tray.popover()->isShown());
    EXPECT_FALSE(lastFrontApp);
}

// The ending is matched without regard to case, so HOME.QUORVANT and last.Quorvant count.
// notes.txt, modes.json and the bare name quorvant are passed over silently: they cause neither an
// import nor an alert.
TEST_F(AppDelegateTest, HandedFilesAreImportedInOrderInALaterTurn)
{
    // Serves for both work.quorvant and last.Quorvant, since each gives 2 modes.
    const QString imported = QStringLiteral("banner 2 modes imported / Find them in Settings → Modes.");
    const QString alert =
        QStringLiteral("alert This file can't be imported. / Choose a .quorvant file exported from Quorvant.");
    importResults = {{QStringLiteral("/in/work.quorvant"), 2},
                     {QStringLiteral("/in/HOME.QUORVANT"), 1},
                     {QStringLiteral("/in/broken.quorvant"), std::nullopt},
                     {QStringLiteral("/in/last.Quorvant"), 2}};
    auto delegate = makeDelegate();
    delegate->files.open({QStringLiteral("/in/work.quorvant"), QStringLiteral("/in/notes.txt"),
                          QStringLiteral("/in/HOME.QUORVANT"), QStringLiteral("/in/modes.json"),
                          QStringLiteral("/in/broken.quorvant"), QStringLiteral("/in/quorvant"),
                          QStringLiteral("/in/last.Quorvant")});
    EXPECT_TRUE(fileEvents.isEmpty()) << "nothing is imported before the call returns";

    QApplication::processEvents();
    const QStringList expected = {
        QStringLiteral("import /in/work.quorvant"),
        imported,
        QStringLiteral("settings modes"),
        QStringLiteral("import /in/HOME.QUORVANT"),
        QStringLiteral("banner 1 modes imported / Find them in Settings → Modes."),
        QStringLiteral("settings modes"),
        // A file that cannot be imported does not stop the next one; its alert comes after them.
        QStringLiteral("import /in/broken.quorvant"),
        QStringLiteral("import /in/last.Quorvant"),
        imported,
        QStringLiteral("settings modes"),
        alert,
    };
    EXPECT_EQ(fileEvents, expected);
}

// Processing events inside the alert is the critical moment: if the running hand-over did not hold
// others back, "import /in/c.quorvant" would be recorded before "alert dismissed".
TEST_F(AppDelegateTest, FilesHandedOverWhileTheAlertIsOpenWaitForTheirTurn)
{
    importResults = {{QStringLiteral("/in/a.quorvant"), std::nullopt},
                     {QStringLiteral("/in/b.quorvant"), 1},
                     {QStringLiteral("/in/c.quorvant"), 1}};
    auto delegate = makeDelegate();
    // A later start hands over a file while the first file's alert is still open.
    duringAlert = [&] {
        // delegate is captured by reference and is still alive here, because the alert runs inside
        // the test's own processEvents call.
        delegate->files.open({QStringLiteral("/in/c.quorvant")});
        QApplication::processEvents();
    };
    delegate->files.open({QStringLiteral("/in/a.quorvant"), QStringLiteral("/in/b.quorvant")});
    QApplication::processEvents();
    // A second pass leaves room for the file handed over during the alert, whose turn comes after
    // the first hand-over is finished.
    QApplication::processEvents();

    // Nothing is imported while the alert is open, and the new file comes after the others.
    const QString banner = QStringLiteral("banner 1 modes imported / Find them in Settings → Modes.");
    const QStringList expected = {
        QStringLiteral("import /in/a.quorvant"),
        QStringLiteral("import /in/b.quorvant"),
        banner,
        QStringLiteral("settings modes"),
        QStringLiteral("alert This file can't be imported. / Choose a .quorvant file exported from Quorvant."),
        QStringLiteral("alert dismissed"),
        QStringLiteral("import /in/c.quorvant"),
        banner,
        QStringLiteral("settings modes"),
    };
    EXPECT_EQ(fileEvents, expected);
}

// One failure gives the singular text without a name. Two or more give the plural text, a blank
// line and the file names without their folders, one per line and spelled as given. Files passed
// over for their ending are not listed as failures.
TEST_F(AppDelegateTest, FailuresOfOneHandOverShareOneAlertThatNamesThem)
{
    const QString several = QStringLiteral("alert These files can't be imported. / Choose a .quorvant file exported "
                                           "from Quorvant.\n\n");
    // Makes paths m1 to m<count>, none of which is in importResults, so each one fails.
    // missing(25) gives five names and "and 20 more", as 25 - 5 = 20.
    const auto missing = [](int count) {
        QStringList paths;
        for (int at = 1; at <= count; ++at)
            paths.append(QStringLiteral("/gone/m%1.quorvant").arg(at));
        return paths;
    };
    struct Case {
        const char* what;
        // Each inner list is one call of open. The calls are made back to back before any turn
        // runs, so the last case shows that waiting hand-overs are not merged.
        QList<QStringList> handOvers;
        QStringList alerts;
    };
    const Case cases[] = {
        {"one failure keeps the old texts",
         {{QStringLiteral("/gone/only.quorvant")}},
         {QStringLiteral("alert This file can't be imported. / Choose a .quorvant file exported from Quorvant.")}},
        {"two failures among imported files, and a skipped one",
         {{QStringLiteral("/gone/a b.quorvant"), QStringLiteral("/in/ok.quorvant"), QStringLiteral("/in/notes.txt"),
           QStringLiteral("/other/Ünï.QUORVANT")}},
         {several + QStringLiteral("a b.quorvant\nÜnï.QUORVANT")}},
        {"five are all named",
         {missing(5)},
         {several + QStringLiteral("m1.quorvant\nm2.quorvant\nm3.quorvant\nm4.quorvant\nm5.quorvant")}},
        {"past five the rest are counted",
         {missing(25)},
         {several + QStringLiteral("m1.quorvant\nm2.quorvant\nm3.quorvant\nm4.quorvant\nm5.quorvant\nand 20 more")}},
        {"each hand-over has its own alert",
         {{QStringLiteral("/gone/x.quorvant")}, {QStringLiteral("/gone/y.quorvant"), QStringLiteral("/gone/z.quorvant")}},
         {QStringLiteral("alert This file can't be imported. / Choose a .quorvant file exported from Quorvant."),
          several + QStringLiteral("y.quorvant\nz.quorvant")}},
    };
    importResults = {{QStringLiteral("/in/ok.quorvant"), 1}};
    for (const Case& c : cases) {
        fileEvents.clear();
        auto delegate = makeDelegate();
        for (const QStringList& paths : c.handOvers)
            delegate->files.open(paths);
        QApplication::processEvents();
        QStringList alerts;
        for (const QString& event : std::as_const(fileEvents)) {
            // Imports and banners are left out, as only the alerts matter here. "alert dismissed"
            // would match this prefix too, but it is not recorded because no test case sets
            // duringAlert.
            if (event.startsWith(QStringLiteral("alert ")))
                alerts.append(event);
        }
        EXPECT_EQ(alerts, c.alerts) << c.what;
    }
}

// The first argument is the program itself and is dropped, as is anything that begins with a dash.
// The paths are kept as given: a blank inside one does not split it, and a relative one stays
// relative.
TEST(AppDelegateFiles, ArgumentsGiveTheFilesWithoutOptions)
{
    struct Case {
        QStringList arguments;
        QStringList files;
    };
    const Case cases[] = {
        {{QStringLiteral("quorvant")}, {}},
        {{QStringLiteral("/opt/Quorvant.app/bin/quorvant"), QStringLiteral("/home/u/a b.quorvant"),
          QStringLiteral("rel/c.quorvant")},
         {QStringLiteral("/home/u/a b.quorvant"), QStringLiteral("rel/c.quorvant")}},
        // Options Qt did not take are nobody's files.
        {{QStringLiteral("quorvant"), QStringLiteral("--verbose"), QStringLiteral("-x"), QStringLiteral("/a.quorvant")},
         {QStringLiteral("/a.quorvant")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HandedFiles::fileArguments(c.arguments), c.files) << c.arguments.join(QLatin1Char(' ')).toStdString();
}

// The popover's right edge is lined up with the icon's, then the result is kept inside the given
// area. Which side of the icon it takes depends on whether the tray is at the top or the bottom.
TEST(StatusPopoverPlacement, HangsBelowATopTrayAndStandsAboveABottomOne)
{
    const QRect area(0, 28, 1920, 1052);
    const QSize size(320, 500);
    // Tray at the top right: below the icon, its right edge with the icon's, inside the area.
    EXPECT_EQ(StatusPopover::position(QRect(1890, 2, 24, 24), size, area), QPoint(1594, 32));
    // Tray at the bottom: above the icon.
    EXPECT_EQ(StatusPopover::position(QRect(1890, 1052, 24, 24), size, QRect(0, 0, 1920, 1050)),
              QPoint(1594, 1052 - StatusPopover::anchorGap - 500));
    // Icon at the far left: kept inside the margin.
    EXPECT_EQ(StatusPopover::position(QRect(0, 2, 24, 24), size, area),
              QPoint(StatusPopover::screenMargin, 32));
}

} // namespace
