/*
 * Turns screen, application-launch and timer signals into mode switches. Signals are first posted
 * to the main queue; screen changes then wait to settle and launches wait a fixed delay. Each
 * evaluation picks the first stored mode with a matching trigger and applies it unless it is
 * already active. Screen count, scheduled minutes and the quiet period are remembered between
 * evaluations, so one event is not acted on twice.
 */
#include "shell/AutoSwitch.h"

#include "modes/Displays.h"
#include "modes/Mode.h"
#include "modes/ModeStore.h"
#include "platform/AppLaunchWatcher.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/WorkQueues.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QTimer>

namespace {

// How long an evaluated minute is remembered. Clocks that go back repeat local times for an
// hour (in a few zones half an hour); a minute seen again within this time is not evaluated
// twice.
constexpr std::chrono::hours repeatedTimeMemory{3};

} // namespace

AutoSwitch::AutoSwitch(Clock& clock, WorkQueues& queues, int screenCount)
    : m_clock(clock)
    , m_queues(queues)
    , m_screenCount(screenCount)
{
}

// The screen count is read through m_services, not the moved-from parameter. This relies on
// m_services being declared before m_screenCount, since members are initialised in declaration
// order.
AutoSwitch::AutoSwitch(Clock& clock, WorkQueues& queues, Services services)
    : m_clock(clock)
    , m_queues(queues)
    , m_services(std::move(services))
    , m_screenCount(m_services->screenCount())
{
}

AutoSwitch::~AutoSwitch()
{
    // The waiting screen check captures this directly and is not guarded by m_lifetime, so its
    // flag must be set before the object goes.
    cancelScreenCheck();
}

void AutoSwitch::start(AppLaunchWatcher& launches)
{
    if (m_observers || !m_services)
        return;
    // Owns every connection made below: destroying it disconnects the lambdas that capture this
    // and deletes the timer.
    m_observers = std::make_unique<QObject>();
    QObject* context = m_observers.get();

    const auto changed = [this] { post([this] { screensChanged(); }); };
    if (qGuiApp) {
        const auto follow = [context, changed](QScreen* screen) {
            QObject::connect(screen, &QScreen::geometryChanged, context, changed);
            QObject::connect(screen, &QScreen::availableGeometryChanged, context, changed);
        };
        QObject::connect(qGuiApp, &QGuiApplication::screenAdded, context, [follow, changed](QScreen* screen) {
            follow(screen);
            changed();
        });
        QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, context, changed);
        for (QScreen* screen : QGuiApplication::screens())
            follow(screen);
    }

    QObject::connect(&launches, &AppLaunchWatcher::appLaunched, context, [this](const QString& identity) {
        post([this, identity] { appOpened(identity); });
    });

    auto* timer = new QTimer(context);
    timer->setInterval(scheduleInterval);
    QObject::connect(timer, &QTimer::timeout, context, [this] { post([this] { checkSchedule(); }); });
    timer->start();
}

void AutoSwitch::post(std::function<void()> work, std::chrono::milliseconds delay)
{
    // The task holds only a weak reference, so it does not prolong m_lifetime; once the object is
    // destroyed the reference has expired and the work is skipped.
    m_queues.post(
        WorkQueues::Queue::main,
        [alive = std::weak_ptr<int>(m_lifetime), work = std::move(work)] {
            if (!alive.expired())
                work();
        },
        delay);
}

// --- Events ------------------------------------------------------------------------------

void AutoSwitch::screensChanged()
{
    scheduleScreenCheck(screenSettleDelay, [this] { evaluateScreens(); });
}

void AutoSwitch::evaluateScreens()
{
    if (!m_services)
        return;
    const int count = m_services->screenCount();
    const int before = m_screenCount;
    // Stored before the permission check, so a change seen without permission is used up and does
    // not trigger a switch later. Going from 1 to 2 screens looks for displayConnected, from 2 to
    // 1 for displayDisconnected; an equal count, as after a mere geometry change, looks for
    // neither.
    m_screenCount = count;

    std::optional<Mode> mode;
    if (count > before)
        mode = decidingMode([](const ModeTrigger& trigger) { return trigger.kind == ModeTrigger::Kind::displayConnected; });
    else if (count < before)
        mode = decidingMode([](const ModeTrigger& trigger) { return trigger.kind == ModeTrigger::Kind::displayDisconnected; });

    // When the matching mode is already active nothing is switched here, and control falls through
    // to fit that mode to the new screens.
    if (mode && trusted() && switchUnlessActive(*mode))
        return;
    if (count != before)
        refitCurrentMode();
}

void AutoSwitch::refitCurrentMode()
{
    if (!trusted())
        return;
    const std::optional<QUuid>& active = m_services->store.lastApplied();
    if (!active)
        return;
    for (const Mode& mode : m_services->store.modes()) {
        if (mode.id != *active)
            continue;
        // Goes to apply directly, because switchUnlessActive would refuse the mode that is already
        // active.
        if (mode.layoutTemplate || (mode.layouts && mode.layouts->contains(m_services->displaySignature()))) {
            const Mode copy = mode; // the switch may change the list
            m_services->apply(copy);
        }
        return;
    }
}

void AutoSwitch::appOpened(const QString& identity)
{
    if (!m_services || identity.isEmpty())
        return;
    // The launches a switch causes itself come within the quiet period; when the evaluation
    // runs does not matter.
    if (launchesQuiet())
        return;
    post([this, identity] { evaluateLaunch(identity); }, launchDelay);
}

