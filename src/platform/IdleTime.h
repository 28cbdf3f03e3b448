#pragma once

#include <optional>

// How long the user has left the machine alone: the seconds since the last input of any
// kind (keyboard, pointer, any device).
class IdleTime {
public:
    virtual ~IdleTime() = default;

    // Nothing when the desktop cannot tell.
    virtual std::optional<double> idleSeconds() = 0;
};
