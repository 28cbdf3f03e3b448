#include "ui/KeySignShapes.h"

#include <QList>
#include <QPainterPathStroker>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

// A sign as lines through a box of 1 × 1, with its box's height (a share of a capital letter's)
// and its width over its height. `middle` holds the directions across which a line runs
// through the box's middle (the tip of ⌃, the shaft of →).
struct Form {
    QString sign;
    qreal height;
    qreal aspect;
    QList<QPolygonF> lines;
    Qt::Orientations middle;
    bool closed = false;
};

QPolygonF line(std::initializer_list<QPointF> points)
{
    return QPolygonF(QList<QPointF>(points));
}

const QList<Form>& forms()
{
    static const QList<Form> all{
        // Control: a caret.
        {QStringLiteral("\u2303"), 0.85, 1.3, {line({{0, 1}, {0.5, 0}, {1, 1}})}, Qt::Horizontal},
        // Option: a bar down to the lower right, and a bar beside its top.
        {QStringLiteral("\u2325"), 0.85, 1.4, {line({{0, 0}, {0.36, 0}, {0.7, 1}, {1, 1}}), line({{0.6, 0}, {1, 0}})}, {}},
        // Shift: a hollow arrow up.
        {QStringLiteral("\u21E7"),
         0.9,
         0.85,
         {line({{0.5, 0}, {1, 0.55}, {0.73, 0.55}, {0.73, 1}, {0.27, 1}, {0.27, 0.55}, {0, 0.55}})},
         Qt::Horizontal,
         true},
        // The arrows, their heads at right angles.
        {QStringLiteral("\u2190"), 0.7, 1.4, {line({{1, 0.5}, {0, 0.5}}), line({{0.36, 0}, {0, 0.5}, {0.36, 1}})}, Qt::Vertical},
        {QStringLiteral("\u2192"), 0.7, 1.4, {line({{0, 0.5}, {1, 0.5}}), line({{0.64, 0}, {1, 0.5}, {0.64, 1}})}, Qt::Vertical},
        {QStringLiteral("\u2191"), 1, 0.75, {line({{0.5, 1}, {0.5, 0}}), line({{0, 0.38}, {0.5, 0}, {1, 0.38}})}, Qt::Horizontal},
        {QStringLiteral("\u2193"), 1, 0.75, {line({{0.5, 0}, {0.5, 1}}), line({{0, 0.62}, {0.5, 1}, {1, 0.62}})}, Qt::Horizontal},
    };
    return all;
}

const Form* formOf(const QString& sign)
{
    const QList<Form>& all = forms();
    const auto found = std::find_if(all.cbegin(), all.cend(), [&sign](const Form& form) { return form.sign == sign; });
    return found == all.cend() ? nullptr : &*found;
}

// A regular letter's stem is about an eighth of its capital's height or a little more.
constexpr qreal strokeShare = 0.135;
// A line thinner than this is drawn one pixel thick through the middles of pixels, sharp.
constexpr qreal thinStroke = 1.5;

// `size` in whole pixels, at least 3; odd when `odd`, so that a line through the middle falls
// on a pixel's middle.
qreal wholePixels(qreal size, bool odd)
{
    return std::max<qreal>(3, odd ? 2 * std::round((size - 1) / 2) + 1 : std::round(size));
}

// `at` moved to the middle of its pixel.
qreal pixelMiddle(qreal at)
{
    return std::floor(at) + 0.5;
}

} // namespace

namespace KeySignShapes {

QPainterPath outline(const QString& sign, qreal capital)
{
    const Form* form = formOf(sign);
    if (!form || capital <= 0)
        return {};
    // Whole pixels, so that the sign keeps its proportions at every size, and thin lines on the
    // middles of pixels, so that its straight strokes stay sharp. The size that a line runs
    // through the middle of is chosen first, the other follows it.
    qreal height = 0;
    qreal width = 0;
    if (form->middle & Qt::Horizontal) {
        width = wholePixels(form->height * capital * form->aspect, true);
        height = wholePixels(width / form->aspect, false);
    } else {
        height = wholePixels(form->height * capital, form->middle & Qt::Vertical);
        width = wholePixels(height * form->aspect, false);
    }
    const bool thin = strokeShare * capital < thinStroke;
    const qreal stroke = thin ? 1 : strokeShare * capital;
    const auto placed = [stroke, thin](qreal share, qreal size) {
        const qreal at = stroke / 2 + share * (size - stroke);
        return thin ? pixelMiddle(at) : at;
    };
    QPainterPath lines;
    for (const QPolygonF& points : form->lines) {
        QPolygonF inBox;
        for (const QPointF& point : points)
            inBox.append(QPointF(placed(point.x(), width), placed(point.y(), height)));
        lines.addPolygon(inBox);
        if (form->closed)
            lines.closeSubpath();
    }
    QPainterPathStroker stroker;
    stroker.setWidth(stroke);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    // The sharp corners of ⇧'s head are cut, not drawn out into spikes.
    stroker.setMiterLimit(1.5);
    const QPainterPath ink = stroker.createStroke(lines).simplified();
    // From whole pixels: the mitred tips and cut ends may reach a little past the box.
    const QRectF box = ink.boundingRect();
    return ink.translated(-std::floor(box.left()), -std::floor(box.top()));
}

} // namespace KeySignShapes
