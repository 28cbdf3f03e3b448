/*
 * Backs the clock interface with Qt's local date and time and the standard steady clock, through
 * one shared instance.
 */
#include "platform/Clock.h"

#include <thread>

namespace {

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    std::chrono::milliseconds monotonic() const override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }
    void sleepFor(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
};

} // namespace

Clock& Clock::system()
{
    // Constructed on the first call; the language runs this once even when threads race.
    static SystemClock clock;
    return clock;
}
