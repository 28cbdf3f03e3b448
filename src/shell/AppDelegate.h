#pragma once

#include <QObject>

#include <functional>

class Preferences;

// The launch: the order in which the program comes up once the event loop runs. Developer
// checks first, then the offer to move into the Applications folder, the tray icon, the look
// of the windows, the diagnostics file, hot keys, automatic switching, the time log, the update
// check and, when needed, the welcome guide. Main thread only.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    // The launch steps that other parts of the program provide, in launch order. An empty
    // step does nothing (and answers false where it answers).
    struct Launch {
        std::function<bool()> selfTests;       // true: the launch stops there
        std::function<bool()> snapshots;       // true: the files are written; the program ends
        std::function<bool()> relocate;        // true: the moved copy is starting; the launch stops
        std::function<void()> showStatusItem;  // the tray icon and its popover
        std::function<void()> applyAppearance; // the look of the program's windows
        std::function<void()> writeDiagnostics;
        std::function<void()> registerHotKeys;
        std::function<void()> startAutoSwitch;
        std::function<void()> startTimeLog;
        std::function<void()> checkForUpdates; // started, never waited for
        std::function<bool()> trusted;
        std::function<void()> showOnboarding;
        std::function<void()> terminate;
    };

    // `preferences` tell whether the welcome guide was finished.
    AppDelegate(Preferences& preferences, Launch launch);

    // The launch sequence; runs once, when the event loop has started. What comes after the
    // tray icon runs in a later turn of the event loop.
    void applicationDidFinishLaunching();

private:
    void finishLaunching();

    Preferences& m_preferences;
    Launch m_launch;
};
