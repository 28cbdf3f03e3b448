#pragma once

#include <QColor>

// The warning colours the settings window's notes are tinted with.
namespace SystemColors {

inline QColor red()
{
    return QColor(0xFF, 0x3B, 0x30);
}

inline QColor orange()
{
    return QColor(0xFF, 0x95, 0x00);
}

} // namespace SystemColors
