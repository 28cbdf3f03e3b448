#pragma once

#include "platform/Platform.h"

#include <QByteArray>

#include <functional>
#include <memory>

class CurrentDesktopEntries;
struct ScreenList;

// The real X11 desktop: two desktop connections (the main thread's and the window engine's),
// the hot-key grabber, the launch watcher, idle time, the program's own windows and the desktop
// picture of the session's desktop, over one set of installed desktop entries, which is read
// again whenever the applications folders change.
class X11Platform final : public Platform {
public:
    struct Options {
        // Empty: $DISPLAY.
        QByteArray displayName;
        // Where the desktops take their screens from; empty: from Qt, whose application object
        // runs on the same display. A test on a private display gives that display's monitors;
        // what its docks reserve is read from the display all the same.
        std::function<ScreenList()> screens;
    };

    explicit X11Platform(Options options = {});
    ~X11Platform() override;
    X11Platform(const X11Platform&) = delete;
    X11Platform& operator=(const X11Platform&) = delete;

    Desktop& desktop() override;
    Desktop& engineDesktop() override;
    AppCatalog& appCatalog() override;
    AppLaunchWatcher& launchWatcher() override;
    HotKeyGrabber& hotKeyGrabber() override;
    IdleTime& idleTime() override;
    DesktopPicture& desktopPicture() override;
    OwnWindows& ownWindows() override;
    TrayAppearance& trayAppearance() override;
    Clock& clock() override;
    WorkQueues& queues() override;

private:
    struct Parts;
    std::shared_ptr<CurrentDesktopEntries> desktopEntries();
    std::unique_ptr<Desktop> makeDesktop();

    Options m_options;
    std::unique_ptr<Parts> d;
};
