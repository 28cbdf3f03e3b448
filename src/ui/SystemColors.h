#pragma once

#include <QColor>

// The colours of the platform's notes: warnings in red or orange, success in green.
namespace SystemColors {

inline QColor red()
{
    return QColor(0xFF, 0x3B, 0x30);
}

inline QColor orange()
{
    return QColor(0xFF, 0x95, 0x00);
}

inline QColor green()
{
    return QColor(0x34, 0xC7, 0x59);
}

} // namespace SystemColors
