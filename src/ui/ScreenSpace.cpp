#include "ui/ScreenSpace.h"

QRectF ScreenSpace::bounds(const ScreenList& screens)
{
    // The platform's frames already use the window convention, so no flipping is needed.
    QRectF united;
    for (const ScreenInfo& screen : screens.screens) {
        if (screen.frame.isEmpty())
            continue;
        united = united.isNull() ? screen.frame : united.united(screen.frame);
    }
    if (united.isNull() || united.isEmpty())
        return {0, 0, 1440, 900};
    return united;
}
