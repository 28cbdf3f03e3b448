#pragma once

#include "platform/WorkQueues.h"
#include "platform/sim/FakeClock.h"

#include <mutex>
#include <optional>
#include <vector>

// Queues for tests: nothing runs until the test says so, and then every task runs on the
// calling thread in the order it becomes due on the fake clock (ties in the order they
// were posted), the clock moving forward to each task's moment. Time that a task spends
// sleeping on the clock (a hung application's time-out) moves the clock too.
class ManualWorkQueues final : public WorkQueues {
public:
    explicit ManualWorkQueues(FakeClock& clock);

    void post(Queue queue, Task task, std::chrono::milliseconds delay) override;
    using WorkQueues::post;

    // Runs the tasks that are due now, and those they post for now. Returns how many ran.
    int runDue();
    // Runs every task due within `duration` from now in time order, then leaves the clock
    // at now + `duration` (or later when a task slept past it).
    int advance(std::chrono::milliseconds duration);
    // Runs tasks in time order until none is left, moving the clock as far as needed.
    int runAll();

    int pending() const;
    // The queue of the task running now; nothing outside a task.
    std::optional<Queue> runningQueue() const;

private:
    struct Entry {
        std::chrono::milliseconds due;
        quint64 order;
        Queue queue;
        Task task;
    };

    // Takes the earliest task due at or before `limit`; nothing when there is none.
    std::optional<Entry> takeNext(std::optional<std::chrono::milliseconds> limit);
    void run(Entry& entry);

    FakeClock& m_clock;
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    quint64 m_nextOrder = 0;
    std::optional<Queue> m_running;
};
