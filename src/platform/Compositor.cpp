/*
 * Answers the compositing question by passing on what X11Compositing reports.
 */
#include "platform/Compositor.h"

#include "platform/x11/X11Compositing.h"

bool Compositor::isRunning()
{
    return X11Compositing::isActive();
}
