#pragma once

#include <QString>

// Where Quorvant keeps its files.
namespace DataPaths {

// "$XDG_DATA_HOME/Quorvant" (default ~/.local/share/Quorvant): modes.json, usage.json,
// hotkeys.log, diagnostics.txt and the Shortcuts folder. Not created here.
QString dataFolder();

// "$XDG_CONFIG_HOME/Quorvant/preferences.json" (default ~/.config/Quorvant/...).
QString preferencesFile();

// "$XDG_CONFIG_HOME/autostart/quorvant.desktop": the entry that starts the program at log-in.
QString autostartEntry();

} // namespace DataPaths
