#include "core/FanOut.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Calls below wait for each other; the bound only keeps a fan-out that runs them one after
// another from hanging the test, and is never reached when they do run together.
constexpr std::chrono::seconds patience{20};

} // namespace

TEST(FanOut, ResultsFollowTheItemsWhicheverCallFinishesFirst)
{
    const QList<QList<int>> cases = {{42}, {3, 1, 2}, {10, 20, 30, 40, 50, 60, 70, 80}};
    for (const QList<int>& items : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<int>(items.begin(), items.end())));
        std::mutex mutex;
        std::condition_variable changed;
        QList<int> finished;
        // Each call waits until every call on a later item has finished, so the last item
        // finishes first.
        const QList<QString> results = fanOut(items, [&](int item) {
            const qsizetype later = items.size() - 1 - items.indexOf(item);
            std::unique_lock lock(mutex);
            changed.wait_for(lock, patience, [&] { return finished.size() == later; });
            finished.append(item);
            changed.notify_all();
            return QString::number(item);
        });

        QList<QString> expected;
        for (int item : items)
            expected.append(QString::number(item));
        EXPECT_EQ(results, expected);
        EXPECT_EQ(finished, QList<int>(items.rbegin(), items.rend()));
    }
}

TEST(FanOut, CallsTheWorkOnceForEveryItem)
{
    // Equal values are still separate items.
    const QList<int> items = {4, 4, 1, 4, 0, 7, 1};
    std::mutex mutex;
    QList<int> called;
    fanOut(items, [&](int item) {
        const std::lock_guard lock(mutex);
        called.append(item);
        return item;
    });

    QList<int> expected = items;
    std::sort(expected.begin(), expected.end());
    std::sort(called.begin(), called.end());
    EXPECT_EQ(called, expected);
}

TEST(FanOut, WithoutItemsNothingIsCalled)
{
    bool called = false;
    const QList<int> results = fanOut(QList<QString>{}, [&](const QString&) {
        called = true;
        return 1;
    });

    EXPECT_TRUE(results.isEmpty());
    EXPECT_FALSE(called);
}

TEST(FanOut, EveryCallRunsAtTheSameTimeOnAThreadOfItsOwn)
{
    for (const int count : {1, 2, 6}) {
        SCOPED_TRACE(count);
        QList<int> items;
        for (int k = 0; k < count; ++k)
            items.append(k);
        std::mutex mutex;
        std::condition_variable arrived;
        std::set<std::thread::id> threads;
        // A barrier: each call returns whether all of them were under way before it went on.
        const QList<bool> allMet = fanOut(items, [&](int) {
            std::unique_lock lock(mutex);
            threads.insert(std::this_thread::get_id());
            arrived.notify_all();
            return arrived.wait_for(lock, patience, [&] { return threads.size() == size_t(count); });
        });

        EXPECT_EQ(allMet, QList<bool>(count, true));
        EXPECT_EQ(threads.size(), size_t(count));
        EXPECT_FALSE(threads.contains(std::this_thread::get_id()));
    }
}
