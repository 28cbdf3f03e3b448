#pragma once

#include "platform/OwnWindows.h"

// The program's own windows where no window manager can be asked: nothing is requested (a
// window is only shown), the active window is unknown and nothing composites.
class SimOwnWindows final : public OwnWindows {
public:
    void activate(quintptr) override {}
    std::optional<bool> isActive(quintptr) override { return std::nullopt; }
    void showOnAllDesktops(quintptr, const std::function<void()>& show) override { show(); }
    void keepOffTaskbar(quintptr) override {}
    bool compositing() override { return false; }
};
