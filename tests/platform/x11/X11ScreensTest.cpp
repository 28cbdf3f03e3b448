#include "support/PrivateDesktop.h"
#include "support/X11DesktopDriver.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <atomic>
#include <functional>
#include <thread>

namespace {

std::shared_ptr<const CurrentDesktopEntries> noEntries()
{
    return std::make_shared<const CurrentDesktopEntries>(QStringList());
}

// Runs the application's event loop until `done` holds or ten seconds have passed.
bool pumpUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

// These tests share the program's QGuiApplication, which runs on the shared private display.
class X11ScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrivateDesktop::guiApplication();
        ASSERT_TRUE(display.isRunning()) << display.problem().toStdString();
    }

    void TearDown() override
    {
        display.resetMonitors();
        pumpUntil([] { return QGuiApplication::screens().size() == 1; });
    }

    PrivateDesktop& display = PrivateDesktop::shared();
};

TEST_F(X11ScreensTest, ScreensFollowQtAlsoForMonitorsAddedLater)
{
    X11Desktop desktop(display.displayName(), noEntries());
    const ScreenList one = desktop.screens();
    ASSERT_EQ(one.screens.size(), 1);
    EXPECT_EQ(one.screens.first().frame, QRectF(0, 0, 1600, 1000));
    EXPECT_EQ(one.mainIndex, 0);

    // Two monitors side by side: Qt 6.4 reads RandR 1.5 monitors,
    // also on Xvfb, and reports the change while running.
    ASSERT_TRUE(display.setMonitors({QRect(0, 0, 800, 1000), QRect(800, 0, 800, 1000)}));
    ASSERT_TRUE(pumpUntil([] { return QGuiApplication::screens().size() == 2; }));
    const ScreenList two = desktop.screens();
    ASSERT_EQ(two.screens.size(), 2);
    // The primary monitor (the one holding the server's output) comes first and is the main one.
    EXPECT_EQ(two.screens.at(0).frame, QRectF(0, 0, 800, 1000));
    EXPECT_EQ(two.screens.at(1).frame, QRectF(800, 0, 800, 1000));
    EXPECT_EQ(two.mainIndex, 0);
    for (const ScreenInfo& screen : two.screens)
        EXPECT_TRUE(screen.frame.contains(screen.visibleFrame));
}

TEST_F(X11ScreensTest, OtherThreadsReadTheSameScreens)
{
    ASSERT_TRUE(display.setMonitors({QRect(0, 0, 1000, 1000), QRect(1000, 0, 600, 800)}));
    ASSERT_TRUE(pumpUntil([] { return QGuiApplication::screens().size() == 2; }));
    const ScreenList expected = X11Desktop(display.displayName(), noEntries()).screens();
    ASSERT_EQ(expected.screens.size(), 2);

    // A desktop whose first question comes from a worker thread (as the window engine's
    // does): the answer is prepared on the application's thread while it runs its loop.
    X11Desktop worker(display.displayName(), noEntries());
    ScreenList seen;
    std::atomic<bool> finished = false;
    std::thread thread([&] {
        seen = worker.screens();
        finished = true;
    });
    pumpUntil([&] { return finished.load(); });
    thread.join();
    EXPECT_EQ(seen.screens, expected.screens);
    EXPECT_EQ(seen.mainIndex, expected.mainIndex);
}

TEST_F(X11ScreensTest, ADesktopOnAnotherDisplayHasNoQtScreens)
{
    PrivateDesktop elsewhere(PrivateDesktop::Options{.windowManager = false});
    ASSERT_TRUE(elsewhere.isRunning());
    X11Desktop desktop(elsewhere.displayName(), noEntries());
    EXPECT_TRUE(desktop.screens().isEmpty());
}

TEST_F(X11ScreensTest, ThisProgramsOwnWindowsNeverCount)
{
    X11DesktopDriver driver(display, noEntries());
    QWindow own;
    own.setTitle(QStringLiteral("Quorvant itself"));
    own.setGeometry(200, 200, 400, 300);
    own.show();
    const WindowId ownId = own.winId();
    // Managed, listed by the window manager and focused, as a new window is.
    ASSERT_TRUE(pumpUntil([&] {
        return display.run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")})
            .contains(QStringLiteral("0x") + QString::number(ownId, 16));
    }));

    const qint64 ownPid = QCoreApplication::applicationPid();
    for (const RunningApp& app : driver.desktop().runningApps()) {
        EXPECT_NE(app.pid(), ownPid) << app.bundleID().toStdString();
        EXPECT_FALSE(driver.desktop().windows(app.handle).value_or(QList<WindowId>()).contains(ownId));
    }
    EXPECT_FALSE(driver.desktop().focusedApp());
    EXPECT_FALSE(driver.desktop().frontmostApp());
}

} // namespace
