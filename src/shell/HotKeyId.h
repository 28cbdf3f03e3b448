#pragma once

// The identifiers the global hot keys are registered under and reported with. The snap keys
// are registered under their action's raw value (SnapAction, 200 to 206).
enum class HotKeyId : int {
    firstMode = 1, // 1 to 9: the mode at that position of the list
    lastMode = 9,
    save = 100,
    undo = 101,
    quickSwitcher = 102,
};

constexpr int raw(HotKeyId id)
{
    return static_cast<int>(id);
}
