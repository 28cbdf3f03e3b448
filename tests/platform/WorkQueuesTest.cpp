/*
 * Exercises two kinds of work queues: one stepped by hand on a fake clock, where order and time
 * can be checked exactly, and one on real threads, where the checks are about which thread ran a
 * task and in what order. The threaded tests run an event loop on the main thread so that tasks
 * posted to the main queue get their turn, with a timer that ends the loop if an answer never
 * comes. The last test also links a command runner to the queues through a stop callback.
 */
#include "platform/ProcessCommandRunner.h"
#include "platform/ThreadWorkQueues.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/ManualWorkQueues.h"

#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <mutex>

using std::chrono::milliseconds;
using Queue = WorkQueues::Queue;

namespace {

TEST(ManualWorkQueuesTest, RunsTasksInTimeOrderThenPostOrderOnTheClock)
{
    FakeClock clock;
    ManualWorkQueues queues(clock);
    QStringList ran;
    const auto note = [&](const QString& name) {
        // The name is captured by value because the task runs after note() has returned.
        return [&, name] { ran.append(QStringLiteral("%1@%2").arg(name).arg(clock.monotonic().count())); };
    };

    // Posted first but due at 700, so it must run after everything else here.
    queues.post(Queue::main, note(QStringLiteral("late")), milliseconds(700));
    queues.post(Queue::engine, note(QStringLiteral("first")));
    queues.post(Queue::main, [&] {
        ran.append(QStringLiteral("second@%1").arg(clock.monotonic().count()));
        // A task posted for the same moment by a running task still runs in this round.
        queues.post(Queue::engine, note(QStringLiteral("nested")));
        queues.post(Queue::engine, note(QStringLiteral("check")), milliseconds(300));
    });

    // The three tasks due at 0 run; "check" at 300 and "late" at 700 stay queued.
    EXPECT_EQ(queues.runDue(), 3);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("first@0"), QStringLiteral("second@0"), QStringLiteral("nested@0")}));

    // Moving from 0 to 500 passes 300, so "check" sees the clock at its own due time, and the
    // clock then goes on to 500.
    EXPECT_EQ(queues.advance(milliseconds(500)), 1);
    EXPECT_EQ(ran.last(), QStringLiteral("check@300"));
    EXPECT_EQ(clock.monotonic(), milliseconds(500));

    // A task that sleeps on the clock delays the ones after it.
    queues.post(
        Queue::engine, [&] { clock.sleepFor(milliseconds(1000)); }, milliseconds(100));
    // The sleeper is due at 500 + 100 = 600 and wakes at 1600. "late" was due at 700, so it runs
    // straight after, at 1600.
    EXPECT_EQ(queues.runAll(), 2);
    EXPECT_EQ(ran.last(), QStringLiteral("late@1600"));
    EXPECT_EQ(queues.pending(), 0);
}

TEST(ManualWorkQueuesTest, TellsWhichQueueIsRunning)
{
    FakeClock clock;
    ManualWorkQueues queues(clock);
    QList<std::optional<Queue>> seen;
    queues.post(Queue::engine, [&] { seen.append(queues.runningQueue()); });
    queues.post(Queue::main, [&] { seen.append(queues.runningQueue()); });
    queues.runAll();
    EXPECT_EQ(seen, (QList<std::optional<Queue>>{Queue::engine, Queue::main}));
    // Outside a task there is no running queue.
    EXPECT_FALSE(queues.runningQueue());
}

