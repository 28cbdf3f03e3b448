/*
 * Builds a card as a column of caption, value and subline inside an NBCard frame. The value line
 * paints its own text and picks its type size anew on each paint from the width it has then, while
 * its height is fixed at construction. The setters write straight into the child widgets and the
 * getters read back from them, so the card itself holds no second copy of its texts.
 */
#include "ui/StatCard.h"

#include "ui/Brand.h"
#include "ui/NBCard.h"
#include "ui/NBCardFrame.h"
#include "ui/Widgets.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

// The value: one line in the largest size up to the full one (and down to 70 % of it) that
// fits the width; cut with an ellipsis when even the smallest does not.
class FittingLine final : public QWidget {
public:
    FittingLine(qreal pixelSize, QWidget* parent)
        : QWidget(parent)
        , m_pixelSize(pixelSize)
    {
        // The width hint is ignored by the layout, so a long value shrinks to the room it gets
        // instead of pushing the card wider.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The height is that of the full size, so the lines below do not move when a longer value
        // is drawn smaller.
        setFixedHeight(int(std::ceil(QFontMetricsF(fontOf(m_pixelSize)).height())));
    }

    void setText(const QString& text)
    {
        if (text == m_text)
            return;
        m_text = text;
        updateGeometry();
        update();
    }
    const QString& text() const { return m_text; }

    QSize sizeHint() const override
    {
        return {int(std::ceil(QFontMetricsF(fontOf(m_pixelSize)).horizontalAdvance(m_text))), height()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(QColor::fromRgbF(0, 0, 0, 0.85f));
        const qreal width = rect().width();
        QFont font = fontOf(m_pixelSize);
        // Goes down one pixel at a time: a full size of 25 has its limit at 17.5, so 25, 24 and so
        // on to 18 are tried. If none fits, `font` is left at the last size tried and the text is
        // cut at that size.
        for (qreal size = m_pixelSize; size >= m_pixelSize * 0.7; size -= 1) {
            font = fontOf(size);
            if (QFontMetricsF(font).horizontalAdvance(m_text) <= width)
                break;
        }
        painter.setFont(font);
        const QString shown = Widgets::elided(m_text, QFontMetricsF(font), width);
        painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }

private:
    static QFont fontOf(qreal pixelSize)
    {
        return Brand::font(pixelSize, QFont::Black);
    }

    qreal m_pixelSize;
    QString m_text;
};

namespace {

// The label has no parent yet; the layout it is added to gives it one. Its text colour is set in
// its own palette, so it stays black when the appearance changes.
QLabel* blackLabel(const QFont& font, qreal opacity)
{
    QLabel* label = Widgets::plainLabel(QString(), font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgbF(0, 0, 0, float(opacity)));
    label->setPalette(palette);
    return label;
}

} // namespace

StatCard::StatCard(const QString& caption, const QColor& fill, qreal valuePixelSize, int spacing, QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* content = new QWidget;
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(spacing);
    QFont captionFont = Brand::font(10, QFont::Bold, Brand::Design::monospaced);
    captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    m_caption = blackLabel(captionFont, 0.6);
    m_caption->setText(caption.toUpper());
    column->addWidget(m_caption);
    m_value = new FittingLine(valuePixelSize, content);
    column->addWidget(m_value);
    m_subline = blackLabel(Brand::caption(), 0.6);
    // A long line wraps rather than widening its card past its share of the row.
    m_subline->setWordWrap(true);
    // Hidden until setSubline() gets a text, which also makes subline() return nothing until then.
    m_subline->hide();
    column->addWidget(m_subline);
    // A card stretched to the height of a taller one beside it keeps its lines together at the top.
    column->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(NBCard{fill, 10, 3, 1.5}.wrap(content));
}

void StatCard::setValue(const QString& value)
{
    m_value->setText(value);
}

// The presence of a value decides whether the line shows, not its length: an empty string still
// shows an empty line, and only nullopt hides it.
void StatCard::setSubline(const std::optional<QString>& subline)
{
    m_subline->setText(subline.value_or(QString()));
    m_subline->setVisible(subline.has_value());
}

// Returns the caption as shown, in upper case, not as it was passed in.
QString StatCard::caption() const
{
    return m_caption->text();
}

QString StatCard::value() const
{
    return m_value->text();
}

std::optional<QString> StatCard::subline() const
{
    // isHidden() tells only whether the label itself was hidden. isVisible() would also be false
    // while the card's window is not shown yet, and a subline already set would seem missing.
    if (m_subline->isHidden())
        return std::nullopt;
    return m_subline->text();
}
