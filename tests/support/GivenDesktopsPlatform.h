#pragma once

// A platform that is another one but for its two desktops, which the test gives: to watch or
// steer what the program asks of the desktop while everything else is real.

#include "platform/Platform.h"

class GivenDesktopsPlatform final : public Platform {
public:
    // `inner`, `desktop` and `engineDesktop` must outlive this platform.
    GivenDesktopsPlatform(Platform& inner, Desktop& desktop, Desktop& engineDesktop)
        : m_inner(inner)
        , m_desktop(desktop)
        , m_engineDesktop(engineDesktop)
    {
    }

    Desktop& desktop() override { return m_desktop; }
    Desktop& engineDesktop() override { return m_engineDesktop; }
    AppCatalog& appCatalog() override { return m_inner.appCatalog(); }
    AppLaunchWatcher& launchWatcher() override { return m_inner.launchWatcher(); }
    HotKeyGrabber& hotKeyGrabber() override { return m_inner.hotKeyGrabber(); }
    IdleTime& idleTime() override { return m_inner.idleTime(); }
    DesktopPicture& desktopPicture() override { return m_inner.desktopPicture(); }
    OwnWindows& ownWindows() override { return m_inner.ownWindows(); }
    TrayAppearance& trayAppearance() override { return m_inner.trayAppearance(); }
    Clock& clock() override { return m_inner.clock(); }
    WorkQueues& queues() override { return m_inner.queues(); }

private:
    Platform& m_inner;
    Desktop& m_desktop;
    Desktop& m_engineDesktop;
};
