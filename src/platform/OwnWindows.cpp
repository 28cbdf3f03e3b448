/*
 * Passes requests about the program's own windows, identified by native id, straight to the X11
 * implementation, keeping no state here.
 */
#include "platform/OwnWindows.h"

#include "platform/x11/X11OwnWindows.h"

void OwnWindows::activate(quintptr window)
{
    X11OwnWindows::activate(window);
}

std::optional<bool> OwnWindows::isActive(quintptr window)
{
    return X11OwnWindows::isActive(window);
}

void OwnWindows::showOnAllDesktops(quintptr window)
{
    X11OwnWindows::showOnAllDesktops(window);
}

void OwnWindows::keepOffTaskbar(quintptr window)
{
    X11OwnWindows::keepOffTaskbar(window);
}
