/*
 * Shows two banners in a row while a test client's window is active, and checks that the client
 * stays the active window throughout. Two kinds of time run side by side: `queues.advance` moves
 * the banner's simulated clock, while `pump` spends real time so that Qt and the window manager
 * can act on the result. Each step therefore advances first, pumps second and only then looks at
 * the display.
 */
#include "support/DesktopTestKit.h"
#include "support/PrivateDesktop.h"
#include "support/X11DesktopDriver.h"

#include "platform/Preferences.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/ManualWorkQueues.h"
#include "platform/x11/X11Compositing.h"
#include "ui/HUD.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

using namespace std::chrono_literals;

namespace {

// Lets Qt and the window manager exchange their events for a while.
void pump(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        // This returns early once nothing is pending, so the sleep below keeps the loop from
        // spinning. The full time is always spent: a focus change that must not happen gives no
        // event to wait for.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// Asks the X server rather than Qt, so a widget that Qt merely believes is shown does not count.
// Output without the word, as for an unmapped window, gives false.
bool viewable(const PrivateDesktop& display, WId window)
{
    const QString out = display.run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    return out.contains(QLatin1String("IsViewable"));
}

TEST(BannerOnX11, NeverTakesTheFocusFromTheActiveWindow)
{
    PrivateDesktop& display = PrivateDesktop::shared();
    ASSERT_TRUE(display.isRunning()) << display.problem().toStdString();
    PrivateDesktop::widgetApplication();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));

    X11DesktopDriver driver;
    TestAppSpec spec;
    spec.wmClass = QStringLiteral("banner-focus");
    spec.windows = {TestWindowSpec{QStringLiteral("Editor"), QRect(100, 100, 500, 400)}};
    const AppHandle app = driver.startApp(spec);
    const QList<WindowId> windows = driver.windowIds(app);
    ASSERT_EQ(windows.size(), 1);
    const WindowId client = windows.first();

    driver.desktop().activate(app);
    QDeadlineTimer deadline(5000);
    // Activation takes effect asynchronously. Unless the client is active before the banner
    // appears, the later comparisons would prove nothing.
    while (activeWindow(display) != client && !deadline.hasExpired())
        QThread::msleep(20);
    ASSERT_EQ(activeWindow(display), client) << "the test client must be active first";

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Preferences preferences(folder.filePath(QStringLiteral("preferences.json")));
    FakeClock clock;
    ManualWorkQueues queues(clock);
    HUD hud(queues, clock, preferences, qtScreens);

    hud.show(QStringLiteral("Deep work"), QStringLiteral("1 app arranged"));
    queues.advance(150ms);
    pump(700);
    ASSERT_NE(hud.panel(), nullptr);
    EXPECT_TRUE(viewable(display, hud.panel()->winId())) << "the banner is on screen";
    EXPECT_EQ(activeWindow(display), client);
    EXPECT_FALSE(hud.panel()->isActiveWindow());
    EXPECT_EQ(QGuiApplication::focusWindow(), nullptr);

    // A replacing banner does not take it either.
    queues.advance(500ms);
    // Simulated time is now 150 + 500 = 650 ms after the first show, so this call meets a banner
    // that is still up.
    hud.show(QStringLiteral("Saved"), QStringLiteral("Deep work"));
    queues.advance(150ms);
    pump(500);
    EXPECT_EQ(activeWindow(display), client);
    EXPECT_EQ(QGuiApplication::focusWindow(), nullptr);

    // No compositor runs on this display: the corners are cut by a mask.
    EXPECT_FALSE(X11Compositing::isActive());
    EXPECT_FALSE(hud.panel()->mask().isEmpty());

    // With the 150 ms already advanced, this makes 2300 ms since the second show. The panel is
    // still asked for its id afterwards, so it must outlive its hiding.
    queues.advance(1800ms + 350ms);
    pump(300);
    EXPECT_FALSE(viewable(display, hud.panel()->winId())) << "gone after its time";
    EXPECT_EQ(activeWindow(display), client);
    driver.stopApp(app);
}

} // namespace
