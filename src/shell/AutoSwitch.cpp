#include "shell/AutoSwitch.h"

#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/WorkQueues.h"

AutoSwitch::AutoSwitch(Clock& clock, WorkQueues& queues, int screenCount)
    : m_clock(clock), m_queues(queues), m_screenCount(screenCount)
{
}

AutoSwitch::~AutoSwitch()
{
    cancelScreenCheck();
}

AutoSwitch& AutoSwitch::shared()
{
    static AutoSwitch* state =
        new AutoSwitch(Clock::system(), WorkQueues::shared(), int(Desktop::shared().screens().screens.size()));
    return *state;
}

void AutoSwitch::holdOffLaunches()
{
    m_quietUntil = m_clock.monotonic() + launchQuietPeriod;
}

bool AutoSwitch::launchesQuiet() const
{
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
            if (*cancelled)
                return;
            m_pendingScreenCheck.reset();
            check();
        },
        delay);
}

void AutoSwitch::cancelScreenCheck()
{
    if (m_pendingScreenCheck) {
        *m_pendingScreenCheck = true;
        m_pendingScreenCheck.reset();
    }
}
