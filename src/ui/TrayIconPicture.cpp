#include "ui/TrayIconPicture.h"

#include "ui/Brand.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

// The text colours of the program's own dark and light looks.
const QColor lightInk(0xF2, 0xF2, 0xF5);
const QColor darkInk(0x1D, 0x1D, 0x1F);

// The contrast ratio of two opaque colours, from 1 to 21 (WCAG's relative luminance).
double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& color) {
        const auto channel = [](double value) {
            return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Four rounded squares on a grid of 16.
void drawSymbol(QPainter& painter, const QColor& ink)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    for (const int x : {1, 9}) {
        for (const int y : {1, 9})
            painter.drawRoundedRect(QRectF(x, y, 6, 6), 1, 1);
    }
}

// The program's icon on a grid of 128: a tall purple pane beside a yellow and a mint one, each
// outlined in dark brown. The fills read on dark panels, the outline and the purple on light
// ones.
void drawTile(QPainter& painter)
{
    painter.scale(1.0 / 8.0, 1.0 / 8.0);
    painter.setPen(QPen(Brand::yellowInk(), 4));
    const struct {
        QRectF rect;
        qreal radius;
        QColor fill;
    } panes[] = {
        {QRectF(10, 14, 62, 100), 12, Brand::purple()},
        {QRectF(80, 14, 38, 46), 10, Brand::yellow()},
        {QRectF(80, 68, 38, 46), 10, Brand::mint()},
    };
    for (const auto& pane : panes) {
        painter.setBrush(pane.fill);
        painter.drawRoundedRect(pane.rect, pane.radius, pane.radius);
    }
}

} // namespace

TrayIconPicture::Ink TrayIconPicture::inkFor(const std::optional<QColor>& trayColor,
                                             const std::optional<QColor>& panelColor)
{
    if (trayColor && trayColor->isValid())
        return QColor(trayColor->rgb()); // opaque: a tray's colour has no alpha
    if (panelColor && panelColor->isValid()) {
        const QColor panel(panelColor->rgb());
        return contrast(lightInk, panel) >= contrast(darkInk, panel) ? lightInk : darkInk;
    }
    return std::nullopt;
}

QImage TrayIconPicture::image(const Ink& ink, int size)
{
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);
    if (ink)
        drawSymbol(painter, *ink);
    else
        drawTile(painter);
    painter.end();
    return picture;
}

QIcon TrayIconPicture::icon(const Ink& ink)
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(image(ink, size)));
    return icon;
}
