/*
 * Holds posted tasks in one list for all queues and runs them on the caller's thread. runDue(),
 * advance() and runAll() differ only in the limit they give takeNext(); run() then moves the clock
 * to the task's moment and calls it.
 */
#include "platform/sim/ManualWorkQueues.h"

#include <algorithm>

using std::chrono::milliseconds;

ManualWorkQueues::ManualWorkQueues(FakeClock& clock)
    : m_clock(clock)
{
}

void ManualWorkQueues::post(Queue queue, Task task, milliseconds delay)
{
    // A negative delay counts as zero.
    const milliseconds due = m_clock.monotonic() + std::max(delay, milliseconds{0});
    std::lock_guard lock(m_mutex);
    m_entries.push_back(Entry{due, m_nextOrder++, queue, std::move(task)});
}

std::optional<ManualWorkQueues::Entry> ManualWorkQueues::takeNext(std::optional<milliseconds> limit)
{
    std::lock_guard lock(m_mutex);
    if (m_entries.empty())
        return std::nullopt;
    const auto earliest = std::min_element(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    if (limit && earliest->due > *limit)
        return std::nullopt;
    // Moved out and erased before it runs, so a task that posts can grow m_entries without
    // disturbing itself.
    Entry entry = std::move(*earliest);
    m_entries.erase(earliest);
    return entry;
}

void ManualWorkQueues::run(Entry& entry)
{
    const milliseconds now = m_clock.monotonic();
    if (entry.due > now)
        m_clock.advance(entry.due - now);
    {
        std::lock_guard lock(m_mutex);
        m_running = entry.queue;
    }
    // Called without m_mutex, because the task may call post() or runningQueue(), which lock it.
    entry.task();
    std::lock_guard lock(m_mutex);
    m_running.reset();
}

int ManualWorkQueues::runDue()
{
    int count = 0;
    while (std::optional<Entry> entry = takeNext(m_clock.monotonic())) {
        run(*entry);
        ++count;
    }
    return count;
}

int ManualWorkQueues::advance(milliseconds duration)
{
    // Fixed before any task runs: from 1000, advance(500) also runs a task posted meanwhile for
    // 1400, but leaves one for 1600.
    const milliseconds end = m_clock.monotonic() + duration;
    int count = 0;
    while (std::optional<Entry> entry = takeNext(end)) {
        run(*entry);
        ++count;
    }
    const milliseconds now = m_clock.monotonic();
    if (now < end)
        m_clock.advance(end - now);
    return count;
}

int ManualWorkQueues::runAll()
{
    int count = 0;
    while (std::optional<Entry> entry = takeNext(std::nullopt)) {
        run(*entry);
        ++count;
    }
    return count;
}

int ManualWorkQueues::pending() const
{
    std::lock_guard lock(m_mutex);
    return int(m_entries.size());
}

std::optional<WorkQueues::Queue> ManualWorkQueues::runningQueue() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}
