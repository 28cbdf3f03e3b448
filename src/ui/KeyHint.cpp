#include "ui/KeyHint.h"

#include "core/Characters.h"
#include "core/Localized.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <cmath>

namespace {

bool isModifierSign(const QString& sign)
{
    static const QStringList modifiers{QStringLiteral("⌃"), QStringLiteral("⌥"), QStringLiteral("⇧"), QStringLiteral("⌘")};
    return modifiers.contains(sign);
}

// The sign's ink should be at least this share of a capital letter's height: ⌃ is a small
// caret near the top in most fonts and would otherwise read as a speck.
constexpr qreal leastInkShare = 0.62;
constexpr qreal mostEnlargement = 1.9;
constexpr qreal gap = 1; // between the ink of neighbouring signs

// The ink of `text` from the baseline's left end. The font metrics' tight box of a sign drawn
// from a fallback font is the box of the whole line there, not of the sign's outline.
QRectF inkOf(const QString& text, const QFont& font)
{
    QPainterPath outline;
    outline.addText(QPointF(0, 0), font, text);
    return outline.boundingRect();
}

QFont scaled(QFont font, qreal factor)
{
    if (font.pixelSize() > 0)
        font.setPixelSize(qMax(1, qRound(font.pixelSize() * factor)));
    else
        font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

class SignsLabel final : public QLabel {
public:
    using QLabel::QLabel;

    QSize sizeHint() const override
    {
        qreal width = 0;
        for (const KeyHint::Sign& sign : KeyHint::signs(text(), font()))
            width += sign.width;
        const QMargins margins = contentsMargins();
        return {int(std::ceil(width)) + margins.left() + margins.right(),
                int(std::ceil(QFontMetricsF(font()).height())) + margins.top() + margins.bottom()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(palette().color(foregroundRole()));
        const QRectF area(contentsRect());
        const QList<KeyHint::Sign> signs = KeyHint::signs(text(), font());
        qreal total = 0;
        for (const KeyHint::Sign& sign : signs)
            total += sign.width;
        qreal x = area.right() + 1 - total; // the hint keeps to the row's right edge
        for (const KeyHint::Sign& sign : signs) {
            KeyHint::drawCentred(painter, sign, QRectF(x, area.top(), sign.width, area.height()));
            x += sign.width;
        }
    }
};

} // namespace

namespace KeyHint {

QSet<int> refused(const RefusedKeys& source)
{
    return source ? source() : QSet<int>{};
}

QString notWorkingText()
{
    return localized(QStringLiteral("This shortcut doesn't work on this desktop."));
}

QFont struck(QFont font)
{
    font.setStrikeOut(true);
    return font;
}

QList<Sign> signs(const QString& keys, const QFont& font)
{
    const QFontMetricsF lineMetrics(font);
    const qreal capital = inkOf(QStringLiteral("M"), font).height();
    const qreal baseline = (lineMetrics.ascent() - lineMetrics.descent()) / 2;
    QList<Sign> result;
    for (const QString& text : Characters::split(keys)) {
        QFont signFont = font;
        QRectF ink = inkOf(text, font);
        if (isModifierSign(text) && ink.height() > 0 && ink.height() < leastInkShare * capital) {
            signFont = scaled(font, qMin(mostEnlargement, leastInkShare * capital / ink.height()));
            ink = inkOf(text, signFont);
        }
        const qreal advance = QFontMetricsF(signFont).horizontalAdvance(text);
        result.append(Sign{text, signFont, qMax(advance, ink.width() + 2 * gap), ink.left(), ink.width(), baseline,
                           baseline - capital / 2});
    }
    return result;
}

void drawCentred(QPainter& painter, const Sign& sign, const QRectF& place)
{
    // Letters and digits sit on the line's baseline; a modifier sign's ink is centred on the
    // middle of a capital letter, where it reads as one of them.
    qreal y = place.center().y() + sign.baseline;
    if (isModifierSign(sign.text)) {
        const QRectF ink = inkOf(sign.text, sign.font);
        y = place.center().y() + sign.capitalMiddle - (ink.top() + ink.height() / 2);
    }
    const qreal x = place.left() + (place.width() - sign.inkWidth) / 2 - sign.inkLeft;
    painter.save();
    painter.setFont(sign.font);
    painter.drawText(QPointF(x, y), sign.text);
    painter.restore();
}

QLabel* label(const QString& keys, const QFont& font, QWidget* parent)
{
    auto* hint = new SignsLabel(parent);
    hint->setTextFormat(Qt::PlainText);
    hint->setText(keys);
    hint->setFont(font);
    hint->setForegroundRole(QPalette::PlaceholderText);
    hint->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return hint;
}

void markNotWorking(QWidget& hint)
{
    hint.setFont(struck(hint.font()));
    hint.setToolTip(notWorkingText());
    hint.setAccessibleDescription(notWorkingText());
}

} // namespace KeyHint
