#pragma once

#include "platform/OwnWindows.h"

// The program's own windows where no window manager can be asked: nothing is requested, the
// active window is unknown and nothing composites.
class SimOwnWindows final : public OwnWindows {
public:
    void activate(quintptr) override {}
    std::optional<bool> isActive(quintptr) override { return std::nullopt; }
    void showOnAllDesktops(quintptr) override {}
    void keepOffTaskbar(quintptr) override {}
    bool compositing() override { return false; }
};
