#pragma once

// Where the ink of a rendered picture lies, column by column, and whether the signs of a hot
// key drawn in it stand each in a place of its own.

#include <QFont>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <optional>
#include <string>
#include <utility>

// The columns of `area` that hold ink (a pixel whose grey level differs from `ground`'s by more
// than `threshold`) as runs [first, last], left to right.
QList<std::pair<int, int>> inkRuns(const QImage& image, const QRect& area, QRgb ground, int threshold = 60);
// The height of the ink of `area` between the columns `left` and `right`; 0 without any.
int inkHeight(const QImage& image, const QRect& area, int left, int right, QRgb ground, int threshold = 60);

enum class KeysAt {
    start, // the hot key is the first ink of the area
    end,   // the hot key is the last ink of the area
};
// What is wrong with the hot key `keys` (the modifier signs ⌃ ⌥ ⇧ and at most one key after
// them, each one character)
// drawn in `font` at the start or the end of the ink of `area` (pixels that differ from `ground`
// by more than a quarter of the strongest one there, so that the faint edges of a light
// text's strokes count as much as a dark text's); nothing when every sign has
// columns of its own with a clear gap to the next, the gaps are even, the key is no wider than its own ink (no
// sign touches it) and every modifier sign is about as tall as ⌥ (none is a speck).
// A key that is a word (Super) is measured by its first letter; it stands a blank apart from
// the signs before it, so its gap is not one of the even ones.
enum class KeyIs {
    sign,
    word
};
std::optional<std::string> keySignsFault(const QImage& image, const QRect& area, QRgb ground, const QString& keys,
                                         const QFont& font, KeysAt at, KeyIs key = KeyIs::sign);
