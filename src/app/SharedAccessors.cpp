// The classes the design reaches by name find the application object's instance.

#include "app/Application.h"
#include "modes/ModeStore.h"
#include "settings/SettingsState.h"
#include "shell/AccessWatcher.h"
#include "shell/AutoSwitch.h"
#include "shell/HotKeys.h"
#include "shell/WindowHost.h"
#include "timelog/TimeLog.h"
#include "timelog/WeeklyReport.h"
#include "ui/HUD.h"
#include "ui/Palette.h"

// Each shared() here asks the application object anew and keeps no pointer, so it follows the
// object that exists now. Without one it must not be called.
AccessWatcher& AccessWatcher::shared()
{
    return Application::instance().access();
}

AutoSwitch& AutoSwitch::shared()
{
    return Application::instance().autoSwitch();
}

HUD& HUD::shared()
{
    return Application::instance().hud();
}

HotKeys& HotKeys::shared()
{
    return Application::instance().hotKeys();
}

// The first call may build the store, so it must come after the launch's developer switches.
ModeStore& ModeStore::shared()
{
    return Application::instance().store();
}

Palette& Palette::shared()
{
    return Application::instance().palette();
}

SettingsState& SettingsState::shared()
{
    return Application::instance().settings();
}

// A first call here can load the usage file and start the ticks.
TimeLog& TimeLog::shared()
{
    return Application::instance().timeLog();
}

WeeklyReport& WeeklyReport::shared()
{
    return Application::instance().weeklyReport();
}

WindowHost& WindowHost::shared()
{
    return Application::instance().host();
}
