#pragma once

#include <QString>

// Plain text order: by Unicode code points, neither locale-aware nor by UTF-16 units (by
// which a character beyond U+FFFF would sort before U+E000 to U+FFFF).
inline bool codePointLess(const QString& a, const QString& b)
{
    return a.toUcs4() < b.toUcs4();
}
