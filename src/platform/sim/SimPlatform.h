#pragma once

#include "platform/Platform.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/ManualWorkQueues.h"
#include "platform/sim/SimAppCatalog.h"
#include "platform/sim/SimAppLaunchWatcher.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimDesktopPicture.h"
#include "platform/sim/SimHotKeyGrabber.h"
#include "platform/sim/SimIdleTime.h"
#include "platform/sim/SimOwnWindows.h"
#include "platform/sim/SimTrayAppearance.h"

// The simulated desktop as a whole platform, for tests and demos: a fake clock, queues that run
// on demand on that clock, one in-memory desktop serving both connections, and simulated hot
// keys, launches, idle time and pictures. Its parts are public so a test can drive them.
class SimPlatform final : public Platform {
public:
    SimPlatform() = default;
    SimPlatform(const SimPlatform&) = delete;
    SimPlatform& operator=(const SimPlatform&) = delete;

    Desktop& desktop() override { return sim; }
    Desktop& engineDesktop() override { return sim; }
    AppCatalog& appCatalog() override { return catalog; }
    AppLaunchWatcher& launchWatcher() override { return launches; }
    HotKeyGrabber& hotKeyGrabber() override { return hotKeys; }
    IdleTime& idleTime() override { return idle; }
    DesktopPicture& desktopPicture() override { return picture; }
    OwnWindows& ownWindows() override { return windows; }
    TrayAppearance& trayAppearance() override { return tray; }
    Clock& clock() override { return fakeClock; }
    WorkQueues& queues() override { return manualQueues; }

    FakeClock fakeClock;
    SimDesktop sim{fakeClock};
    ManualWorkQueues manualQueues{fakeClock};
    SimAppCatalog catalog{&sim};
    SimAppLaunchWatcher launches;
    SimHotKeyGrabber hotKeys;
    SimIdleTime idle;
    SimDesktopPicture picture;
    SimOwnWindows windows;
    SimTrayAppearance tray;
};