void AutoSwitch::evaluateLaunch(const QString& identity)
{
    // Also false without services, which decidingMode dereferences unchecked.
    if (!trusted())
        return;
    const std::optional<Mode> mode = decidingMode([&identity](const ModeTrigger& trigger) {
        return trigger.kind == ModeTrigger::Kind::appOpened && trigger.bundleID && *trigger.bundleID == identity;
    });
    if (mode)
        switchUnlessActive(*mode);
}

void AutoSwitch::checkSchedule()
{
    if (!m_services)
        return;
    const QDateTime now = localTime(m_clock.now());
    const QString key = minuteKey(now);
    // With a look every 30 seconds, the second look in a minute usually stops at the first test.
    // The second test also records the key, so it must run only once for a new minute.
    if (key == m_lastScheduled || evaluatedLately(key))
        return;
    // Recorded before the permission is asked for: a minute passed without it stays passed.
    m_lastScheduled = key;
    if (!trusted())
        return;

    // Minutes since local midnight, the unit triggers are compared in: 09:05 gives 9 * 60 + 5 =
    // 545.
    const qint64 minutes = qint64(now.time().hour()) * 60 + now.time().minute();
    const bool weekend = isWeekend(now);
    const std::optional<Mode> mode = decidingMode([minutes, weekend](const ModeTrigger& trigger) {
        if (trigger.kind != ModeTrigger::Kind::schedule || !trigger.minutes || *trigger.minutes != minutes)
            return false;
        switch (trigger.days.value_or(ModeTrigger::Days::everyDay)) {
        case ModeTrigger::Days::everyDay:
            return true;
        case ModeTrigger::Days::weekdays:
            return !weekend;
        case ModeTrigger::Days::weekends:
            return weekend;
        }
        return false;
    });
    if (mode)
        switchUnlessActive(*mode);
}

// --- Helpers -----------------------------------------------------------------------------

std::optional<Mode> AutoSwitch::decidingMode(const std::function<bool(const ModeTrigger&)>& matches) const
{
    for (const Mode& mode : m_services->store.modes()) {
        // List order settles ties: of two modes with the same trigger, the earlier one wins.
        if (mode.trigger && matches(*mode.trigger))
            return mode;
    }
    return std::nullopt;
}

bool AutoSwitch::switchUnlessActive(const Mode& mode)
{
    // With no mode applied yet the optional is empty and equals no id, so the switch goes ahead.
    if (m_services->store.lastApplied() == mode.id)
        return false;
    m_services->apply(mode);
    return true;
}

bool AutoSwitch::trusted() const
{
    return m_services && m_services->trusted && m_services->trusted();
}

QDateTime AutoSwitch::localTime(const QDateTime& time) const
{
    if (m_services && m_services->timeZone)
        return time.toTimeZone(*m_services->timeZone);
    return time.toLocalTime();
}

QString AutoSwitch::minuteKey(const QDateTime& time) const
{
    const QDateTime local = localTime(time);
    // An invalid date reads as year, month and day 0.
    const QDate date = local.date();
    const QTime clock = local.time();
    const int minutes = clock.isValid() ? clock.hour() * 60 + clock.minute() : 0;
    // For example, 09:05 on 3 March 2025 gives "2025-3-3-545".
    return QStringLiteral("%1-%2-%3-%4").arg(date.year()).arg(date.month()).arg(date.day()).arg(minutes);
}

bool AutoSwitch::isWeekend(const QDateTime& localTime) const
{
    const QLocale locale = m_services && m_services->locale ? *m_services->locale : QLocale::system();
    // The locale lists its working days, and any other day counts as weekend. Qt::DayOfWeek and
    // dayOfWeek() both number Monday as 1 to Sunday as 7.
    return !locale.weekdays().contains(Qt::DayOfWeek(localTime.date().dayOfWeek()));
}

bool AutoSwitch::evaluatedLately(const QString& minuteKey)
{
    const std::chrono::milliseconds now = m_clock.monotonic();
    for (auto it = m_recentMinutes.begin(); it != m_recentMinutes.end();) {
        // Ages use the monotonic clock, which a clock change does not move. If 02:30 comes round
        // again an hour later, its entry is one hour old, still under three, and the minute is
        // skipped.
        if (now - it.value() >= repeatedTimeMemory)
            it = m_recentMinutes.erase(it);
        else
            ++it;
    }
    if (m_recentMinutes.contains(minuteKey))
        return true;
    m_recentMinutes.insert(minuteKey, now);
    return false;
}

// --- State -------------------------------------------------------------------------------

void AutoSwitch::holdOffLaunches()
{
    m_quietUntil = m_clock.monotonic() + launchQuietPeriod;
}

bool AutoSwitch::launchesQuiet() const
{
    // The end is exclusive: a hold-off at 100 s ignores launches up to, but not at, 108 s.
    return m_clock.monotonic() < m_quietUntil;
}

void AutoSwitch::scheduleScreenCheck(std::chrono::milliseconds delay, std::function<void()> check)
{
    cancelScreenCheck();
    auto cancelled = std::make_shared<bool>(false);
    m_pendingScreenCheck = cancelled;
    m_queues.post(
        WorkQueues::Queue::main,
        [this, cancelled, check = std::move(check)] {
            // Tested before any member is touched, since the object may already be destroyed when
            // the flag is set.
            if (*cancelled)
                return;
            // Cleared before the check runs, so that a check scheduled from inside it stays
            // registered as pending.
            m_pendingScreenCheck.reset();
            check();
        },
        delay);
}

void AutoSwitch::cancelScreenCheck()
{
    // The queued task is not removed; it still runs after its delay, finds the shared flag set and
    // returns.
    if (m_pendingScreenCheck) {
        *m_pendingScreenCheck = true;
        m_pendingScreenCheck.reset();
    }
}
