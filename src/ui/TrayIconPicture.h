#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

#include <optional>

// The tray icon's picture, chosen for the panel it sits on: the program's symbol in one colour
// where the tray's icon colour or the panel's own colour is known, else the program's coloured
// tile, which reads on light and dark panels alike. Drawn rather than read from the icon theme: reading the theme and
// rendering its picture would take longer than the rest of the way to the icon.
namespace TrayIconPicture {

// One colour for the symbol; nothing: the coloured tile.
using Ink = std::optional<QColor>;

// The tray's own icon colour when it publishes one; else, on a panel of a known colour, the
// light or the dark symbol, whichever stands out more from it; else (nothing known) the tile.
Ink inkFor(const std::optional<QColor>& trayColor, const std::optional<QColor>& panelColor);

// The picture at `size` × `size` pixels, on a transparent ground.
QImage image(const Ink& ink, int size);
// The picture at the sizes panels use.
QIcon icon(const Ink& ink);

} // namespace TrayIconPicture
