#include "platform/IdleTime.h"

#include "platform/x11/X11IdleTime.h"

IdleTime& IdleTime::shared()
{
    // $DISPLAY; without a display the idle time is unknown.
    static X11IdleTime idleTime{QByteArray()};
    return idleTime;
}
