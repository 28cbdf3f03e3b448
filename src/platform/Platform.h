#pragma once

#include <memory>

class AppCatalog;
class AppLaunchWatcher;
class Clock;
class Desktop;
class DesktopPicture;
class HotKeyGrabber;
class IdleTime;
class OwnWindows;
class TrayAppearance;
class WorkQueues;

// Everything the program asks of the desktop it runs on, from one backend: x11/ for the real
// X11 desktop, sim/ for an in-memory desktop in tests. The program is built over one of these
// and never names a backend class itself.
//
// Each part is made at its first use and kept until the platform goes; parts are made on the
// main thread. The parts' own comments tell from which threads they may be used.
class Platform {
public:
    virtual ~Platform() = default;

    // The desktop of the main thread: applications, windows and screens.
    virtual Desktop& desktop() = 0;
    // The same desktop on a connection of its own, for the window engine's worker thread, so a
    // slow application never stalls the main thread's connection.
    virtual Desktop& engineDesktop() = 0;
    virtual AppCatalog& appCatalog() = 0;
    virtual AppLaunchWatcher& launchWatcher() = 0;
    virtual HotKeyGrabber& hotKeyGrabber() = 0;
    virtual IdleTime& idleTime() = 0;
    virtual DesktopPicture& desktopPicture() = 0;
    virtual OwnWindows& ownWindows() = 0;
    // The colours of the panel's tray and the desktop's light or dark preference.
    virtual TrayAppearance& trayAppearance() = 0;
    virtual Clock& clock() = 0;
    // The main thread, the window engine's worker and the desktop picture's.
    virtual WorkQueues& queues() = 0;

    // The platform the program was built for, on the session's display ($DISPLAY). Without a
    // display it still works: the desktop is untrusted and empty, hot keys are refused.
    static std::unique_ptr<Platform> native();
    // Whether the session's display ($DISPLAY) can be opened: a connection is made and closed
    // at once. The toolkit ends the program on one it cannot open.
    static bool nativeDisplayOpens();
};
