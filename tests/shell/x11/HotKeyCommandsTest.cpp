// Hot keys driving the commands on a real X display: keys typed by xdotool (XTEST) on a private
// 1920 x 1080 Xvfb with the tested window manager (the tests' openbox binds no keys, so Ctrl+Alt
// with the arrows is free; a stock configuration may take some keys, and a test that types one
// of those is skipped for it), grabbed by the program's HotKeys on the X11 grabber of that display
// and handed to the hot-key dispatcher. Test-client windows live on the same display and their
// frames are read from outside through xwininfo. The program's widgets (banner, windows) live on
// the test program's shared display, where its QApplication runs on xcb.

#include "support/DesktopTestKit.h"
#include "support/LogMessages.h"
#include "support/X11CommandStack.h"
#include "support/X11DesktopDriver.h"

#include "core/PreferenceKeys.h"
#include "core/WindowIds.h"
#include "modes/Layout.h"
#include "modes/ModeStore.h"
#include "modes/WindowEngine.h"
#include "platform/x11/X11HotKeyGrabber.h"
#include "shell/AppActions.h"
#include "shell/HotKeyId.h"
#include "shell/HotKeys.h"
#include "ui/Palette.h"
#include "ui/PaletteView.h"
#include "ui/ReportView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr QSize screenSize{1920, 1080};

void pump(int milliseconds)
{
    pumpUntil([] { return false; }, milliseconds);
}

class HotKeyCommandsTest : public ::testing::Test, protected X11CommandStack {
protected:
    HotKeyCommandsTest()
        : X11CommandStack(PrivateDesktop::Options{true, screenSize}, QStringLiteral("data"))
    {
    }

    void SetUp() override
    {
        PrivateDesktop::widgetApplication();
        ASSERT_TRUE(display.isRunning()) << display.problem().toStdString();
        ASSERT_TRUE(folder.isValid());
        readScreens();
        ASSERT_EQ(screens.screens.size(), 1);

        start(AppActions::Hooks{[] {}, [](const QString&, const QString&) {},
                                [](const QList<WindowSnapshot>&, AppActions::SaveHandler, std::function<void()>) {
                                    return std::make_unique<QWidget>();
                                }});

        grabber = std::make_unique<X11HotKeyGrabber>(display.displayName());
        ASSERT_TRUE(grabber->isOpen());
        keys = std::make_unique<HotKeys>(*grabber, log, preferences);
        keys->onPress = [this](int identifier) {
            dispatched.append(identifier);
            dispatcher->dispatch(identifier);
        };
    }

    void TearDown() override
    {
        keys.reset();
        grabber.reset();
        stop();
        for (const Client& client : clients)
            driver->stopApp(client.app);
    }

    struct Client {
        AppHandle app;
        WindowId window = 0;
        QString title;
    };

    Client startClient(const QString& wmClass, const QString& title, const QRect& frame)
    {
        const QString spec = QStringLiteral("title=%1;frame=%2x%3+%4+%5")
                                 .arg(title)
                                 .arg(frame.width())
                                 .arg(frame.height())
                                 .arg(frame.x())
                                 .arg(frame.y());
        const AppHandle app = driver->startClient({QStringLiteral("--class"), wmClass, QStringLiteral("--window"), spec},
                                                  wmClass, wmClass.toLower());
        const QList<WindowId> ids = driver->windowIds(app);
        Client client{app, ids.isEmpty() ? WindowId(0) : ids.first(), title};
        clients.append(client);
        return client;
    }

    // A mode that puts each client's window at its target.
    Mode modeFor(const QString& name, const QList<QRectF>& targets) const
    {
        Mode mode;
        mode.id = QUuid::createUuid();
        mode.name = name;
        for (qsizetype k = 0; k < clients.size(); ++k) {
            WindowSnapshot window;
            window.bundleID = clients[k].app.bundleID;
            window.appName = clients[k].app.bundleID;
            window.title = clients[k].title;
            window.index = 0;
            window.setFrame(targets[k]);
            mode.windows.append(window);
        }
        return mode;
    }

    bool allWithin(const QList<QRectF>& targets)
    {
        for (qsizetype k = 0; k < clients.size(); ++k) {
            if (!within(driver->externalFrame(clients[k].window), targets[k]))
                return false;
        }
        return true;
    }

