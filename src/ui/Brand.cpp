#include "ui/Brand.h"

#include "core/Localized.h"
#include "ui/SystemColors.h"
#include "ui/Widgets.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cmath>

QColor Brand::purple() { return QColor::fromRgbF(0.498f, 0.467f, 0.867f); }
QColor Brand::yellow() { return QColor::fromRgbF(0.98f, 0.78f, 0.459f); }
QColor Brand::yellowInk() { return QColor::fromRgbF(0.255f, 0.141f, 0.008f); }
QColor Brand::mint() { return QColor::fromRgbF(0.624f, 0.882f, 0.796f); }
QColor Brand::pink() { return QColor::fromRgbF(0.957f, 0.753f, 0.82f); }
QColor Brand::sky() { return QColor::fromRgbF(0.71f, 0.831f, 0.957f); }
QColor Brand::lilac() { return QColor::fromRgbF(0.808f, 0.796f, 0.965f); }
QColor Brand::deepPurple() { return QColor(0x53, 0x4A, 0xB7); }

bool Brand::isDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

QColor Brand::ink(const QPalette& palette)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(1.0f);
    return color;
}

QColor Brand::card(const QPalette& palette)
{
    return palette.color(QPalette::Base);
}

QColor Brand::lavender(const QPalette& palette)
{
    if (isDark(palette))
        return QColor::fromRgbF(0.235f, 0.204f, 0.537f, 0.55f);
    return QColor::fromRgbF(0.933f, 0.929f, 0.996f);
}

QColor Brand::opaqueLavender(const QPalette& palette)
{
    const QColor tint = lavender(palette);
    const QColor window = palette.color(QPalette::Window);
    const qreal alpha = tint.alphaF();
    return QColor::fromRgbF(float(tint.redF() * alpha + window.redF() * (1 - alpha)),
                            float(tint.greenF() * alpha + window.greenF() * (1 - alpha)),
                            float(tint.blueF() * alpha + window.blueF() * (1 - alpha)));
}

QColor Brand::onLavender(const QPalette& palette)
{
    if (isDark(palette))
        return Qt::white;
    return QColor::fromRgbF(0.235f, 0.204f, 0.537f);
}

QColor Brand::hairline(const QPalette& palette)
{
    // The palette's mid tone derives from the button face, which in the dark look is hardly
    // lighter than the window: a line in it would not show on the window or on a field.
    if (isDark(palette))
        return QColor(0x5A, 0x5A, 0x64);
    return palette.color(QPalette::Mid);
}

QColor Brand::fieldOutline(const QPalette& palette)
{
    // The palette's shades of the window colour, which the style outlines fields with, differ
    // from the window and from the field by little more than a hairline does.
    return isDark(palette) ? QColor(0x7A, 0x7A, 0x84) : QColor(0x7D, 0x7D, 0x82);
}

QColor Brand::badge(const QPalette& palette)
{
    // Light lavender is made for whole selected rows; a small badge on the window or on a
    // white card needs the stronger tint to be seen at all.
    return isDark(palette) ? lavender(palette) : lilac();
}

QColor Brand::keyCapOutline(const QPalette& palette)
{
    return primary(palette, isDark(palette) ? 0.65 : 0.6);
}

QColor Brand::selectedSecondary(const QPalette& palette)
{
    return withOpacity(palette.color(QPalette::HighlightedText), 0.85);
}

QColor Brand::selectedOutline(const QPalette& palette)
{
    return withOpacity(palette.color(QPalette::HighlightedText), 0.65);
}

QColor Brand::destructive(const QPalette& palette)
{
    // The dark look's buttons are lighter than its window: a full red would not read on them.
    return isDark(palette) ? QColor(0xFF, 0xB4, 0xAB) : QColor(0xD7, 0x00, 0x15);
}

QColor Brand::warningText(const QPalette& palette)
{
    // The platform's orange reads on the dark look; the light one takes a deep amber of it.
    return isDark(palette) ? SystemColors::orange() : QColor(0x9E, 0x5B, 0x00);
}

