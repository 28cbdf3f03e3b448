#include "platform/Desktop.h"

#include "platform/x11/X11Desktop.h"

Desktop& Desktop::shared()
{
    // $DISPLAY; without a display the desktop reports itself untrusted and empty.
    static X11Desktop desktop{QByteArray()};
    return desktop;
}