    void expectWithin(const QList<QRectF>& targets, const char* when)
    {
        for (qsizetype k = 0; k < clients.size(); ++k) {
            const QRect actual = driver->externalFrame(clients[k].window);
            EXPECT_TRUE(within(actual, targets[k]))
                << when << ": window " << k << " at " << describe(actual) << ", expected " << describe(targets[k]);
        }
    }

    // Puts the windows at `frames`: the window manager's own placement of a new window differs
    // from one to the next. `afterSwitch`: stop the last switch's checks first, which would put
    // the windows back (on a busy machine they may come well after their time).
    void moveAll(const QList<QRectF>& frames, bool afterSwitch = true)
    {
        if (afterSwitch) {
            ASSERT_TRUE(stopLastSwitch());
        }
        for (qsizetype k = 0; k < clients.size(); ++k)
            mainDesktop->setFrame(clients[k].window, frames[k]);
        ASSERT_TRUE(pumpUntil([&] { return allWithin(frames); }));
    }

    void key(const QString& combination) const
    {
        display.run(QStringLiteral("xdotool"), {QStringLiteral("key"), combination});
    }

    bool lockIsOn(const QString& name) const
    {
        const QString state = display.run(QStringLiteral("xset"), {QStringLiteral("q")});
        const qsizetype at = state.indexOf(name + QLatin1Char(':'));
        return at >= 0 && state.mid(at + name.size() + 1).trimmed().startsWith(QLatin1String("on"));
    }

    // The log's messages without their dates.
    QStringList logLines() const
    {
        return logMessages(log);
    }

    qsizetype countLines(const QString& prefix) const
    {
        qsizetype count = 0;
        for (const QString& line : logLines())
            count += line.startsWith(prefix) ? 1 : 0;
        return count;
    }

    // Why this test cannot go on: a key among `identifiers` is not the program's. A window
    // manager with its stock configuration may bind some keys itself (openbox takes Ctrl+Alt
    // with the arrows for its desktops); under the tests' openbox, which binds none, a refused
    // key is a fault. Nothing when the program has every one of them.
    static std::optional<std::string> keysTaken(const HotKeys& hotKeys, const PrivateDesktop& on,
                                                const QList<int>& identifiers)
    {
        QStringList refused;
        for (const QString& failure : hotKeys.failures()) {
            if (identifiers.contains(failure.section(u':', 0, 0).toInt()))
                refused.append(failure);
        }
        if (refused.isEmpty())
            return std::nullopt;
        const std::string ids = refused.join(u' ').toStdString();
        if (!on.windowManagerBindsKeys()) {
            ADD_FAILURE() << "keys refused under the tests' openbox: " << ids;
            return "refused: " + ids;
        }
        const std::optional<QString> name = X11Desktop(on.displayName()).windowManagerName();
        return PrivateDesktop::nameOf(on.windowManager()).toStdString() + " (" + name.value_or(QString()).toStdString()
             + ") binds keys of its own that this test types (id:status " + ids + ")";
    }

    // Stops the last switch's passes and checks, and waits for the one at work, if any, to end:
    // the engine's queue runs one task after another, and a later one finds itself stopped.
    bool stopLastSwitch()
    {
        engine->stop();
        const auto drained = std::make_shared<std::atomic<bool>>(false);
        queues->post(WorkQueues::Queue::engine, [drained] { *drained = true; });
        return pumpUntil([&] { return drained->load(); });
    }

    // Types a key that the program grabbed and waits until its press has been run. Presses
    // reach the dispatcher in the order they were typed, a turn of the main loop after the
    // grabber has read (and logged) them, and it runs them in that order: every key typed before
    // the marker has then been run too.
    bool typeMarker(const QString& combination, int identifier)
    {
        const qsizetype before = dispatched.count(identifier);
        key(combination);
        return pumpUntil([&] { return dispatched.count(identifier) > before && dispatcher->pendingPresses() == 0; });
    }

    std::unique_ptr<X11HotKeyGrabber> grabber;
    std::unique_ptr<HotKeys> keys;
    QList<Client> clients;
    QList<int> dispatched; // the presses handed to the dispatcher, in order
};

