#pragma once

#include "platform/AppLaunchWatcher.h"
#include "platform/PlatformTypes.h"

#include <QByteArray>
#include <QSet>

#include <memory>

class Desktop;

// Launches on an X display: the window manager's client list (_NET_CLIENT_LIST on the root
// window) is watched on a connection of this watcher's own, and at each change the running
// applications are read again from `apps` (a desktop on the same display). An application
// (process and identity) that was not running before launched. Applications running when the
// watcher was created do not count.
//
// The root window's property changes are read on the main thread from the connection's socket;
// a burst of changes is looked at once.
class X11AppLaunchWatcher final : public AppLaunchWatcher {
    Q_OBJECT

public:
    // Empty: $DISPLAY. Needs the application object. A display that cannot be reached gives a
    // watcher that never reports anything.
    X11AppLaunchWatcher(const QByteArray& displayName, Desktop& apps, QObject* parent = nullptr);
    ~X11AppLaunchWatcher() override;
    X11AppLaunchWatcher(const X11AppLaunchWatcher&) = delete;
    X11AppLaunchWatcher& operator=(const X11AppLaunchWatcher&) = delete;

    bool isOpen() const;

private:
    struct State;

    void look();

    std::unique_ptr<State> m_state;
    Desktop& m_apps;
    QSet<AppHandle> m_running;
};
