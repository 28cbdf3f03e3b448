#pragma once

#include "platform/Clock.h"

#include <mutex>

// A clock that moves only when told to (or when something sleeps on it).
class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC));

    QDateTime now() const override;
    std::chrono::milliseconds monotonic() const override;
    void sleepFor(std::chrono::milliseconds duration) override;

    void advance(std::chrono::milliseconds duration);
    void setNow(const QDateTime& time);

private:
    mutable std::mutex m_mutex;
    QDateTime m_now;
    std::chrono::milliseconds m_monotonic{0};
};
