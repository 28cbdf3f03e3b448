/*
 * Keeps a wall time and a monotonic time under one mutex; sleeping returns at once and moves both
 * forward.
 */
#include "platform/sim/FakeClock.h"

FakeClock::FakeClock(QDateTime start)
    : m_now(std::move(start))
{
}

QDateTime FakeClock::now() const
{
    std::lock_guard lock(m_mutex);
    return m_now;
}

std::chrono::milliseconds FakeClock::monotonic() const
{
    std::lock_guard lock(m_mutex);
    return m_monotonic;
}

void FakeClock::sleepFor(std::chrono::milliseconds duration)
{
    advance(duration);
}

void FakeClock::advance(std::chrono::milliseconds duration)
{
    std::lock_guard lock(m_mutex);
    m_now = m_now.addMSecs(duration.count());
    m_monotonic += duration;
}

// Changes the wall time alone, so delays measured on monotonic() are unaffected.
void FakeClock::setNow(const QDateTime& time)
{
    std::lock_guard lock(m_mutex);
    m_now = time;
}
