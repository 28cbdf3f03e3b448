#include "shell/AutoSwitch.h"

#include "platform/sim/FakeClock.h"
#include "platform/sim/ManualWorkQueues.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;

class AutoSwitchTest : public ::testing::Test {
protected:
    FakeClock clock;
    ManualWorkQueues queues{clock};
    AutoSwitch state{clock, queues, 2};
};

TEST_F(AutoSwitchTest, StartsWithTheScreensGivenNoScheduleAndLaunchesNotQuiet)
{
    EXPECT_EQ(state.screenCount(), 2);
    EXPECT_TRUE(state.lastScheduled().isEmpty());
    EXPECT_FALSE(state.screenCheckPending());
    EXPECT_LT(state.quietUntil(), clock.monotonic());
    EXPECT_FALSE(state.launchesQuiet());
}

TEST_F(AutoSwitchTest, TheLaterOfTwoHoldOffsDecides)
{
    state.holdOffLaunches();
    clock.advance(5s);
    state.holdOffLaunches();
    EXPECT_EQ(state.quietUntil(), clock.monotonic() + 8s);

    clock.advance(7999ms);
    EXPECT_TRUE(state.launchesQuiet());
    clock.advance(1ms);
    EXPECT_FALSE(state.launchesQuiet()) << "a launch at the very end of the period counts";
}

TEST_F(AutoSwitchTest, HoldOffIgnoresWallClockChanges)
{
    state.holdOffLaunches();
    clock.setNow(clock.now().addDays(-1));
    EXPECT_TRUE(state.launchesQuiet());
    clock.setNow(clock.now().addDays(2));
    EXPECT_TRUE(state.launchesQuiet());
}

TEST_F(AutoSwitchTest, ScreenCheckRunsOnceAfterTheLastOfABurst)
{
    int runs = 0;
    state.scheduleScreenCheck(2s, [&] { ++runs; });
    queues.advance(1s);
    state.scheduleScreenCheck(2s, [&] { ++runs; });
    queues.advance(1999ms);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(state.screenCheckPending());
    queues.advance(1ms);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(state.screenCheckPending());
    queues.runAll();
    EXPECT_EQ(runs, 1);
}

TEST_F(AutoSwitchTest, CancelledScreenCheckNeverRuns)
{
    int runs = 0;
    state.scheduleScreenCheck(2s, [&] { ++runs; });
    state.cancelScreenCheck();
    EXPECT_FALSE(state.screenCheckPending());
    queues.runAll();
    EXPECT_EQ(runs, 0);

    // A check may schedule the next one from inside itself.
    state.scheduleScreenCheck(1s, [&] {
        ++runs;
        state.scheduleScreenCheck(1s, [&] { ++runs; });
    });
    queues.runAll();
    EXPECT_EQ(runs, 2);
}

TEST(AutoSwitchLifetime, ACheckStillQueuedWhenTheStateGoesAwayDoesNothing)
{
    FakeClock clock;
    ManualWorkQueues queues{clock};
    int runs = 0;
    auto state = std::make_unique<AutoSwitch>(clock, queues, 1);
    state->scheduleScreenCheck(2s, [&] { ++runs; });
    state.reset();
    queues.runAll();
    EXPECT_EQ(runs, 0);
}

} // namespace
