#pragma once

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

// The thirteen arrangements of a mode's windows, in the order shown to the user.
enum class LayoutTemplate {
    split50,
    split60,
    split70,
    split60Right,
    mainStack,
    mainStackRight,
    mainTop,
    centerFocus,
    columns3,
    rows2,
    rows3,
    grid,
    allFull,
};

namespace LayoutTemplates {

QList<LayoutTemplate> all();
// The stored name (also the identity): the case name.
QString name(LayoutTemplate layout);
std::optional<LayoutTemplate> named(const QString& name);
// The displayed title, localized at every call.
QString title(LayoutTemplate layout);
// One unit-square slot (origin top-left) per window; none for count <= 0.
QList<QRectF> unitRects(LayoutTemplate layout, int count);

} // namespace LayoutTemplates

size_t qHash(LayoutTemplate layout, size_t seed = 0) noexcept;
