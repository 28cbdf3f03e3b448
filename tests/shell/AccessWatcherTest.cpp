/*
 * Checks how AccessWatcher follows the desktop's permission by polling, with simulated time in
 * place of real waiting. A test sets the answer on SimDesktop, builds a watcher over it and
 * advances ManualWorkQueues; the watcher then reads the desktop again and signals a change, which
 * record() collects in order. QUORVANT_SNAPSHOT_DIR switches polling off and is read from the
 * process environment, so it has to be set before the watcher is built.
 */
#include "shell/AccessWatcher.h"

#include "platform/sim/FakeClock.h"
#include "platform/sim/ManualWorkQueues.h"
#include "platform/sim/SimDesktop.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using std::chrono::milliseconds;

class AccessWatcherTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
    // The variable belongs to the whole process, so it is cleared before and after each test; a
    // leftover would stop the polling in the next one.
    void SetUp() override { qunsetenv("QUORVANT_SNAPSHOT_DIR"); }
    void TearDown() override { qunsetenv("QUORVANT_SNAPSHOT_DIR"); }

    // Watches `watcher`'s change signal into `changes`.
    void record(AccessWatcher& watcher)
    {
        // The watcher is also the context object, so the connection ends with it, while `changes`
        // lives on in the fixture.
        QObject::connect(&watcher, &AccessWatcher::trustedChanged, &watcher,
                         [this](bool trusted) { changes.push_back(trusted); });
    }

    // The clock is declared first because the queues and the desktop are built on it, and it is
    // therefore destroyed after them.
    FakeClock clock;
    ManualWorkQueues queues{clock};
    SimDesktop desktop{clock};
    std::vector<bool> changes;
};

TEST_F(AccessWatcherTest, FollowsTheDesktopWithinOnePollAndReportsOnlyRealChanges)
{
    desktop.setTrusted(false);
    AccessWatcher watcher(desktop, queues);
    record(watcher);
    EXPECT_FALSE(watcher.trusted());
    EXPECT_TRUE(watcher.isPolling());

    desktop.setTrusted(true);
    // One millisecond short of the interval the old answer must still stand; the next millisecond
    // completes it and triggers the read.
    queues.advance(AccessWatcher::pollInterval - milliseconds{1});
    EXPECT_FALSE(watcher.trusted()); // not read again yet
    queues.advance(milliseconds{1});
    EXPECT_TRUE(watcher.trusted());
    EXPECT_EQ(changes, std::vector<bool>{true});

    // Many polls without a change send nothing.
    queues.advance(AccessWatcher::pollInterval * 10);
    EXPECT_EQ(changes, std::vector<bool>{true});

    desktop.setTrusted(false);
    queues.advance(AccessWatcher::pollInterval);
    EXPECT_FALSE(watcher.trusted());
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(AccessWatcherTest, StartsFromTheDesktopsAnswer)
{
    AccessWatcher watcher(desktop, queues); // the simulated desktop starts trusted
    EXPECT_TRUE(watcher.trusted());
}

TEST_F(AccessWatcherTest, APendingPollDoesNotOutliveTheWatcher)
{
    {
        // Building the watcher already queues its first poll, and the inner scope then destroys it
        // with that poll still waiting.
        AccessWatcher watcher(desktop, queues);
        EXPECT_EQ(queues.pending(), 1);
    }
    desktop.setTrusted(false);
    EXPECT_EQ(queues.runAll(), 1); // runs, finds no watcher, schedules nothing
    EXPECT_EQ(queues.pending(), 0);
}

TEST_F(AccessWatcherTest, TheScreenshotRunIsAlwaysGrantedAndNeverPolls)
{
    qputenv("QUORVANT_SNAPSHOT_DIR", QByteArray()); // present, even empty
    // The desktop refuses, so a granted answer can come only from the variable.
    desktop.setTrusted(false);
    AccessWatcher watcher(desktop, queues);
    record(watcher);

    EXPECT_TRUE(watcher.trusted());
    EXPECT_FALSE(watcher.isPolling());
    EXPECT_EQ(queues.pending(), 0);
    queues.advance(AccessWatcher::pollInterval * 4);
    EXPECT_TRUE(watcher.trusted());
    EXPECT_TRUE(changes.empty());
}

TEST_F(AccessWatcherTest, AllowingAccessAsksForTheExplanation)
{
    AccessWatcher watcher(desktop, queues);
    int asked = 0;
    QObject::connect(&watcher, &AccessWatcher::explanationRequested, &watcher, [&] { ++asked; });
    watcher.openSystemSettings();
    EXPECT_EQ(asked, 1);
}

} // namespace
