// Automatic switching on a real X display: displays added and removed as RandR monitors on the
// shared private display (where this program's application object runs, so Qt reports them)
// and applications started as test clients there. Switches are recorded instead of made.

#include "support/DesktopTestKit.h"
#include "support/PrivateDesktop.h"
#include "support/X11DesktopDriver.h"

#include "modes/Displays.h"
#include "modes/ModeStore.h"
#include "modes/WindowService.h"
#include "platform/CurrentDesktopEntries.h"
#include "platform/Preferences.h"
#include "platform/ThreadWorkQueues.h"
#include "platform/sim/FakeClock.h"
#include "platform/x11/X11AppLaunchWatcher.h"
#include "platform/x11/X11Desktop.h"
#include "shell/AutoSwitch.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QWindow>

#include <memory>

namespace {

// Each test changes the display from outside, then pumps the event loop until the effect shows up
// in one of two lists: the launch watcher's signal fills `reported`, and the modes AutoSwitch
// picks go by name into `applied`. AutoSwitch finds the candidate modes in the store, which
// setModes fills. Its work runs on real queues, but the time it is given comes from a FakeClock
// that the test moves by hand. The monitors belong to a display shared between tests, so each test
// has to start and end with one.
std::shared_ptr<const CurrentDesktopEntries> noEntries()
{
    return std::make_shared<const CurrentDesktopEntries>(QStringList());
}

std::string joined(const QStringList& names)
{
    return names.join(QStringLiteral(", ")).toStdString();
}

// The display kinds leave `bundleID` unset; appOpened gets the same string the test client is
// started with.
ModeTrigger triggerOf(ModeTrigger::Kind kind, const std::optional<QString>& bundleID = std::nullopt)
{
    ModeTrigger trigger;
    trigger.kind = kind;
    trigger.bundleID = bundleID;
    return trigger;
}

class AutoSwitchOnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Other tests of this program show widgets: its one application object is the widget
        // application on the shared display (a plain GUI application would be a second one).
        PrivateDesktop::widgetApplication();
        // Under another platform plugin Qt's screen list would not follow this X display, and the
        // waits on it would time out.
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(display.isRunning()) << display.problem().toStdString();
        ASSERT_TRUE(folder.isValid());
        // Qt learns of monitor changes through events, so one made earlier may still be on its
        // way; the tests count up from one screen.
        ASSERT_TRUE(pumpUntil([] { return QGuiApplication::screens().size() == 1; }));

        desktop = std::make_unique<X11Desktop>(display.displayName(), noEntries());
        windows = std::make_unique<WindowService>(*desktop);
        store = std::make_unique<ModeStore>(folder.filePath(QStringLiteral("modes.json")), preferences, clock, *windows);
        queues = std::make_unique<ThreadWorkQueues>();
        launches = std::make_unique<X11AppLaunchWatcher>(display.displayName(), *desktop);
        ASSERT_TRUE(launches->isOpen());
        // Recorded separately from `applied`, so a test can tell a launch that was seen and
        // ignored from one that was never seen.
        QObject::connect(launches.get(), &AppLaunchWatcher::appLaunched,
                         [this](const QString& identity) { reported.append(identity); });
        // The count and the signature are callbacks, read anew at each call. The count is Qt's
        // view of the display, the signature is X11Desktop's.
        autoSwitch = std::make_unique<AutoSwitch>(
            clock, *queues,
            AutoSwitch::Services{*store, [this] { return desktop->trusted(); },
                                 [this](const Mode& mode) { applied.append(mode.name); },
                                 [] { return int(QGuiApplication::screens().size()); },
                                 [this] { return Displays::signature(desktop->screens()); }, std::nullopt,
                                 std::nullopt});
        autoSwitch->start(*launches);
    }

    void TearDown() override
    {
        // AutoSwitch goes before the queues it was built with, and before the monitors are reset,
        // so that the reset is not recorded as a disconnection. After a SetUp that stopped early
        // these pointers are null and resetting them does nothing.
        autoSwitch.reset();
        queues.reset();
        display.resetMonitors();
        pumpUntil([] { return QGuiApplication::screens().size() == 1; });
    }

    void setModes(const QList<std::pair<QString, ModeTrigger>>& named)
    {
        QList<Mode> modes;
        for (const auto& [name, trigger] : named) {
            Mode mode;
            mode.id = QUuid::createUuid();
            mode.name = name;
            mode.trigger = trigger;
            modes.append(mode);
        }
        store->setModes(modes);
    }

    // Runs the main queue until the tasks posted so far, and the evaluations they schedule,
    // have run.
    void drainMainQueue()
    {
        // The order matters: the zero-delay marker runs behind the tasks already posted. An
        // evaluation they schedule at time t is due at t + launchDelay, while the second marker,
        // posted later, is due no sooner than t + 2 * launchDelay. Both list items must have the
        // same duration type for the loop to compile.
        for (const auto delay : {std::chrono::milliseconds{0}, 2 * AutoSwitch::launchDelay}) {
            bool ran = false;
            queues->post(
                WorkQueues::Queue::main, [&ran] { ran = true; }, delay);
            ASSERT_TRUE(pumpUntil([&ran] { return ran; }));
        }
    }

    PrivateDesktop& display = PrivateDesktop::shared();
    QTemporaryDir folder;
    FakeClock clock;
    // Its initialiser uses `folder`, which therefore has to be declared first.
    Preferences preferences{folder.filePath(QStringLiteral("preferences.json"))};
    std::unique_ptr<X11Desktop> desktop;
    std::unique_ptr<WindowService> windows;
    std::unique_ptr<ModeStore> store;
    std::unique_ptr<ThreadWorkQueues> queues;
    std::unique_ptr<X11AppLaunchWatcher> launches;
    std::unique_ptr<AutoSwitch> autoSwitch;
    QStringList applied;
    QStringList reported;
};

