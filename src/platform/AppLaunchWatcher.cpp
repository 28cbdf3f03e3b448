#include "platform/AppLaunchWatcher.h"

#include "platform/Desktop.h"
#include "platform/x11/X11AppLaunchWatcher.h"

AppLaunchWatcher& AppLaunchWatcher::shared()
{
    // $DISPLAY; without a display it never reports anything. Kept for the life of the process.
    static auto* watcher = new X11AppLaunchWatcher(QByteArray(), Desktop::shared());
    return *watcher;
}
