/*
 * Turns an arrangement and a window count into slots of the unit square, and maps each arrangement
 * to its stored name and displayed title. Names, titles and the order of all() come from one table
 * indexed by enum value. unitRects() settles zero and one window itself, then picks a builder for
 * two or more: equal rows or columns, a grid, or a main slot joined with the slices of the
 * remaining area. In the arrangements with a main slot, that slot comes first in the list,
 * wherever it lies on the screen.
 */
#include "modes/LayoutTemplate.h"

#include "core/Localized.h"

#include <QHashFunctions>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

struct TemplateInfo {
    LayoutTemplate layout;
    // Written to JSON and matched again by named(), so changing a name makes saved modes that hold
    // the old one fail to load.
    const char* name;
    const char* title;
};

// The entries must stand in the order of the enum, because info() uses the enum value as the
// index: grid has the value 11 and must be entry 11.
constexpr std::array<TemplateInfo, 13> templates{{
    {LayoutTemplate::split50, "split50", "Split 50/50"},
    {LayoutTemplate::split60, "split60", "Split 60/40"},
    {LayoutTemplate::split70, "split70", "Split 70/30"},
    {LayoutTemplate::split60Right, "split60Right", "Split 40/60"},
    {LayoutTemplate::mainStack, "mainStack", "Main + stack"},
    {LayoutTemplate::mainStackRight, "mainStackRight", "Stack + main"},
    {LayoutTemplate::mainTop, "mainTop", "Main on top"},
    {LayoutTemplate::centerFocus, "centerFocus", "Center focus"},
    {LayoutTemplate::columns3, "columns3", "Equal columns"},
    {LayoutTemplate::rows2, "rows2", "Top + bottom"},
    {LayoutTemplate::rows3, "rows3", "Equal rows"},
    {LayoutTemplate::grid, "grid", "Grid"},
    {LayoutTemplate::allFull, "allFull", "All full screen"},
}};

const TemplateInfo& info(LayoutTemplate layout)
{
    // at() checks the bound, so a value cast from outside the enum throws instead of reading past
    // the table.
    return templates.at(static_cast<size_t>(layout));
}

// The slot arithmetic below divides first, then multiplies by the index, then adds the
// origin, so that the same slot always comes out as the same double (4 stacked slots start
// at 0, 0.3333333333333333 and 0.6666666666666666) and frames round the same way each time.

// `count` equal slices of `area`, top to bottom.
QList<QRectF> rows(int count, const QRectF& area)
{
    QList<QRectF> result;
    if (count <= 0)
        return result;
    const double height = area.height() / count;
    for (int i = 0; i < count; ++i)
        result.append(QRectF(area.x(), i * height + area.y(), area.width(), height));
    return result;
}

// `count` equal slices of `area`, left to right.
QList<QRectF> columns(int count, const QRectF& area)
{
    QList<QRectF> result;
    if (count <= 0)
        return result;
    const double width = area.width() / count;
    for (int i = 0; i < count; ++i)
        result.append(QRectF(i * width + area.x(), area.y(), width, area.height()));
    return result;
}

// Rows of up to ceil(sqrt(count)) slots; a shorter last row shares the full width.
QList<QRectF> grid(int count)
{
    // Needs a count of at least 1, since zero columns would make the next line divide by zero.
    // Five windows give ceil(2.24) = 3 columns and ceil(5 / 3) = 2 rows.
    const int columnCount = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const int rowCount = static_cast<int>(std::ceil(static_cast<double>(count) / columnCount));
    const double rowHeight = 1.0 / rowCount;
    QList<QRectF> result;
    for (int i = 0; i < rowCount; ++i) {
        // With five windows the first row takes min(3, 5) = 3 slots and the second min(3, 5 - 3) =
        // 2, each half the width.
        const int inRow = std::min(columnCount, count - columnCount * i);
        for (int j = 0; j < inRow; ++j)
            result.append(QRectF(j * (1.0 / inRow), i * rowHeight, 1.0 / inRow, rowHeight));
    }
    return result;
}

// One main slot followed by the rest stacked or laid side by side in `rest`.
QList<QRectF> mainAnd(const QRectF& main, QList<QRectF> rest)
{
    rest.prepend(main);
    return rest;
}

