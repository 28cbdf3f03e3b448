#include "support/PrivateDesktop.h"
#include "support/ProcessControl.h"
#include "support/X11DesktopDriver.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<const CurrentDesktopEntries> noEntries()
{
    return std::make_shared<const CurrentDesktopEntries>(QStringList());
}

TEST(X11Trust, WithoutADisplayNothingIsTrustedOrListed)
{
    X11Desktop desktop(QByteArrayLiteral(":65534"), noEntries());
    const AppHandle someone{1234, QStringLiteral("someone")};

    EXPECT_FALSE(desktop.trusted());
    EXPECT_TRUE(desktop.runningApps().isEmpty());
    EXPECT_FALSE(desktop.frontmostApp());
    EXPECT_FALSE(desktop.focusedApp());
    EXPECT_FALSE(desktop.windows(someone));
    EXPECT_FALSE(desktop.mainWindow(someone));
    EXPECT_FALSE(desktop.isTerminated(someone)); // unknown, so not reported as ended
    EXPECT_FALSE(desktop.frame(0x400000));
    EXPECT_FALSE(desktop.title(0x400000));
    EXPECT_FALSE(desktop.isStandard(0x400000));
    // Requests go nowhere without failing.
    desktop.setFrame(0x400000, QRectF(0, 0, 100, 100));
    desktop.hide(someone);
    desktop.terminate(someone);
}

TEST(X11Trust, NeedsAWindowManagerThatSpeaksEwmh)
{
    PrivateDesktop display(PrivateDesktop::Options{.windowManager = false});
    ASSERT_TRUE(display.isRunning()) << display.problem().toStdString();
    X11Desktop desktop(display.displayName(), noEntries());
    EXPECT_FALSE(desktop.trusted());
    EXPECT_FALSE(desktop.windowManagerName());

    ASSERT_TRUE(display.startWindowManager()) << display.problem().toStdString();
    EXPECT_TRUE(desktop.trusted());
    EXPECT_EQ(desktop.windowManagerName(), QStringLiteral("Openbox"));

    // A window manager that crashed leaves its properties on the root window; its check
    // window is gone with it, and that is what counts.
    display.stopWindowManager(true);
    EXPECT_TRUE(display.run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                    .contains(QLatin1String("window id")));
    // The server tells of the end once it has handled the window manager's disconnection,
    // which may come a moment after the process is gone.
    const auto trustEnds = [&desktop] { return ProcessControl::waitUntil([&desktop] { return !desktop.trusted(); }, 3000); };
    EXPECT_TRUE(trustEnds());
    EXPECT_FALSE(desktop.windowManagerName());

    ASSERT_TRUE(display.startWindowManager());
    EXPECT_TRUE(desktop.trusted());
    display.stopWindowManager();
    EXPECT_TRUE(trustEnds());
}

TEST(X11Trust, AServerThatStopsAnsweringCostsATimeOutAndNoMore)
{
    PrivateDesktop display;
    ASSERT_TRUE(display.isRunning()) << display.problem().toStdString();
    X11DesktopDriver driver(display, noEntries());
    const AppHandle app = driver.startClient(
        {QStringLiteral("--class"), QStringLiteral("QuorvantStuck"), QStringLiteral("--window"),
         QStringLiteral("title=Waiting;frame=400x300+100+100")},
        QStringLiteral("QuorvantStuck"), QStringLiteral("quorvantstuck"));
    const WindowId window = driver.windowIds(app).value(0);
    X11Desktop desktop(display.displayName(), noEntries(), std::chrono::milliseconds(300));
    const auto frame = desktop.frame(window);
    ASSERT_TRUE(frame);
    X11Desktop checkedBefore(display.displayName(), noEntries(), std::chrono::milliseconds(300));
    ASSERT_TRUE(checkedBefore.trusted());

    // Each call gives up after its time-out instead of hanging with the server.
    display.pauseServer();
    EXPECT_FALSE(desktop.trusted());
    // A trust found before stands without asking the server, as long as it has told of no change.
    EXPECT_TRUE(checkedBefore.trusted());
    EXPECT_TRUE(desktop.runningApps().isEmpty());
    EXPECT_FALSE(desktop.windows(app));
    EXPECT_FALSE(desktop.frame(window));
    EXPECT_FALSE(desktop.title(window));
    EXPECT_FALSE(desktop.isMinimized(window));
    display.resumeServer();

    // The late answers are thrown away: the next questions get their own answers.
    EXPECT_TRUE(desktop.trusted());
    EXPECT_EQ(desktop.frame(window), frame);
    EXPECT_EQ(desktop.title(window), std::optional<QString>(QStringLiteral("Waiting")));
    EXPECT_EQ(desktop.windows(app), std::optional<QList<WindowId>>(QList<WindowId>{window}));
}

} // namespace
