#pragma once

#include "platform/PlatformTypes.h"

#include <QString>

// Names the set of connected displays. The signature keys a mode's per-display layouts.
class Displays {
public:
    Displays() = delete;

    // Each screen's full frame as "<width>x<height>" in whole points (fractions dropped),
    // sorted as text and joined with "+", e.g. "1512x982+1920x1080". Only the sizes count:
    // not the order, position or scale of the screens. Empty without screens.
    static QString signature(const ScreenList& screens);

    // The signature in words, e.g. "2 displays (1512×982, 1920×1080)".
    static QString title(const QString& signature);
};