const QList<QRectF> starts{QRectF(60, 60, 500, 400), QRectF(700, 100, 600, 450)};
const QList<QRectF> saved{QRectF(0, 0, 940, 1080), QRectF(960, 0, 960, 700)};

TEST_F(HotKeyCommandsTest, TheKeysSwitchAndUndoAlsoWithNumLockAndAHeldKeySwitchesOnce)
{
    startClient(QStringLiteral("QuorvantNotes"), QStringLiteral("Notes"), starts[0].toRect());
    startClient(QStringLiteral("QuorvantMail"), QStringLiteral("Inbox"), starts[1].toRect());
    for (const Client& client : clients)
        ASSERT_NE(client.window, WindowId(0));
    moveAll(starts, false);
    const Mode desk = modeFor(QStringLiteral("Desk"), saved);
    store->setModes({desk});

    keys->registerKeys(true);
    if (const auto taken = keysTaken(*keys, display, {1, 9, raw(HotKeyId::undo)}))
        GTEST_SKIP() << *taken;

    // Ctrl+Alt+1: the first mode; the windows go to their saved frames.
    key(QStringLiteral("ctrl+alt+1"));
    EXPECT_TRUE(pumpUntil([&] { return allWithin(saved) && store->layoutBeforeSwitch().has_value(); }));
    expectWithin(saved, "after ctrl+alt+1");
    EXPECT_EQ(store->lastApplied(), desk.id);
    EXPECT_TRUE(store->usedShortcut());

    // Ctrl+Alt+Z: back where they were.
    key(QStringLiteral("ctrl+alt+z"));
    EXPECT_TRUE(pumpUntil([&] { return allWithin(starts); }));
    expectWithin(starts, "after ctrl+alt+z");
    EXPECT_FALSE(store->lastApplied());

    // With NumLock on, the same keys still switch.
    moveAll(starts);
    key(QStringLiteral("Num_Lock"));
    ASSERT_TRUE(lockIsOn(QStringLiteral("Num Lock")));
    key(QStringLiteral("ctrl+alt+1"));
    const bool switchedWithNumLock = pumpUntil([&] { return allWithin(saved); });
    key(QStringLiteral("Num_Lock"));
    EXPECT_TRUE(switchedWithNumLock);
    expectWithin(saved, "after ctrl+alt+1 with NumLock");

    // Holding the key with a quick auto-repeat is one switch.
    moveAll(starts);
    ASSERT_TRUE(pumpUntil([&] { return dispatcher->pendingPresses() == 0; }));
    const qsizetype switchesBefore = countLines(QStringLiteral("apply Desk"));
    display.run(QStringLiteral("xset"), {QStringLiteral("r"), QStringLiteral("rate"), QStringLiteral("100"),
                                         QStringLiteral("50")});
    display.run(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("ctrl+alt+1")});
    pump(600); // held for several repeats, while the program reads them as they come
    display.run(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("ctrl+alt+1")});
    display.run(QStringLiteral("xset"), {QStringLiteral("r"), QStringLiteral("rate")});
    ASSERT_TRUE(typeMarker(QStringLiteral("ctrl+alt+9"), 9));
    EXPECT_EQ(countLines(QStringLiteral("apply Desk")), switchesBefore + 1);
    EXPECT_TRUE(pumpUntil([&] { return allWithin(saved); }));
    EXPECT_EQ(onboardingShown, 0);
}

TEST_F(HotKeyCommandsTest, TheSnapKeyMovesTheActiveWindow)
{
    const Client notes = startClient(QStringLiteral("QuorvantNotes"), QStringLiteral("Notes"), starts[0].toRect());
    startClient(QStringLiteral("QuorvantMail"), QStringLiteral("Inbox"), starts[1].toRect());
    moveAll(starts, false);

    keys->registerKeys(true);
    if (const auto taken = keysTaken(*keys, display, {SnapAction(SnapAction::leftHalf).rawValue()}))
        GTEST_SKIP() << *taken;

    // Ctrl+Alt+Left: the active window takes the left half of the work area.
    mainDesktop->activate(notes.app);
    ASSERT_TRUE(pumpUntil([&] { return activeWindow(display) == notes.window; }));
    key(QStringLiteral("ctrl+alt+Left"));
    const QRectF leftHalf =
        Layout::frame(SnapAction(SnapAction::leftHalf).unitRect(), screens.screens.first().visibleFrame, Layout::gap(preferences));
    EXPECT_TRUE(pumpUntil([&] { return within(driver->externalFrame(notes.window), leftHalf); }))
        << describe(QRectF(driver->externalFrame(notes.window))) << ", expected " << describe(leftHalf);
    // Said once the window is read back where it was sent.
    EXPECT_TRUE(pumpUntil([&] { return logLines().contains(QStringLiteral("snap leftHalf moved=true")); }));
    EXPECT_EQ(onboardingShown, 0);
}

