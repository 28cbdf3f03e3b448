#pragma once

#include <QHash>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppLaunchWatcher;
class Clock;
class ModeStore;
class QDateTime;
class QObject;
class WorkQueues;
struct Mode;
struct ModeTrigger;

// Automatic switching: modes whose trigger names an event (a display connected or
// disconnected, an application opened, a time of day) are switched to when that event happens,
// through the ordinary switch command, and after a change in the number of displays that names
// no mode the active mode is fitted to the new display set again.
//
// The object also carries the state the switch and undo commands share with it: the hold-off
// for application launches, which they set on every switch. Constructed with the state alone
// (as those commands' tests do) it never switches anything.
//
// Main thread only: every event hands its work to the main queue, and evaluations run there.
class AutoSwitch {
public:
    // How long after a switch or undo application launches are ignored: a switch launches
    // applications itself, and those launches must not switch again.
    static constexpr std::chrono::seconds launchQuietPeriod{8};
    // A burst of display changes is evaluated once, this long after the last of them.
    static constexpr std::chrono::milliseconds screenSettleDelay{2000};
    // How long after its launch an application's trigger is evaluated.
    static constexpr std::chrono::milliseconds launchDelay{1000};
    // How often the schedule is looked at: twice a minute, so no minute is missed.
    static constexpr std::chrono::milliseconds scheduleInterval{30000};

    // What automatic switching reads and drives.
    struct Services {
        ModeStore& store;
        // Whether windows can be driven at all; without it no event switches anything.
        std::function<bool()> trusted;
        // The switch command (not by hot key).
        std::function<void(const Mode&)> apply;
        // The number of displays and the signature of the display set, now.
        std::function<int()> screenCount;
        std::function<QString()> displaySignature;
        // The calendar of the schedule: local time in this zone (absent: the system's zone at
        // each look) and the weekend of this region (absent: the system's region).
        std::optional<QTimeZone> timeZone;
        std::optional<QLocale> locale;
    };

    // The state alone: `screenCount` is the number of screens now; delayed evaluations go on
    // the main queue of `queues`.
    AutoSwitch(Clock& clock, WorkQueues& queues, int screenCount);
    // Automatic switching with these services; the screen count starts at theirs.
    AutoSwitch(Clock& clock, WorkQueues& queues, Services services);
    ~AutoSwitch();

    AutoSwitch(const AutoSwitch&) = delete;
    AutoSwitch& operator=(const AutoSwitch&) = delete;

    // The program's automatic switching (the application object's).
    static AutoSwitch& shared();

    // Starts watching, once: the application's screens (added, removed, their geometry, also
    // of screens added later), the launches `launches` reports and a schedule timer every
    // scheduleInterval (the first look comes one interval after the start). Each event is
    // handled in a task on the main queue. Needs the application object; without services
    // nothing is watched.
    void start(AppLaunchWatcher& launches);

    // --- The events (start() connects them; tests call them directly) -----------------
    // The display configuration changed: one evaluation screenSettleDelay after the last
    // change of a burst.
    void screensChanged();
    // An application with this identity launched. A launch in the quiet period (at the time
    // it is reported) is ignored; otherwise its trigger is evaluated launchDelay later.
    void appOpened(const QString& identity);
    // Evaluates the schedule for the current calendar minute, at most once per minute.
    void checkSchedule();
    // Switches to the active mode again when it has a layout for the display set now (a
    // template, or windows saved for this signature).
    void refitCurrentMode();

    // --- State -------------------------------------------------------------------------
    // The number of screens at the last screen evaluation.
    int screenCount() const { return m_screenCount; }
    void setScreenCount(int count) { m_screenCount = count; }

    // The key of the last calendar minute whose schedule was evaluated; empty at first.
    // "year-month-day-minutes", the minutes counted from local midnight, no leading zeros.
    const QString& lastScheduled() const { return m_lastScheduled; }
    void setLastScheduled(const QString& minuteKey) { m_lastScheduled = minuteKey; }
    // The key of the calendar minute of `time` as the schedule sees it.
    QString minuteKey(const QDateTime& time) const;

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
    // Runs `work` on the main queue after `delay`, unless this object is gone by then.
    void post(std::function<void()> work, std::chrono::milliseconds delay = std::chrono::milliseconds{0});
    void evaluateScreens();
    void evaluateLaunch(const QString& identity);
    // The first mode in list order whose trigger `matches`.
    std::optional<Mode> decidingMode(const std::function<bool(const ModeTrigger&)>& matches) const;
    // Switches to `mode` unless it is the active one; true when it switched.
    bool switchUnlessActive(const Mode& mode);
    bool trusted() const;
    QDateTime localTime(const QDateTime& time) const;
    bool isWeekend(const QDateTime& localTime) const;
    // Whether the minute was evaluated lately: a local time repeated when the clocks go back
    // gives the same key again, and each minute is evaluated once.
    bool evaluatedLately(const QString& minuteKey);

    Clock& m_clock;
    WorkQueues& m_queues;
    std::optional<Services> m_services;
    int m_screenCount;
    // The waiting evaluation's cancel flag, shared with the task on the queue (which may
    // outlive the wait and then finds the flag set).
    std::shared_ptr<bool> m_pendingScreenCheck;
    std::chrono::milliseconds m_quietUntil = std::chrono::milliseconds::min();
    QString m_lastScheduled;
    // The minute keys evaluated lately, with the monotonic moment of their evaluation.
    QHash<QString, std::chrono::milliseconds> m_recentMinutes;
    // Expires with this object: tasks still on the queue then do nothing.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
    // The context of the observers and the parent of the schedule timer.
    std::unique_ptr<QObject> m_observers;
};
