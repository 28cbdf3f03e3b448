/*
 * Paints one row of the mode list straight from the model's cached Row, without a widget per row.
 * parts() divides the row's rectangle into miniature, name, app count and hot-key cap, and paint()
 * fills these in over the platform's own background. sizeHint() and parts() share textHeight() and
 * the fonts defined here, so a change to a font or to the line gap reaches both the height asked
 * for and the positions. Only a ListModel of the expected class can be drawn.
 */
#include "settings/ModeListRow.h"

#include "core/Localized.h"
#include "settings/ModeListModel.h"
#include "ui/Brand.h"
#include "ui/KeyHint.h"
#include "ui/LayoutThumbnail.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal verticalPadding = 3;
constexpr qreal minimumGap = 4;
constexpr qreal capPaddingX = 5;
constexpr qreal capPaddingY = 2;

QFont nameFont()
{
    return Brand::body();
}

QFont appsFont()
{
    return Brand::caption();
}

QFont capFont()
{
    return Brand::font(10, QFont::DemiBold, Brand::Design::rounded);
}

QFont symbolFont()
{
    return Brand::emojiFont(12);
}

// The keys' width is rounded up before the padding is added on both sides: keys 21.3 wide give 22
// + 10 = 32.
QSizeF capSize(const QString& shortcut)
{
    const QFontMetricsF metrics(capFont());
    return {std::ceil(KeyHint::keysWidth(shortcut, capFont())) + 2 * capPaddingX, metrics.height() + 2 * capPaddingY};
}

// The 1 is the gap between the two lines. parts() adds the same 1 when it places the app count, so
// the two have to change together.
qreal textHeight()
{
    return QFontMetricsF(nameFont()).height() + 1 + QFontMetricsF(appsFont()).height();
}

} // namespace

ModeListRow::Parts ModeListRow::parts(const QRectF& row, const QString& shortcut)
{
    Parts parts;
    const qreal middle = row.center().y();
    parts.thumbnail = QRectF(row.left() + padding, middle - thumbnailHeight / 2.0, thumbnailWidth, thumbnailHeight);
    qreal right = row.right() - padding;
    // The cap is placed first, from the right edge inwards, because it decides how much room the
    // texts have. Without a hot key its rectangle stays empty, which paint() takes as the sign to
    // draw none, and the texts run to the right padding.
    if (!shortcut.isEmpty()) {
        const QSizeF cap = capSize(shortcut);
        parts.shortcut = QRectF(right - cap.width(), middle - cap.height() / 2, cap.width(), cap.height());
        right = parts.shortcut.left() - minimumGap;
    }
    const qreal left = parts.thumbnail.right() + spacing;
    // In a very narrow row the cap can reach past the start of the texts; the width then becomes 0
    // instead of negative.
    const qreal width = qMax<qreal>(0, right - left);
    const qreal nameHeight = QFontMetricsF(nameFont()).height();
    const qreal top = middle - textHeight() / 2;
    parts.name = QRectF(left, top, width, nameHeight);
    parts.apps = QRectF(left, top + nameHeight + 1, width, QFontMetricsF(appsFont()).height());
    return parts;
}

QSize ModeListRow::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The taller of the miniature with 4 to spare and the two text lines decides, plus 3 above and
    // 3 below. Rounding up keeps a fraction of a pixel from being cut off.
    const qreal height = qMax<qreal>(thumbnailHeight + 4, textHeight()) + 2 * verticalPadding;
    return {200, int(std::ceil(height))};
}

void ModeListRow::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = dynamic_cast<const ModeListModel*>(index.model());
    // row() accepts only positions inside the model, so this check has to come before it. With a
    // model of another class, such as a proxy, the cast gives null and nothing is painted.
    if (!model || index.row() >= model->rowCount())
        return;
    const ModeListModel::Row& row = model->row(index.row());

    // The platform's row background and selection, without its text or focus frame.
    QStyleOptionViewItem background = option;
    // This fills in the text from the model's display role, so the text can be cleared only
    // afterwards; otherwise the style would draw the name under the one painted below.
    initStyleOption(&background, index);
    background.text.clear();
    background.state &= ~QStyle::State_HasFocus;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    // On the selection the texts take the selection's text colour.
    const bool selected = option.state & QStyle::State_Selected;
    QPalette colours = option.palette;
    if (selected)
        colours.setColor(QPalette::WindowText, option.palette.color(QPalette::HighlightedText));
    const QColor secondary = selected ? Brand::selectedSecondary(option.palette) : Brand::secondary(colours);

    const Parts at = parts(QRectF(option.rect), row.shortcut);
    // The same painter goes on to draw other rows, so the font, pen and antialiasing set here are
    // undone at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    LayoutThumbnail::paint(*painter, at.thumbnail, row.preview, false, row.area, colours);
    if (row.mode.symbol) {
        // Aligned with the thumbnail's lower-right corner, then moved 5 right and 4 down, so
        // that it overhangs the corner.
        const qreal side = QFontMetricsF(symbolFont()).height();
        // Drawn after the miniature, so it lies on top. With a side of 16 and a miniature ending
        // at x 100 and y 50, the square spans 89 to 105 across and 38 to 54 down.
        const QRectF symbol(at.thumbnail.right() + 5 - side, at.thumbnail.bottom() + 4 - side, side, side);
        painter->setFont(symbolFont());
        painter->setPen(Brand::ink(colours));
        painter->drawText(symbol, Qt::AlignCenter | Qt::TextSingleLine, *row.mode.symbol);
    }

    painter->setFont(nameFont());
    painter->setPen(Brand::ink(colours));
    // The name is shortened to the width left by parts(), which keeps it clear of the hot-key cap.
    painter->drawText(at.name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      Widgets::elided(row.mode.name, QFontMetricsF(nameFont()), at.name.width()));
    painter->setFont(appsFont());
    painter->setPen(secondary);
    const QString apps = localized(QStringLiteral("%d apps"), row.mode.appCount());
    painter->drawText(at.apps, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      Widgets::elided(apps, QFontMetricsF(appsFont()), at.apps.width()));

    if (!at.shortcut.isEmpty()) {
        // On whole pixels, so that the outline's top and bottom read as strongly as its sides.
        const QRectF cap = Brand::onPixelGrid(*painter, at.shortcut);
        // Fill and outline share the rectangle moved to the pixel grid, so their edges coincide;
        // the keys below are placed by the unmoved one.
        Brand::fillRounded(*painter, cap, 4, Brand::primary(colours, 0.06));
        Brand::strokeInside(*painter, cap, 4,
                            selected ? Brand::selectedOutline(option.palette) : Brand::keyCapOutline(colours),
                            Brand::onWholePixels(*painter, 1));
        painter->setPen(secondary);
        KeyHint::drawKeys(*painter, row.shortcut, capFont(), at.shortcut, Qt::AlignHCenter);
    }
    painter->restore();
}
