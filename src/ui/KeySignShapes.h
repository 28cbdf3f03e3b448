#pragma once

#include <QPainterPath>
#include <QString>

// The key signs drawn as shapes of their own instead of as letters of a font: the modifier
// signs ⌃ ⌥ ⇧ and the arrows ← → ↑ ↓. Fonts draw them in many ways (one a thin caret for ⌃,
// another a heavy chevron), and which font a line falls back to depends on the line, so every
// place that shows a hot key draws these outlines: one drawing of each sign, at every size.
namespace KeySignShapes {

// The outline of `sign`, to be filled, for a line whose capital letters are `capital` pixels
// tall: its strokes about as thick as a regular letter's stem (one pixel at the sizes of the
// program's texts), its ink from about (0, 0), sharp where the outline is moved by whole
// pixels. Empty for a sign that is not drawn as a shape.
QPainterPath outline(const QString& sign, qreal capital);

} // namespace KeySignShapes
