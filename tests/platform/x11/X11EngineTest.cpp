// The window engine and snapping on a real X display: a private 1920 x 1080 Xvfb with openbox,
// real queues (the main thread's event loop and the engine's worker thread), windows of the
// test client and of xterm, and every result read from outside through xwininfo and xprop.

#include "core/DiagnosticLog.h"
#include "modes/Layout.h"
#include "modes/SnapAction.h"
#include "modes/WindowEngine.h"
#include "platform/AppCatalog.h"
#include "platform/Clock.h"
#include "platform/CurrentDesktopEntries.h"
#include "platform/Preferences.h"
#include "platform/ThreadWorkQueues.h"
#include "support/PrivateDesktop.h"
#include "support/X11DesktopDriver.h"

#include "support/DesktopTestKit.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr QSize screenSize{1920, 1080};

QString hex(WindowId window)
{
    return QStringLiteral("0x") + QString::number(window, 16);
}

WindowSnapshot snapshot(const AppHandle& app, const QString& title, qint64 index, const QRectF& frame)
{
    WindowSnapshot window;
    window.bundleID = app.bundleID;
    window.appName = app.bundleID;
    window.title = title;
    window.index = index;
    window.setFrame(frame);
    return window;
}

Mode modeOf(const QString& name, const QList<WindowSnapshot>& windows, bool hideOtherApps)
{
    Mode mode;
    mode.id = QUuid::createUuid();
    mode.name = name;
    mode.windows = windows;
    mode.hideOtherApps = hideOtherApps;
    return mode;
}

// One private 1920 x 1080 display with openbox per test, so no test sees another's windows.
class X11EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program's one application object; its event loop is the engine's main queue.
        PrivateDesktop::guiApplication();
        ASSERT_TRUE(display.isRunning()) << display.problem().toStdString();
        // openbox publishes its work area a moment after it has taken over the display.
        pumpUntil([this] {
            screens = screensFromOutside(display);
            return !screens.isEmpty();
        },
                  10000);
        ASSERT_EQ(screens.screens.size(), 1);
        driver = std::make_unique<X11DesktopDriver>(display, std::make_shared<const CurrentDesktopEntries>(QStringList()));
        mainDesktop = std::make_unique<PrivateDisplayDesktop>(display.displayName(), screens);
        engineDesktop = std::make_unique<PrivateDisplayDesktop>(display.displayName(), screens);
        queues = std::make_unique<ThreadWorkQueues>();
        engine = std::make_unique<WindowEngine>(*mainDesktop, *engineDesktop, catalog, *queues, log, preferences,
                                                [this](const QString& text) { failures.append(text); });
    }

    void TearDown() override
    {
        // The worker stops before the engine its tasks refer to goes away.
        queues.reset();
        engine.reset();
    }

    AppHandle startClient(const QString& wmClass, const QStringList& windows)
    {
        QStringList arguments{QStringLiteral("--class"), wmClass};
        for (const QString& window : windows)
            arguments << QStringLiteral("--window") << window;
        return driver->startClient(arguments, wmClass, wmClass.toLower());
    }

    // Applies `mode` and runs the event loop until every one of `expected` reads back, from
    // outside, within `fits` of its target.
    using Fits = std::function<bool(const QRect& actual, const QRectF& target)>;
    struct Expected {
        WindowId window;
        QRectF target;
        Fits fits;
    };

    bool allLanded(const QList<Expected>& expected)
    {
        for (const Expected& one : expected) {
            if (!one.fits(driver->externalFrame(one.window), one.target))
                return false;
        }
        return true;
    }

    static Fits twoPixels()
    {
        return [](const QRect& actual, const QRectF& target) { return within(actual, target, WindowEngine::tolerance); };
    }

    bool isMinimizedFromOutside(WindowId window) const
    {
        return display.run(QStringLiteral("xprop"), {QStringLiteral("-id"), hex(window), QStringLiteral("_NET_WM_STATE")})
            .contains(QLatin1String("_NET_WM_STATE_HIDDEN"));
    }

    std::optional<RunningApp> findApp(const AppHandle& handle) const
    {
        for (const RunningApp& app : mainDesktop->runningApps()) {
            if (app.handle == handle)
                return app;
        }
        return std::nullopt;
    }

    PrivateDesktop display{PrivateDesktop::Options{true, screenSize}};
    ScreenList screens;
    QTemporaryDir folder;
    DiagnosticLog log{folder.path(), Clock::system()};
    Preferences preferences{folder.filePath(QStringLiteral("preferences.json"))};
    NothingInstalled catalog;
    QStringList failures;
    std::unique_ptr<X11DesktopDriver> driver;
    std::unique_ptr<PrivateDisplayDesktop> mainDesktop;
    std::unique_ptr<PrivateDisplayDesktop> engineDesktop;
    std::unique_ptr<ThreadWorkQueues> queues;
    std::unique_ptr<WindowEngine> engine;
};