QColor Brand::secondary(const QPalette& palette)
{
    // As dark as the palette's secondary text, which secondary labels show: 4.5:1 or more on
    // the window and on a card in either look.
    return primary(palette, isDark(palette) ? 0.55 : 0.65);
}

QColor Brand::primary(const QPalette& palette, qreal opacity)
{
    return withOpacity(ink(palette), opacity);
}

QColor Brand::withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QFont Brand::font(qreal pixelSize, QFont::Weight weight, Design design)
{
    QFont result = design == Design::monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                                                : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Qt takes whole pixel sizes; the half sizes of the design round to the nearer pixel.
    result.setPixelSize(qMax(1, qRound(pixelSize)));
    result.setWeight(weight);
    // No rounded system face exists here; the rounded design keeps the system face.
    return result;
}

QFont Brand::headline() { return font(13, QFont::Bold); }
QFont Brand::body() { return font(13); }
QFont Brand::callout() { return font(12); }
QFont Brand::subheadline() { return font(11); }
QFont Brand::caption() { return font(10); }

QFont Brand::emojiFont(qreal pixelSize)
{
    QFont result = font(pixelSize);
    result.setFamilies({QStringLiteral("Noto Color Emoji"), result.family()});
    return result;
}

QPainterPath Brand::roundedRect(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    if (rect.isEmpty())
        return path;
    // The curve of a continuous corner starts about 1.28 radii before the corner; with the
    // control points pulled towards the corner it keeps the straight edge's tangent and
    // bends gradually. Small shapes shrink the corner so that the two curves of a side meet.
    const qreal limit = qMin(rect.width(), rect.height()) / 2;
    const qreal r = qBound<qreal>(0, radius, limit);
    if (r <= 0) {
        path.addRect(rect);
        return path;
    }
    const qreal extent = qMin(r * 1.28, limit);
    const qreal pull = extent * 0.2; // control point distance from the corner
    const qreal l = rect.left(), t = rect.top(), rr = rect.right(), b = rect.bottom();
    path.moveTo(l + extent, t);
    path.lineTo(rr - extent, t);
    path.cubicTo(rr - pull, t, rr, t + pull, rr, t + extent);
    path.lineTo(rr, b - extent);
    path.cubicTo(rr, b - pull, rr - pull, b, rr - extent, b);
    path.lineTo(l + extent, b);
    path.cubicTo(l + pull, b, l, b - pull, l, b - extent);
    path.lineTo(l, t + extent);
    path.cubicTo(l, t + pull, l + pull, t, l + extent, t);
    path.closeSubpath();
    return path;
}

void Brand::fillRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color)
{
    painter.fillPath(roundedRect(rect, radius), color);
}

void Brand::strokeInside(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal width)
{
    if (width <= 0)
        return;
    const qreal half = width / 2;
    QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedRect(rect.adjusted(half, half, -half, -half), qMax<qreal>(0, radius - half)));
    painter.restore();
}

QRectF Brand::onPixelGrid(const QPainter& painter, const QRectF& rect)
{
    const QTransform toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxScale)
        return rect;
    bool invertible = false;
    const QTransform fromDevice = toDevice.inverted(&invertible);
    if (!invertible)
        return rect;
    const QRectF device = toDevice.mapRect(rect);
    const QPointF topLeft(std::round(device.left()), std::round(device.top()));
    const QPointF bottomRight(std::round(device.right()), std::round(device.bottom()));
    return fromDevice.mapRect(QRectF(topLeft, bottomRight));
}

qreal Brand::onWholePixels(const QPainter& painter, qreal width)
{
    const QTransform toDevice = painter.deviceTransform();
    const qreal scale = std::abs(toDevice.m22()) > 0 ? std::abs(toDevice.m22()) : 1;
    return std::max<qreal>(1, std::round(width * scale)) / scale;
}

QString Brand::labelText(const QString& key)
{
    // QString::toUpper is the plain Unicode mapping, the same in every locale.
    return localized(key).toUpper();
}

QLabel* Brand::label(const QString& key, QWidget* parent)
{
    QFont captionFont = font(10, QFont::DemiBold, Design::monospaced);
    captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    return Widgets::plainLabel(labelText(key), captionFont, {.secondary = true}, parent);
}
