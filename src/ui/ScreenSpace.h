#pragma once

#include "platform/PlatformTypes.h"

#include <QRectF>

// The area all connected screens cover together, in the window coordinate convention (origin
// at the top-left corner of the first screen, y downwards): the reference area of every
// layout miniature.
class ScreenSpace {
public:
    // The union of the screens' full frames; (0, 0, 1440, 900) when there is no screen.
    static QRectF bounds(const ScreenList& screens);
};
