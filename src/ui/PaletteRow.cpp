/*
 * Draws one mode as a button: the thumbnail is a child widget, while the plate, title and hint are
 * painted here. The horizontal space is shared out from both ends: the thumbnail has a fixed place
 * on the left, the hint takes its measured width on the right, and the title gets what remains.
 * sizeHint(), the rectangles and the painting use the same constants and fonts, so a change to one
 * of these must suit them all.
 */
#include "ui/PaletteRow.h"

#include "ui/Brand.h"
#include "ui/KeyHint.h"
#include "ui/LayoutThumbnail.h"
#include "ui/Widgets.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr int horizontalPadding = 8;
constexpr int verticalPadding = 6;
constexpr int spacing = 10;

QFont titleFont()
{
    return Brand::body();
}

QFont hintFont()
{
    return Brand::font(11, QFont::Normal, Brand::Design::monospaced);
}

} // namespace

PaletteRow::PaletteRow(const QString& name, const std::optional<QString>& symbol, const QString& hint, bool hintWorks,
                       const QList<WindowSnapshot>& preview, bool selected, std::function<QRectF()> bounds,
                       QWidget* parent)
    : QAbstractButton(parent)
    , m_name(name)
    , m_symbol(symbol)
    , m_title(titleText(name, symbol))
    , m_hint(hint)
    , m_hintWorks(hintWorks || hint.isEmpty())
    , m_selected(selected)
    , m_thumbnail(new LayoutThumbnail(preview, selected, this, std::move(bounds)))
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_thumbnail->setFixedSize(thumbnailWidth, thumbnailHeight);
    // Clicks on the miniature pass through to the row, which would otherwise not receive them.
    m_thumbnail->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(m_title);
    // An empty hint was counted as working in the initialiser, so a row without a key gets no such
    // tooltip.
    if (!m_hintWorks) {
        setToolTip(KeyHint::notWorkingText());
        setAccessibleDescription(KeyHint::notWorkingText());
    }
}

QString PaletteRow::titleText(const QString& name, const std::optional<QString>& symbol)
{
    if (symbol)
        return *symbol + QLatin1Char(' ') + name;
    return name;
}

qreal PaletteRow::symbolWidth() const
{
    if (!m_symbol)
        return 0;
    // The emoji in the colour emoji font, then the blank in the text's.
    return QFontMetricsF(Brand::emojiFont(titleFont().pixelSize())).horizontalAdvance(*m_symbol)
         + QFontMetricsF(titleFont()).horizontalAdvance(QLatin1Char(' '));
}

int PaletteRow::hintWidth() const
{
    if (m_hint.isEmpty())
        return 0;
    return int(std::ceil(KeyHint::keysWidth(m_hint, hintFont())));
}

// The taller of thumbnail and text decides the height: with text no higher than 28 pixels, it is
// 28 + 2 * 6 = 40. Fractional text widths are rounded up so that the name is not cut at the hinted
// size.
QSize PaletteRow::sizeHint() const
{
    const QFontMetricsF title(titleFont());
    const int textHeight = int(std::ceil(std::max(title.height(), QFontMetricsF(hintFont()).height())));
    const int height = std::max(thumbnailHeight, textHeight) + 2 * verticalPadding;
    const int width = 2 * horizontalPadding + thumbnailWidth + spacing + int(std::ceil(symbolWidth() + title.horizontalAdvance(m_name)))
                    + (m_hint.isEmpty() ? 0 : spacing + hintWidth());
    return {width, height};
}

QSize PaletteRow::minimumSizeHint() const
{
    // Only the thumbnail and the padding are insisted on, 2 * 8 + 44 = 60 pixels; the name is
    // elided when there is less room than it needs.
    return {2 * horizontalPadding + thumbnailWidth, sizeHint().height()};
}

void PaletteRow::resizeEvent(QResizeEvent*)
{
    m_thumbnail->move(horizontalPadding, (height() - thumbnailHeight) / 2);
}

QRectF PaletteRow::hintRect() const
{
    // Without a hint the width is 0, which leaves an empty rectangle at the right padding.
    const qreal width = hintWidth();
    return {qreal(this->width() - horizontalPadding) - width, 0, width, qreal(height())};
}

// In a row 300 pixels wide the title starts at 8 + 44 + 10 = 62. Without a hint it ends at 292; a
// hint 30 wide starts at 262, so the title then ends at 252. In a very narrow row the width stops
// at 0 instead of turning negative.
QRectF PaletteRow::titleRect() const
{
    const qreal left = horizontalPadding + thumbnailWidth + spacing;
    qreal right = width() - horizontalPadding;
    if (!m_hint.isEmpty())
        right = hintRect().left() - spacing;
    return {left, 0, std::max<qreal>(0, right - left), qreal(height())};
}

QString PaletteRow::shownName() const
{
    // The symbol is never shortened: its width, with the blank after it, comes off the room first
    // and only the name is elided.
    const qreal room = std::max<qreal>(0, titleRect().width() - symbolWidth());
    return Widgets::elided(m_name, QFontMetricsF(titleFont()), room);
}

void PaletteRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette colours = palette();
    const QRectF plate(rect());
    // The plate goes first, since the texts are painted over it.
    if (m_selected) {
        Brand::fillRounded(painter, plate, radius, Brand::lavender(colours));
        Brand::strokeInside(painter, plate, radius, Brand::ink(colours), 2);
    }

    QRectF titleArea = titleRect();
    painter.setPen(m_selected ? Brand::onLavender(colours) : colours.color(QPalette::WindowText));
    if (m_symbol) {
        painter.setFont(Brand::emojiFont(titleFont().pixelSize()));
        painter.drawText(titleArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, *m_symbol);
        // The name starts where symbolWidth() ends, matching the room shownName() reckons with.
        // The limit keeps the left edge from passing the right one in a narrow row.
        titleArea.setLeft(std::min(titleArea.right(), titleArea.left() + symbolWidth()));
    }
    painter.setFont(titleFont());
    painter.drawText(titleArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownName());

    if (!m_hint.isEmpty()) {
        painter.setPen(Brand::secondary(colours));
        KeyHint::drawKeys(painter, m_hint, m_hintWorks ? hintFont() : KeyHint::struck(hintFont()), hintRect(),
                          Qt::AlignRight);
    }
}