TEST_F(HotKeyCommandsTest, ThreeFailedSnapsOfferTheReportOnceADay)
{
    keys->registerKeys(true);
    if (const auto taken = keysTaken(*keys, display, {SnapAction(SnapAction::leftHalf).rawValue()}))
        GTEST_SKIP() << *taken;
    const auto reportShown = [this] {
        const QWidget* window = host.window(WindowIds::report);
        return window && window->isVisible();
    };
    // No window in front: each press has nothing to move.
    const auto failSnaps = [this](int count) {
        const qsizetype before = countLines(QStringLiteral("snap leftHalf moved=false"));
        for (int k = 0; k < count; ++k)
            key(QStringLiteral("ctrl+alt+Left"));
        return pumpUntil([&] { return countLines(QStringLiteral("snap leftHalf moved=false")) == before + count; });
    };

    ASSERT_TRUE(failSnaps(2));
    EXPECT_FALSE(reportShown());
    ASSERT_TRUE(failSnaps(1));
    ASSERT_TRUE(pumpUntil(reportShown));
    const auto* report = dynamic_cast<ReportView*>(host.content(WindowIds::report));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->noteEditor()->toPlainText(),
              QStringLiteral("Shortcuts didn't work several times in a row (Left half)."));
    EXPECT_TRUE(PreferenceKeys::reportOfferedAt.read(preferences).has_value());
    host.close(WindowIds::report);
    ASSERT_FALSE(reportShown());

    // Three more the same day open nothing.
    ASSERT_TRUE(failSnaps(3));
    pump(300);
    EXPECT_FALSE(reportShown());
    EXPECT_EQ(onboardingShown, 0);
}

