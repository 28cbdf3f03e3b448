/*
 * Checks how SimAppCatalog finds installed apps and launches them into the SimDesktop it was
 * given. The desktop runs on a FakeClock, so a launched app appears only when the test advances
 * the time.
 */
#include "platform/sim/FakeClock.h"
#include "platform/sim/SimAppCatalog.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(SimAppCatalog, FindsAppsThroughAliasesAndLaunchesThemLate)
{
    FakeClock clock;
    SimDesktop desktop(clock);
    SimAppCatalog catalog(&desktop);
    const InstalledApp chromium{QStringLiteral("chromium"), QStringLiteral("Chromium"), {}, {}};
    // The plan gives the process id, one window and a delay of 500 ms between launch and
    // appearance.
    catalog.addInstalled(chromium, SimLaunchPlan{4321, {SimWindowSpec{QStringLiteral("New Tab")}}, 500ms});

    EXPECT_EQ(catalog.installedApp(QStringLiteral("com.google.Chrome")), chromium);
    EXPECT_FALSE(catalog.installedApp(QStringLiteral("com.apple.Pages")));

    ASSERT_TRUE(catalog.launch(QStringLiteral("com.google.Chrome")));
    EXPECT_FALSE(catalog.launch(QStringLiteral("com.apple.Pages")));
    // Launches are recorded under the identifier asked for, the refused one included.
    EXPECT_EQ(catalog.launches(), (QStringList{QStringLiteral("com.google.Chrome"), QStringLiteral("com.apple.Pages")}));

    EXPECT_TRUE(desktop.runningApps().isEmpty());
    clock.advance(500ms);
    const QList<RunningApp> running = desktop.runningApps();
    ASSERT_EQ(running.size(), 1);
    // The running app carries the installed identifier "chromium", not the alias it was launched
    // by.
    EXPECT_EQ(running.first().handle, (AppHandle{4321, QStringLiteral("chromium")}));
    EXPECT_EQ(desktop.windows(running.first().handle)->size(), 1);
}

TEST(SimAppCatalog, FailingLaunchesAddNothing)
{
    FakeClock clock;
    SimDesktop desktop(clock);
    SimAppCatalog catalog(&desktop);
    catalog.addInstalled(InstalledApp{QStringLiteral("xterm"), QStringLiteral("XTerm"), {}, {}});
    catalog.setLaunchFails(QStringLiteral("xterm"), true);

    EXPECT_FALSE(catalog.launch(QStringLiteral("xterm")));
    EXPECT_TRUE(desktop.runningApps().isEmpty());
    EXPECT_EQ(catalog.installedApps().size(), 1);
}

} // namespace
