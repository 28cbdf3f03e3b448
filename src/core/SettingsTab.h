#pragma once

// The pages of the settings window, in the order its sidebar lists them.
enum class SettingsTab {
    general,
    modes,
    time,
    about
};
