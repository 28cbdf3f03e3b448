#pragma once

#include "platform/IdleTime.h"

// An idle time that is whatever the test sets (0 at first).
class SimIdleTime final : public IdleTime {
public:
    std::optional<double> idleSeconds() override { return m_seconds; }
    void setIdleSeconds(std::optional<double> seconds) { m_seconds = seconds; }

private:
    std::optional<double> m_seconds = 0.0;
};