TEST(ThreadWorkQueuesTest, EngineTasksRunOnTheWorkerAndResultsComeBackToTheMainThread)
{
    ensureApplication();
    ThreadWorkQueues queues;
    QEventLoop loop;
    QTimer::singleShot(10000, &loop, &QEventLoop::quit); // a guard against a hang, not a measure

    std::mutex mutex;
    QStringList order;
    QThread* engineThread = nullptr;
    QThread* mainAnswer = nullptr;
    // Both threads append to the list, so it is guarded by the mutex.
    const auto record = [&](const QString& name) {
        std::lock_guard lock(mutex);
        order.append(name);
    };

    queues.post(Queue::engine, [&] {
        engineThread = QThread::currentThread();
        record(QStringLiteral("engine"));
        queues.post(
            Queue::engine, [&] {
                record(QStringLiteral("engine later"));
                queues.post(
                    Queue::main, [&] {
                        record(QStringLiteral("main last"));
                        loop.quit();
                    },
                    milliseconds(20));
            },
            milliseconds(30));
        // Posted after the 30 ms task but without a delay, so it has to overtake it.
        queues.post(Queue::engine, [&] { record(QStringLiteral("engine next")); });
        queues.post(Queue::main, [&] {
            mainAnswer = QThread::currentThread();
            record(QStringLiteral("main"));
        });
    });
    loop.exec();

    EXPECT_NE(engineThread, nullptr);
    EXPECT_NE(engineThread, QThread::currentThread());
    EXPECT_EQ(mainAnswer, QThread::currentThread());
    std::lock_guard lock(mutex);
    EXPECT_EQ(order.first(), QStringLiteral("engine"));
    // The place of "main" against "engine next" is left unchecked, as they run on different
    // threads.
    EXPECT_LT(order.indexOf(QStringLiteral("engine next")), order.indexOf(QStringLiteral("engine later")));
    EXPECT_EQ(order.last(), QStringLiteral("main last"));
    EXPECT_EQ(order.size(), 5);
}

// The desktop picture's tasks wait for the desktops' tools on a thread of their own: the engine
// and the main thread go on meanwhile, and a stop cuts the wait short instead of waiting out
// the tool's time-out.
TEST(ThreadWorkQueuesTest, PictureTasksWaitOnAThreadOfTheirOwnAndAStopCutsTheWaitShort)
{
    ensureApplication();
    ProcessCommandRunner runner;
    // The runner is declared before the queues, so it outlives the callback that refers to it.
    ThreadWorkQueues queues([&runner] { runner.stop(); });
    std::atomic<QThread*> pictureThread = nullptr;
    std::atomic<bool> pictureStarted = false;
    std::atomic<bool> engineRan = false;
    std::atomic<bool> mainRan = false;
    // Starts out as started, so the check at the end passes only if run() came back and replaced
    // it.
    CommandRunner::Result hung{true, 0, {}};

    // A tool that hangs for longer than any test runs.
    queues.post(Queue::picture, [&] {
        pictureThread = QThread::currentThread();
        pictureStarted = true;
        hung = runner.run(QStringLiteral("sleep"), {QStringLiteral("3600")}, 3600 * 1000);
    });
    queues.post(Queue::engine, [&] {
        // Waits until the picture task has begun. If both shared one thread, the hour-long wait
        // would hold this task back and the flags below would stay false.
        while (!pictureStarted)
            QThread::yieldCurrentThread();
        engineRan = true;
        queues.post(Queue::main, [&] { mainRan = true; });
    });
    QEventLoop loop;
    QTimer::singleShot(30000, &loop, &QEventLoop::quit); // a guard against a hang, not a measure
    QTimer poll;
    // The flag is polled every 10 ms on the main thread, and the loop ends once the main task has
    // run.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (mainRan)
            loop.quit();
    });
    poll.start(10);
    loop.exec();
    EXPECT_TRUE(engineRan);
    EXPECT_TRUE(mainRan);

    // Has to come before hung is read, since the picture task writes it from its own thread.
    queues.stopWorker();
    EXPECT_NE(pictureThread.load(), nullptr);
    EXPECT_NE(pictureThread.load(), QThread::currentThread());
    EXPECT_FALSE(hung.started);
    // Stopped for good: nothing starts any more.
    EXPECT_FALSE(runner.run(QStringLiteral("true"), {}).started);
}

} // namespace