TEST_F(AutoSwitchOnX11, ConnectingAndDisconnectingADisplaySwitchesToTheirModes)
{
    setModes({{QStringLiteral("Docked"), triggerOf(ModeTrigger::Kind::displayConnected)},
              {QStringLiteral("Undocked"), triggerOf(ModeTrigger::Kind::displayDisconnected)}});
    ASSERT_EQ(autoSwitch->screenCount(), 1);

    ASSERT_TRUE(display.setMonitors({QRect(0, 0, 800, 1000), QRect(800, 0, 800, 1000)}));
    ASSERT_TRUE(pumpUntil([this] { return !applied.isEmpty(); }));
    EXPECT_EQ(applied, QStringList{QStringLiteral("Docked")}) << joined(applied);
    EXPECT_EQ(autoSwitch->screenCount(), 2);

    ASSERT_TRUE(display.resetMonitors());
    // Waits for a count rather than the exact list, so a wrong mode fails the comparison below
    // with its name printed instead of as a bare timeout.
    ASSERT_TRUE(pumpUntil([this] { return applied.size() >= 2; }));
    EXPECT_EQ(applied, (QStringList{QStringLiteral("Docked"), QStringLiteral("Undocked")})) << joined(applied);
    EXPECT_EQ(autoSwitch->screenCount(), 1);
}

TEST_F(AutoSwitchOnX11, StartingAnApplicationSwitchesToItsModeButNotRightAfterASwitch)
{
    const QString launched = QStringLiteral("QuorvantLaunched");
    const QString quiet = QStringLiteral("QuorvantQuiet");
    setModes({{QStringLiteral("Launched"), triggerOf(ModeTrigger::Kind::appOpened, launched)},
              {QStringLiteral("Quiet"), triggerOf(ModeTrigger::Kind::appOpened, quiet)}});
    X11DesktopDriver driver(display, noEntries());

    // A window of this program never counts as an application launch.
    QWindow own;
    own.setGeometry(300, 300, 300, 200);
    // Shown before the first client starts; had it counted, the exact comparison of `reported`
    // below would fail.
    own.show();

    driver.startApp(TestAppSpec{launched, {}, true});
    ASSERT_TRUE(pumpUntil([this] { return !applied.isEmpty(); }));
    EXPECT_EQ(applied, QStringList{QStringLiteral("Launched")}) << joined(applied);
    EXPECT_EQ(reported, QStringList{launched}) << joined(reported);

    // A launch within the quiet period after a switch is reported and ignored.
    autoSwitch->holdOffLaunches();
    driver.startApp(TestAppSpec{quiet, {}, true});
    ASSERT_TRUE(pumpUntil([&] { return reported.contains(quiet); }));
    // A switch that must not happen cannot be waited for, so the queue is run past the launch
    // delay before `applied` is checked.
    drainMainQueue();
    EXPECT_EQ(applied, QStringList{QStringLiteral("Launched")}) << joined(applied);

    // Once the period is over, another process of the same application switches.
    clock.advance(AutoSwitch::launchQuietPeriod);
    driver.startApp(TestAppSpec{quiet, {}, true});
    ASSERT_TRUE(pumpUntil([this] { return applied.size() >= 2; }));
    EXPECT_EQ(applied, (QStringList{QStringLiteral("Launched"), QStringLiteral("Quiet")})) << joined(applied);
    // Three launches reported, two switches made: the first launch of `quiet` is the one that was
    // ignored.
    EXPECT_EQ(reported, (QStringList{launched, quiet, quiet})) << joined(reported);
}

} // namespace
