/*
 * Finds the signs of a drawn hot key by their ink alone. inkRuns turns an area into runs of
 * neighbouring columns with ink, and inkHeight measures one run vertically. keySignsFault pairs
 * the runs with the expected signs by position, then checks gaps, the key's width and the
 * modifiers' heights, and returns the first fault it meets as text.
 */
#include "support/InkColumns.h"

#include "core/Characters.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

int contrast(const QImage& image, int x, int y, QRgb ground)
{
    // The absolute difference makes light ink on a dark ground count like dark ink on a light one.
    return std::abs(qGray(image.pixel(x, y)) - qGray(ground));
}

// Columns between two signs' ink that a clear gap leaves blank at least.
constexpr int clearGap = 1;
// The most that two gaps between the signs of one hot key may differ by, in columns.
constexpr int mostGapDifference = 1;
// A modifier sign is at least this share of ⌥'s height.
constexpr double leastHeightShare = 0.75;

} // namespace

QList<std::pair<int, int>> inkRuns(const QImage& image, const QRect& area, QRgb ground, int threshold)
{
    QList<std::pair<int, int>> runs;
    // Pixels may only be read inside the image; where the area misses it, the rectangle is empty
    // and the loops do not run.
    const QRect inside = area.intersected(image.rect());
    for (int x = inside.left(); x <= inside.right(); ++x) {
        bool ink = false;
        for (int y = inside.top(); y <= inside.bottom() && !ink; ++y)
            ink = contrast(image, x, y, ground) > threshold;
        if (!ink)
            continue;
        // A column next to the last run extends it, any other starts a new one: ink in columns 3,
        // 4, 5 and 8 gives [3, 5] and [8, 8].
        if (!runs.isEmpty() && runs.last().second == x - 1)
            runs.last().second = x;
        else
            runs.append({x, x});
    }
    return runs;
}

int inkHeight(const QImage& image, const QRect& area, int left, int right, QRgb ground, int threshold)
{
    const QRect inside = area.intersected(image.rect());
    int top = image.height();
    int bottom = -1;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = std::max(left, inside.left()); x <= std::min(right, inside.right()); ++x)
            if (contrast(image, x, y, ground) > threshold) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // `bottom` stays -1 when no pixel passed the threshold, which keeps the starting value of
    // `top` out of the result.
    return bottom < 0 ? 0 : bottom - top + 1;
}

std::optional<std::string> keySignsFault(const QImage& image, const QRect& area, QRgb ground, const QString& keys,
                                         const QFont& font, KeysAt at, KeyIs key)
{
    // `keys` must hold at least one character, since the last sign is read below without a check.
    const QStringList signs = Characters::split(keys);
    const auto isModifier = [](const QString& sign) {
        return sign == QStringLiteral("⌃") || sign == QStringLiteral("⌥") || sign == QStringLiteral("⇧");
    };
    int strongest = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            strongest = std::max(strongest, contrast(image, x, y, ground));
    // Faint pixels count too: antialiased edges that meet read as touching signs.
    const int threshold = std::max(20, strongest / 4);
    const QList<std::pair<int, int>> runs = inkRuns(image, area, ground, threshold);
    const qsizetype count = signs.size();
    // Too few runs mean that signs have merged or are missing. More are accepted, as the area may
    // hold other text beside the hot key.
    if (runs.size() < count)
        return std::to_string(runs.size()) + " ink runs for " + std::to_string(count) + " signs";
    const QList<std::pair<int, int>> own = at == KeysAt::start ? runs.first(count) : runs.last(count);
    const auto height = [&](const std::pair<int, int>& run) {
        return inkHeight(image, area, run.first, run.second, ground, threshold);
    };

    QList<int> gaps;
    for (qsizetype i = 1; i < count; ++i) {
        // Both ends of a run are inclusive: a sign ending at column 10 and the next starting at 13
        // leave two blank columns.
        gaps.append(own[i].first - own[i - 1].second - 1);
        if (gaps.last() < clearGap)
            return "no gap between " + signs[i - 1].toStdString() + " and " + signs[i].toStdString();
    }
    // The signs of one hot key stand at even distances: no gap reads as a blank between them.
    const qsizetype even = key == KeyIs::word ? gaps.size() - 1 : gaps.size();
    // Each gap is compared with the first one, not with its neighbour, so a slow drift cannot add
    // up unnoticed.
    for (qsizetype i = 1; i < even; ++i)
        if (std::abs(gaps[i] - gaps[0]) > mostGapDifference)
            return "uneven gaps: " + std::to_string(gaps[0]) + " px after " + signs[0].toStdString() + ", "
                 + std::to_string(gaps[i]) + " px after " + signs[i].toStdString();
    const QString& last = signs.constLast();
    if (!isModifier(last)) {
        QPainterPath outline;
        outline.addText(QPointF(0, 0), font, last);
        const int width = own.constLast().second - own.constLast().first + 1;
        // The outline's bounds give the width of the glyph's ink without the blank at its sides;
        // two more pixels are allowed in the picture.
        const int ownWidth = int(std::ceil(outline.boundingRect().width()));
        if (width > ownWidth + 2)
            return "the key " + last.toStdString() + " is " + std::to_string(width) + " px wide for " + std::to_string(ownWidth) + " px of its own: a sign touches it";
    }
    const qsizetype option = signs.indexOf(QStringLiteral("⌥"));
    if (option < 0)
        return std::nullopt;
    const int optionHeight = height(own[option]);
    for (qsizetype i = 0; i < count; ++i) {
        if (!isModifier(signs[i]))
            continue;
        if (height(own[i]) < leastHeightShare * optionHeight)
            return signs[i].toStdString() + " is " + std::to_string(height(own[i])) + " px tall beside ⌥'s " + std::to_string(optionHeight);
    }
    return std::nullopt;
}
