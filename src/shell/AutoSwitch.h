#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class Clock;
class WorkQueues;

// The state of automatic switching: the screen count last evaluated, the debounced screen
// evaluation that is waiting, the hold-off for application launches and the last schedule
// minute evaluated. It stands on its own because the switch and undo commands set the
// hold-off while automatic switching calls those commands. Main thread only.
class AutoSwitch {
public:
    // How long after a switch or undo application launches are ignored: a switch launches
    // applications itself, and those launches must not switch again.
    static constexpr std::chrono::seconds launchQuietPeriod{8};

    // `screenCount` is the number of screens now; delayed evaluations go on the main queue
    // of `queues`.
    AutoSwitch(Clock& clock, WorkQueues& queues, int screenCount);
    ~AutoSwitch();

    AutoSwitch(const AutoSwitch&) = delete;
    AutoSwitch& operator=(const AutoSwitch&) = delete;

    // The process-wide state, created at first use with the screens of the desktop.
    static AutoSwitch& shared();

    // The number of screens at the last screen evaluation.
    int screenCount() const { return m_screenCount; }
    void setScreenCount(int count) { m_screenCount = count; }

    // The key of the last calendar minute whose schedule was evaluated; empty at first.
    const QString& lastScheduled() const { return m_lastScheduled; }
    void setLastScheduled(const QString& minuteKey) { m_lastScheduled = minuteKey; }

    // The moment, on the clock's monotonic scale, before which application launches do not
    // switch modes; the far past until the first hold-off. Monotonic so that a change of
    // the wall clock neither lengthens nor cuts the quiet period.
    std::chrono::milliseconds quietUntil() const { return m_quietUntil; }
    // Ignores application launches for the quiet period from now (a later hold-off replaces
    // an earlier one).
    void holdOffLaunches();
    // Whether an application launch reported now falls in the quiet period.
    bool launchesQuiet() const;

    // The debounced screen evaluation: runs `check` on the main queue after `delay` unless
    // another is scheduled or it is cancelled first. Scheduling replaces the waiting one.
    void scheduleScreenCheck(std::chrono::milliseconds delay, std::function<void()> check);
    void cancelScreenCheck();
    bool screenCheckPending() const { return m_pendingScreenCheck != nullptr; }

private:
    Clock& m_clock;
    WorkQueues& m_queues;
    int m_screenCount;
    // The waiting evaluation's cancel flag, shared with the task on the queue (which may
    // outlive the wait and then finds the flag set).
    std::shared_ptr<bool> m_pendingScreenCheck;
    std::chrono::milliseconds m_quietUntil = std::chrono::milliseconds::min();
    QString m_lastScheduled;
};