TEST_F(HotKeyCommandsTest, AKeyHeldByAnotherClientFailsAloneAndAnotherModifierSetReplacesTheOldOne)
{
    startClient(QStringLiteral("QuorvantNotes"), QStringLiteral("Notes"), starts[0].toRect());
    startClient(QStringLiteral("QuorvantMail"), QStringLiteral("Inbox"), starts[1].toRect());
    moveAll(starts, false);
    const Mode desk = modeFor(QStringLiteral("Desk"), saved);
    store->setModes({desk});

    // What the window manager binds itself, seen by a registration on a connection that then
    // closes, before another program takes a key.
    QStringList takenByWindowManager;
    {
        X11HotKeyGrabber probeGrabber(display.displayName());
        HotKeys probe(probeGrabber, log, preferences);
        probe.registerKeys(true);
        if (const auto taken = keysTaken(probe, display, {1, 9, raw(HotKeyId::undo)}))
            GTEST_SKIP() << *taken;
        takenByWindowManager = probe.failures();
    }

    // Another program holds Ctrl+Alt+Z.
    auto other = std::make_unique<X11HotKeyGrabber>(display.displayName());
    ASSERT_EQ(other->registerHotKey(1, HotKeyGrabber::KeySymbol::letter('z'), HotKeyGrabber::control | HotKeyGrabber::alt)
                  .status,
              HotKeyGrabber::ok);
    keys->registerKeys(true);
    QStringList failures = keys->failures();
    failures.sort();
    QStringList expectedFailures = takenByWindowManager + QStringList{QStringLiteral("101:10")};
    expectedFailures.sort();
    EXPECT_EQ(failures, expectedFailures);
    QFile logFile(folder.filePath(QStringLiteral("data/hotkeys.log")));
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(logFile.readAll());
    if (takenByWindowManager.isEmpty())
        EXPECT_TRUE(written.contains(QStringLiteral("failed ids: [\"101:10\"]"))) << written.toStdString();
    else
        EXPECT_TRUE(written.contains(QStringLiteral("\"101:10\""))) << written.toStdString();

    // The others still work.
    key(QStringLiteral("ctrl+alt+1"));
    EXPECT_TRUE(pumpUntil([&] { return allWithin(saved); }));
    expectWithin(saved, "after ctrl+alt+1 beside a taken key");
    key(QStringLiteral("ctrl+alt+z"));
    ASSERT_TRUE(typeMarker(QStringLiteral("ctrl+alt+9"), 9));
    EXPECT_EQ(countLines(QStringLiteral("pressed id 101")), 0) << "the other program got it";
    EXPECT_EQ(store->lastApplied(), desk.id);
    other.reset();

    // Under Ctrl+Alt+Shift the old combination no longer fires, the new one does.
    ShortcutModifier::setCurrent(ShortcutModifier::ctrlOptShift, preferences);
    keys->registerKeys(true);
    if (const auto taken = keysTaken(*keys, display, {1, 9}))
        GTEST_SKIP() << *taken;
    moveAll(starts);
    const qsizetype switchesBefore = countLines(QStringLiteral("apply Desk"));
    key(QStringLiteral("ctrl+alt+1"));
    ASSERT_TRUE(typeMarker(QStringLiteral("ctrl+alt+shift+9"), 9));
    EXPECT_EQ(countLines(QStringLiteral("apply Desk")), switchesBefore);
    expectWithin(starts, "after the old combination");

    key(QStringLiteral("ctrl+alt+shift+1"));
    EXPECT_TRUE(pumpUntil([&] { return allWithin(saved); }));
    expectWithin(saved, "after ctrl+alt+shift+1");
    EXPECT_EQ(countLines(QStringLiteral("apply Desk")), switchesBefore + 1);
}

TEST_F(HotKeyCommandsTest, CtrlAltMOpensTheQuickSwitcherWithTheKeyboard)
{
    // The switcher is a widget of this program, on the shared display where its QApplication
    // runs: the keys are grabbed there for this test, with another application in front.
    PrivateDesktop& shared = PrivateDesktop::shared();
    keys.reset();
    grabber = std::make_unique<X11HotKeyGrabber>(shared.displayName());
    ASSERT_TRUE(grabber->isOpen());
    keys = std::make_unique<HotKeys>(*grabber, log, preferences);
    keys->onPress = [this](int identifier) { dispatcher->dispatch(identifier); };
    keys->registerKeys(false);
    if (const auto taken = keysTaken(*keys, shared, {raw(HotKeyId::quickSwitcher)}))
        GTEST_SKIP() << *taken;

    X11DesktopDriver sharedDriver;
    TestAppSpec spec;
    spec.wmClass = QStringLiteral("switcher-hotkey");
    spec.windows = {TestWindowSpec{QStringLiteral("Editor"), QRect(100, 100, 500, 400)}};
    const AppHandle editor = sharedDriver.startApp(spec);
    const QList<WindowId> editorWindows = sharedDriver.windowIds(editor);
    ASSERT_EQ(editorWindows.size(), 1);
    sharedDriver.desktop().activate(editor);
    ASSERT_TRUE(pumpUntil([&] { return activeWindow(shared) == editorWindows.first(); }));

    store->setModes({modeFor(QStringLiteral("Desk"), saved)});
    Palette palette(*store, preferences, qtScreens, [this](const Mode& mode) { actions->apply(mode, false); });
    toggleQuickSwitcher = [&palette] { palette.toggle(); };

    shared.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+m")});
    ASSERT_TRUE(pumpUntil([&] { return palette.isShowing(); }));
    const quint64 panel = palette.panel()->winId();
    EXPECT_TRUE(pumpUntil([&] { return activeWindow(shared) == panel && palette.panel()->isActiveWindow(); }))
        << "the switcher is the active window";
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(palette.view()->searchField()));

    // A second press closes it again.
    shared.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+m")});
    EXPECT_TRUE(pumpUntil([&] { return !palette.isShowing(); }));
    toggleQuickSwitcher = {};
    sharedDriver.stopApp(editor);
}

} // namespace
