/*
 * Checks that a relaunch starts the program before it quits, and that a copy started this way
 * waits once. The hooks only record their calls, so no process is started and the test program
 * keeps running. A marker environment variable joins the two halves: run() sets it for the new
 * copy, and waitIfRelaunched() reads it and removes it.
 */
#include "shell/Relaunch.h"

#include "platform/sim/FakeClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using std::chrono::milliseconds;

struct Started {
    QString program;
    QStringList arguments;
    QProcessEnvironment environment;
};

class RelaunchTest : public ::testing::TestWithParam<bool> {
protected:
    // HOME is there to show that the given environment is passed on with the marker added, not
    // replaced by it.
    Relaunch make(const QString& path, bool startSucceeds)
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("HOME"), QStringLiteral("/home/ana"));
        return Relaunch(
            path, environment,
            [this, startSucceeds](const QString& program, const QStringList& arguments, const QProcessEnvironment& env) {
                events.push_back("start");
                started.push_back(Started{program, arguments, env});
                return startSucceeds;
            },
            [this] { events.push_back("quit"); });
    }

    std::vector<Started> started;
    std::vector<std::string> events;
};

TEST_P(RelaunchTest, StartsTheProgramItselfWithoutAShellThenQuitsWhateverTheStartGave)
{
    // Characters a shell would act on stay part of the one path.
    const QString path = QStringLiteral("/home/ana/My \"Apps\" $(x); `y`/Quorvant.app/bin/quorvant");
    make(path, GetParam()).run();

    // The same for both parameter values: a start that returns false must not prevent the quit.
    EXPECT_EQ(events, (std::vector<std::string>{"start", "quit"}));
    ASSERT_EQ(started.size(), 1U);
    EXPECT_EQ(started[0].program, path);
    EXPECT_TRUE(started[0].arguments.isEmpty());
    EXPECT_EQ(started[0].environment.value(Relaunch::markerVariable()), QStringLiteral("1"));
    EXPECT_EQ(started[0].environment.value(QStringLiteral("HOME")), QStringLiteral("/home/ana"));
}

INSTANTIATE_TEST_SUITE_P(StartResult, RelaunchTest, ::testing::Bool());

TEST(RelaunchWait, OnlyARelaunchedCopyWaitsAndItsChildrenDoNotInheritTheMarker)
{
    const QByteArray marker = Relaunch::markerVariable().toUtf8();
    FakeClock clock;

    // Cleared first, since the test process itself may have inherited the marker.
    qunsetenv(marker.constData());
    Relaunch::waitIfRelaunched(clock);
    EXPECT_EQ(clock.monotonic(), milliseconds{0});

    qputenv(marker.constData(), "1");
    Relaunch::waitIfRelaunched(clock);
    // The wait goes through the fake clock, which moves by exactly the delay, so no real time is
    // spent.
    EXPECT_EQ(clock.monotonic(), Relaunch::delay);
    EXPECT_FALSE(qEnvironmentVariableIsSet(marker.constData()));
}

} // namespace