TEST_F(X11EngineTest, TheScreenIsTheWholeDisplayAndItsWorkAreaLeavesOutPanels)
{
    // Snapping and template slots work in the visible frame; openbox with the tests'
    // configuration reserves no margins and there is no panel. A stock configuration may keep
    // a strip for its own panel (fluxbox's toolbar).
    const ScreenInfo& screen = screens.screens.first();
    EXPECT_EQ(screen.frame, QRectF(0, 0, 1920, 1080));
    EXPECT_TRUE(screen.frame.contains(screen.visibleFrame)) << describe(screen.visibleFrame);
    EXPECT_EQ(Layout::axVisibleFrame(screen), screen.visibleFrame);
    if (display.windowManager() == PrivateDesktop::WindowManager::openbox) {
        EXPECT_EQ(screen.visibleFrame, screen.frame);
    }
}

TEST_F(X11EngineTest, ASwitchPlacesEveryWindowHidesTheOthersAndASecondSwitchBringsThemBack)
{
    const AppHandle notes = startClient(QStringLiteral("QuorvantNotes"),
                                        {QStringLiteral("title=Notes;frame=500x400+60+60"),
                                         QStringLiteral("title=Scratch;frame=500x400+120+120")});
    const AppHandle mail = startClient(QStringLiteral("QuorvantMail"), {QStringLiteral("title=Inbox;frame=600x500+200+150")});
    const AppHandle chat = startClient(QStringLiteral("QuorvantChat"), {QStringLiteral("notitle;frame=400x600+900+100")});
    const AppHandle other = startClient(QStringLiteral("QuorvantOther"), {QStringLiteral("title=Elsewhere;frame=500x300+700+600")});
    const AppHandle terminal = driver->startProgram(QStringLiteral("xterm"),
                                                    {QStringLiteral("-geometry"), QStringLiteral("80x24+300+300")});
    ASSERT_FALSE(terminal.bundleID.isEmpty());
    const QList<WindowId> terminalWindows = mainDesktop->windows(terminal).value_or(QList<WindowId>());
    ASSERT_EQ(terminalWindows.size(), 1);

    // xterm's size hints: the window manager rounds its size down to whole character cells.
    const QString hints = display.run(QStringLiteral("xprop"), {QStringLiteral("-id"), hex(terminalWindows[0]),
                                                                QStringLiteral("WM_NORMAL_HINTS")});
    const QRegularExpressionMatch increment =
        QRegularExpression(QStringLiteral(R"(resize increment: (\d+) by (\d+))")).match(hints);
    ASSERT_TRUE(increment.hasMatch()) << hints.toStdString();
    const int cellWidth = increment.captured(1).toInt();
    const int cellHeight = increment.captured(2).toInt();
    // (Window managers whose frame extents leave out their border, as fluxbox's, put a frame a
    // pixel off; the engine allows for that with its tolerance, and so does this check.)
    const double slack = WindowEngine::tolerance;
    const Fits withinOneCell = [cellWidth, cellHeight, slack](const QRect& actual, const QRectF& target) {
        return std::abs(actual.x() - target.x()) <= slack && std::abs(actual.y() - target.y()) <= slack
            && actual.width() <= target.width() + slack && actual.width() > target.width() - cellWidth - slack
            && actual.height() <= target.height() + slack && actual.height() > target.height() - cellHeight - slack;
    };

    const QList<WindowId> notesWindows = driver->windowIds(notes);
    const QList<WindowId> mailWindows = driver->windowIds(mail);
    const QList<WindowId> chatWindows = driver->windowIds(chat);
    const QList<WindowId> otherWindows = driver->windowIds(other);

    // Saved frames away from where everything starts; the mode lists Scratch before Notes.
    const QRectF scratchFrame(1000, 560, 860, 480);
    const QRectF notesFrame(20, 40, 700, 520);
    const QRectF inboxFrame(740, 40, 1100, 500);
    const QRectF chatFrame(20, 580, 460, 460);
    const QRectF terminalFrame(500, 600, 485, 331);
    const Mode work = modeOf(QStringLiteral("Work"),
                             {snapshot(notes, QStringLiteral("Scratch"), 1, scratchFrame),
                              snapshot(notes, QStringLiteral("Notes"), 0, notesFrame),
                              snapshot(mail, QStringLiteral("Inbox"), 0, inboxFrame),
                              snapshot(chat, QString(), 0, chatFrame),
                              snapshot(terminal, QStringLiteral("anything"), 0, terminalFrame)},
                             true);

    QList<WindowService::ApplyResult> results;
    const auto collect = [&results](const WindowService::ApplyResult& result) { results.append(result); };
    engine->apply(work, {}, collect);

    const QList<Expected> expected{{notesWindows[0], notesFrame, twoPixels()},
                                   {notesWindows[1], scratchFrame, twoPixels()},
                                   {mailWindows[0], inboxFrame, twoPixels()},
                                   {chatWindows[0], chatFrame, twoPixels()},
                                   {terminalWindows[0], terminalFrame, withinOneCell}};
    EXPECT_TRUE(pumpUntil([&] { return allLanded(expected) && isMinimizedFromOutside(otherWindows[0]); }));
    for (const Expected& one : expected) {
        const QRect landed = driver->externalFrame(one.window);
        EXPECT_TRUE(one.fits(landed, one.target)) << hex(one.window).toStdString() << " landed at " << describe(landed)
                                                  << ", target " << describe(one.target);
    }
    // The application outside the mode: minimised, and known as hidden by the desktop.
    EXPECT_TRUE(isMinimizedFromOutside(otherWindows[0]));
    ASSERT_TRUE(findApp(other));
    EXPECT_TRUE(findApp(other)->hidden);
    for (const AppHandle& app : {notes, mail, chat, terminal}) {
        ASSERT_TRUE(findApp(app)) << app.bundleID.toStdString();
        EXPECT_FALSE(findApp(app)->hidden) << app.bundleID.toStdString();
    }
    EXPECT_TRUE(failures.isEmpty());
    // What the switch read back: every application at its frames (the terminal within a
    // character cell), the other one minimised.
    EXPECT_TRUE(pumpUntil([&] { return !results.isEmpty(); }));
    EXPECT_EQ(results, (QList<WindowService::ApplyResult>{{4, 1}}));

    // A switch to a mode that includes the hidden application restores it and places it.
    const QRectF elsewhereFrame(960, 100, 900, 700);
    const Mode second = modeOf(QStringLiteral("Second"),
                               {snapshot(other, QStringLiteral("Elsewhere"), 0, elsewhereFrame),
                                snapshot(mail, QStringLiteral("Inbox"), 0, QRectF(40, 100, 880, 700))},
                               false);
    results.clear();
    engine->apply(second, {}, collect);
    const QList<Expected> back{{otherWindows[0], elsewhereFrame, twoPixels()},
                               {mailWindows[0], QRectF(40, 100, 880, 700), twoPixels()}};
    EXPECT_TRUE(pumpUntil([&] { return !isMinimizedFromOutside(otherWindows[0]) && allLanded(back); }));
    EXPECT_FALSE(isMinimizedFromOutside(otherWindows[0]));
    EXPECT_TRUE(display.run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), hex(otherWindows[0])})
                    .contains(QLatin1String("IsViewable")));
    const QRect restored = driver->externalFrame(otherWindows[0]);
    EXPECT_TRUE(within(restored, elsewhereFrame, WindowEngine::tolerance)) << describe(restored);
    EXPECT_FALSE(findApp(other)->hidden);
    // Windows outside the second mode stay where the first one put them.
    EXPECT_TRUE(within(driver->externalFrame(chatWindows[0]), chatFrame, WindowEngine::tolerance));
    EXPECT_TRUE(pumpUntil([&] { return !results.isEmpty(); }));
    EXPECT_EQ(results, (QList<WindowService::ApplyResult>{{2, 0}}));
}

