#pragma once

#include <QDateTime>

#include <chrono>

// Time as services see it. The system clock is the real one; tests use FakeClock so that
// time-outs, retries and schedules run without sleeping.
class Clock {
public:
    virtual ~Clock() = default;

    // The wall-clock time.
    virtual QDateTime now() const = 0;
    // A monotonic reading for measuring intervals; unaffected by wall-clock changes.
    virtual std::chrono::milliseconds monotonic() const = 0;
    // Blocks the calling thread (a fake clock just moves on).
    virtual void sleepFor(std::chrono::milliseconds duration) = 0;

    static Clock& system();
};
