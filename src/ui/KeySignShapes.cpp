#include "ui/KeySignShapes.h"

#include <QList>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// A sign as lines through a box of 1 × 1, with its box's height (a share of a capital letter's)
// and its width over its height.
struct Form {
    QString sign;
    qreal height;
    qreal aspect;
    QList<QPolygonF> lines;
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
        {QStringLiteral("\u2303"), 0.85, 1.3, {line({{0, 1}, {0.5, 0}, {1, 1}})}},
        // Option: a bar down to the lower right, and a bar beside its top.
        {QStringLiteral("\u2325"), 0.85, 1.4, {line({{0, 0}, {0.36, 0}, {0.7, 1}, {1, 1}}), line({{0.6, 0}, {1, 0}})}},
        // Shift: a hollow arrow up.
        {QStringLiteral("\u21E7"),
         1,
         0.85,
         {line({{0.5, 0}, {1, 0.55}, {0.73, 0.55}, {0.73, 1}, {0.27, 1}, {0.27, 0.55}, {0, 0.55}})},
         true},
        // The arrows, their heads at right angles.
        {QStringLiteral("\u2190"), 0.7, 1.4, {line({{1, 0.5}, {0, 0.5}}), line({{0.36, 0}, {0, 0.5}, {0.36, 1}})}},
        {QStringLiteral("\u2192"), 0.7, 1.4, {line({{0, 0.5}, {1, 0.5}}), line({{0.64, 0}, {1, 0.5}, {0.64, 1}})}},
        {QStringLiteral("\u2191"), 1, 0.75, {line({{0.5, 1}, {0.5, 0}}), line({{0, 0.38}, {0.5, 0}, {1, 0.38}})}},
        {QStringLiteral("\u2193"), 1, 0.75, {line({{0.5, 0}, {0.5, 1}}), line({{0, 0.62}, {0.5, 1}, {1, 0.62}})}},
    };
    return all;
}

const Form* formOf(const QString& sign)
{
    const QList<Form>& all = forms();
    const auto found = std::find_if(all.cbegin(), all.cend(), [&sign](const Form& form) { return form.sign == sign; });
    return found == all.cend() ? nullptr : &*found;
}

// A regular letter's stem is about an eighth of its capital's height or a little more; never thinner than a pixel.
constexpr qreal strokeShare = 0.135;

} // namespace

namespace KeySignShapes {

bool isDrawn(const QString& sign)
{
    return formOf(sign) != nullptr;
}

QPainterPath outline(const QString& sign, qreal capital)
{
    const Form* form = formOf(sign);
    if (!form || capital <= 0)
        return {};
    // Whole pixels, so that the sign's ink keeps its proportions at every size.
    const qreal height = std::max<qreal>(3, std::round(form->height * capital));
    const qreal width = std::max<qreal>(3, std::round(height * form->aspect));
    const qreal stroke = std::max<qreal>(1, strokeShare * capital);
    QPainterPath lines;
    for (const QPolygonF& points : form->lines) {
        QPolygonF placed;
        for (const QPointF& point : points)
            placed.append(QPointF(stroke / 2 + point.x() * (width - stroke), stroke / 2 + point.y() * (height - stroke)));
        lines.addPolygon(placed);
        if (form->closed)
            lines.closeSubpath();
    }
    QPainterPathStroker stroker;
    stroker.setWidth(stroke);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    const QPainterPath ink = stroker.createStroke(lines).simplified();
    // The ink filling its box exactly: the mitred tips and the cut ends reach a little past it.
    const QRectF box = ink.boundingRect();
    QTransform fitted;
    fitted.scale(width / box.width(), height / box.height());
    fitted.translate(-box.left(), -box.top());
    return fitted.map(ink);
}

} // namespace KeySignShapes