TEST_F(X11EngineTest, EverySnapActionLandsTheFocusedWindowOnItsFrame)
{
    const AppHandle editor = startClient(QStringLiteral("QuorvantSnap"),
                                         {QStringLiteral("title=Back;frame=400x300+1200+600"),
                                          QStringLiteral("title=Front;frame=500x400+300+200")});
    const AppHandle bystander = startClient(QStringLiteral("QuorvantBystander"),
                                            {QStringLiteral("title=Still;frame=300x200+1500+100")});
    const QList<WindowId> editorWindows = driver->windowIds(editor);
    const WindowId front = editorWindows[1];
    const QRect bystanderStart = driver->externalFrame(driver->windowIds(bystander)[0]);
    const QRect backStart = driver->externalFrame(editorWindows[0]);

    // The window the user works in: activated, it is the frontmost application's focused window.
    mainDesktop->raise(front);
    mainDesktop->activate(editor);
    ASSERT_TRUE(pumpUntil([&] {
        return mainDesktop->frontmostApp() == std::optional<AppHandle>(editor)
            && mainDesktop->focusedWindow(editor) == std::optional<WindowId>(front);
    }));

    const ScreenInfo& screen = screens.screens.first();
    for (const SnapAction action : SnapAction::all()) {
        const QRectF target = Layout::frame(action.unitRect(), Layout::axVisibleFrame(screen), Layout::defaultGap);
        EXPECT_TRUE(Layout::snapFocusedWindow(action, std::nullopt, *mainDesktop, screens, Layout::defaultGap, log).has_value());
        pumpUntil([&] { return within(driver->externalFrame(front), target, WindowEngine::tolerance); }, 10000);
        const QRect landed = driver->externalFrame(front);
        EXPECT_TRUE(within(landed, target, WindowEngine::tolerance))
            << action.rawValue() << " landed at " << describe(landed) << ", target " << describe(target);
    }
    // The frames for a 1920 x 1080 screen with the gap of 8, as the user sees them.
    const QRectF screenArea(0, 0, 1920, 1080);
    EXPECT_EQ(Layout::frame(SnapAction(SnapAction::leftHalf).unitRect(), screenArea, 8), QRectF(8, 8, 948, 1064));
    EXPECT_EQ(Layout::frame(SnapAction(SnapAction::maximize).unitRect(), screenArea, 8), QRectF(8, 8, 1904, 1064));

    // Only the focused window moved.
    EXPECT_EQ(driver->externalFrame(driver->windowIds(bystander)[0]), bystanderStart);
    EXPECT_EQ(driver->externalFrame(editorWindows[0]), backStart);
}

} // namespace
