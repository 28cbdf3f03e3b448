/*
 * Draws one sidebar row and measures it. The tile is a child widget placed once at the left
 * padding, while the title is painted by hand beside it, so the size hints and paintEvent() must
 * add up the same paddings and spacing. The checked state picks both the face and the title's
 * weight.
 */
#include "settings/SidebarItem.h"

#include "ui/Brand.h"
#include "ui/IconTile.h"
#include "ui/Widgets.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

SidebarItem::SidebarItem(const QString& title, const QString& icon, const QColor& tint, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(title);
    setAccessibleName(title);
    setCheckable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    auto* tile = new IconTile(icon, tint, tileSize, this);
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    tile->move(horizontalPadding, verticalPadding);
}

void SidebarItem::setSelected(bool selected)
{
    setChecked(selected);
    update();
}

QFont SidebarItem::titleFont() const
{
    return Brand::font(13, isChecked() ? QFont::DemiBold : QFont::Normal);
}

QSize SidebarItem::sizeHint() const
{
    // Measured in the semibold font even for an unselected row, so that selecting it does not
    // change the hint.
    const QFontMetrics metrics(Brand::font(13, QFont::DemiBold));
    const int height = qMax(tileSize, metrics.height()) + 2 * verticalPadding;
    return {2 * horizontalPadding + tileSize + spacing + metrics.horizontalAdvance(text()), height};
}

QSize SidebarItem::minimumSizeHint() const
{
    // Leaves room for the tile alone, 2 * 7 + 22 = 36 wide; paintEvent() shortens the title to
    // what is left.
    return {2 * horizontalPadding + tileSize, sizeHint().height()};
}

void SidebarItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette colours = palette();
    const QRectF face(rect());
    const bool selected = isChecked();
    if (selected) {
        Brand::fillRounded(painter, face, radius, Brand::lavender(colours));
        Brand::strokeInside(painter, face, radius, Brand::ink(colours), 1.5);
    }
    const int left = horizontalPadding + tileSize + spacing;
    // The title starts at 7 + 22 + 9 = 38, so a row 200 wide gives it 200 - 38 - 7 = 155.
    const QRect textRect(left, 0, width() - left - horizontalPadding, height());
    painter.setFont(titleFont());
    painter.setPen(selected ? Brand::onLavender(colours) : Brand::ink(colours));
    const QString shown = Widgets::elided(text(), QFontMetricsF(painter.font()), textRect.width());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}