QList<QRectF> centerFocus(int count)
{
    // Needs at least two windows. The side columns share count - 1 slots and the left one gets the
    // odd one: four windows put 2 left and 1 right, five put 2 on each side.
    const int left = count / 2;
    const int right = count - left - 1;
    // Only two windows leave the right column empty, so the main slot widens from 0.5 to 0.75 to
    // cover it.
    if (right == 0)
        return {QRectF(0.25, 0, 0.75, 1), QRectF(0, 0, 0.25, 1)};
    QList<QRectF> result{QRectF(0.25, 0, 0.5, 1)};
    result.append(rows(left, QRectF(0, 0, 0.25, 1)));
    result.append(rows(right, QRectF(0.75, 0, 0.25, 1)));
    return result;
}

} // namespace

namespace LayoutTemplates {

QList<LayoutTemplate> all()
{
    QList<LayoutTemplate> result;
    for (const TemplateInfo& entry : templates)
        result.append(entry.layout);
    return result;
}

QString name(LayoutTemplate layout)
{
    return QString::fromLatin1(info(layout).name);
}

std::optional<LayoutTemplate> named(const QString& name)
{
    for (const TemplateInfo& entry : templates) {
        if (name == QLatin1String(entry.name))
            return entry.layout;
    }
    return std::nullopt;
}

QString title(LayoutTemplate layout)
{
    return localized(QString::fromUtf8(info(layout).title));
}

QList<QRectF> unitRects(LayoutTemplate layout, int count)
{
    if (count <= 0)
        return {};
    // A lone window has no neighbours to share with: split50 would otherwise leave the right half
    // of the screen empty.
    if (count == 1) {
        if (layout == LayoutTemplate::centerFocus)
            return {QRectF(0.2, 0, 0.6, 1)};
        return {QRectF(0, 0, 1, 1)};
    }
    const int rest = count - 1;
    switch (layout) {
    case LayoutTemplate::split50:
        return mainAnd(QRectF(0, 0, 0.5, 1), rows(rest, QRectF(0.5, 0, 0.5, 1)));
    case LayoutTemplate::split60:
    case LayoutTemplate::mainStack:
        return mainAnd(QRectF(0, 0, 0.6, 1), rows(rest, QRectF(0.6, 0, 0.4, 1)));
    case LayoutTemplate::split70:
        // The stack is 1 - 0.7 wide, which as a double is 0.30000000000000004.
        return mainAnd(QRectF(0, 0, 0.7, 1), rows(rest, QRectF(0.7, 0, 0.30000000000000004, 1)));
    // The main slot is on the right but still first in the list, so the first window gets it.
    case LayoutTemplate::split60Right:
    case LayoutTemplate::mainStackRight:
        return mainAnd(QRectF(0.4, 0, 0.6, 1), rows(rest, QRectF(0, 0, 0.4, 1)));
    case LayoutTemplate::mainTop:
        return mainAnd(QRectF(0, 0, 1, 0.6), columns(rest, QRectF(0, 0.6, 1, 0.4)));
    case LayoutTemplate::centerFocus:
        return centerFocus(count);
    // Despite the name, there is one column per window, not three: five windows get columns 0.2
    // wide. rows3 treats its rows the same way.
    case LayoutTemplate::columns3:
        return columns(count, QRectF(0, 0, 1, 1));
    case LayoutTemplate::rows2:
        return mainAnd(QRectF(0, 0, 1, 0.5), columns(rest, QRectF(0, 0.5, 1, 0.5)));
    case LayoutTemplate::rows3:
        return rows(count, QRectF(0, 0, 1, 1));
    case LayoutTemplate::grid:
        return grid(count);
    case LayoutTemplate::allFull:
        return QList<QRectF>(count, QRectF(0, 0, 1, 1));
    }
    return {};
}

} // namespace LayoutTemplates

size_t qHash(LayoutTemplate layout, size_t seed) noexcept
{
    // Hashes the stored name, so the result does not depend on the enum's numbering.
    return qHash(LayoutTemplates::name(layout), seed);
}
