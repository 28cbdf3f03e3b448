#include "ui/KeyHint.h"

#include "core/Localized.h"
#include "core/ShortcutModifier.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A sign drawn as a small picture, set in the middle of the capital letters.
bool isSymbolSign(const QString& sign)
{
    return ShortcutModifier::isModifierSign(sign) && !sign.front().isLetter();
}

// The sign's ink should be at least this share of a capital letter's height: ⌃ is a small
// caret near the top in most fonts and would otherwise read as a speck, and a fixed-width
// font draws even ⌥ well below its capitals.
constexpr qreal leastInkShare = 0.78;
constexpr qreal mostEnlargement = 1.9;
constexpr qreal gap = 1.5; // on each side of a sign's ink: a clear gap to the next sign at every size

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
        const QMargins margins = contentsMargins();
        return {int(std::ceil(KeyHint::keysWidth(text(), font()))) + margins.left() + margins.right(),
                int(std::ceil(QFontMetricsF(font()).height())) + margins.top() + margins.bottom()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(palette().color(foregroundRole()));
        // The hint keeps to the row's right edge.
        KeyHint::drawKeys(painter, text(), font(), QRectF(contentsRect()).adjusted(0, 0, 1, 0), Qt::AlignRight);
    }
};

// A sentence with hot keys in it, laid out word by word: a hot key is never broken.
class KeysTextLabel final : public QLabel {
public:
    using QLabel::QLabel;

    QSize sizeHint() const override
    {
        const QList<Line> shown = lines(std::numeric_limits<qreal>::max());
        qreal widest = 0;
        for (const Line& line : shown)
            widest = qMax(widest, line.width);
        return outer(widest, shown.size());
    }
    QSize minimumSizeHint() const override
    {
        if (!wordWrap())
            return sizeHint();
        qreal widest = 0;
        for (const QString& paragraph : text().split(QLatin1Char('\n')))
            for (const Word& word : wordsOf(paragraph, font()))
                widest = qMax(widest, word.width);
        return outer(widest, 1);
    }
    bool hasHeightForWidth() const override { return wordWrap(); }
    int heightForWidth(int width) const override
    {
        const QMargins margins = contentsMargins();
        return outer(0, lines(width - margins.left() - margins.right()).size()).height();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(palette().color(foregroundRole()));
        painter.setFont(font());
        const QRectF area(contentsRect());
        const QFontMetricsF metrics(font());
        const QList<Line> shown = lines(wordWrap() ? area.width() : std::numeric_limits<qreal>::max());
        const qreal height = shown.size() * metrics.lineSpacing() - metrics.leading();
        qreal y = area.top();
        if (alignment() & Qt::AlignVCenter)
            y += (area.height() - height) / 2;
        else if (alignment() & Qt::AlignBottom)
            y += area.height() - height;
        const qreal space = metrics.horizontalAdvance(QLatin1Char(' '));
        for (const Line& line : shown) {
            qreal x = area.left();
            if (alignment() & Qt::AlignHCenter)
                x += (area.width() - line.width) / 2;
            else if (alignment() & (Qt::AlignRight | Qt::AlignTrailing))
                x += area.width() - line.width;
            for (const Word& word : line.words) {
                for (const KeyHint::Piece& piece : word.pieces) {
                    if (piece.keys) {
                        const qreal width = KeyHint::keysWidth(piece.text, font());
                        KeyHint::drawKeys(painter, piece.text, font(), QRectF(x, y, width, metrics.height()),
                                          Qt::AlignLeft);
                        x += width;
                    } else {
                        painter.drawText(QPointF(x, y + metrics.ascent()), piece.text);
                        x += metrics.horizontalAdvance(piece.text);
                    }
                }
                x += space;
            }
            y += metrics.lineSpacing();
        }
    }

private:
    struct Word {
        QList<KeyHint::Piece> pieces;
        qreal width = 0;
    };
    struct Line {
        QList<Word> words;
        qreal width = 0;
    };

    // The words of `text` (split at blanks) and their widths.
    static QList<Word> wordsOf(const QString& text, const QFont& font)
    {
        QList<Word> result;
        const QFontMetricsF metrics(font);
        for (const QString& part : text.split(QLatin1Char(' '))) {
            Word word{KeyHint::pieces(part)};
            for (const KeyHint::Piece& piece : std::as_const(word.pieces))
                word.width += piece.keys ? KeyHint::keysWidth(piece.text, font) : metrics.horizontalAdvance(piece.text);
            result.append(word);
        }
        return result;
    }

    // The words of each paragraph, broken greedily into lines of at most `width`.
    QList<Line> lines(qreal width) const
    {
        const qreal space = QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' '));
        QList<Line> result;
        for (const QString& paragraph : text().split(QLatin1Char('\n'))) {
            Line line;
            for (const Word& word : wordsOf(paragraph, font())) {
                if (!line.words.isEmpty() && line.width + space + word.width > width) {
                    result.append(line);
                    line = Line{};
                }
                line.width += (line.words.isEmpty() ? 0 : space) + word.width;
                line.words.append(word);
            }
            result.append(line);
        }
        return result;
    }

    QSize outer(qreal width, qsizetype lineCount) const
    {
        const QFontMetricsF metrics(font());
        const QMargins margins = contentsMargins();
        const qreal height = qMax<qsizetype>(1, lineCount) * metrics.lineSpacing() - metrics.leading();
        return {int(std::ceil(width)) + margins.left() + margins.right(),
                int(std::ceil(height)) + margins.top() + margins.bottom()};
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
    // A small modifier sign is drawn as tall as the option sign and no wider, and never a speck.
    const QRectF option = inkOf(QStringLiteral("\u2325"), font);
    const qreal leastInk = qMax(leastInkShare * capital, option.height());
    // An enlarged sign may grow as wide as ⌥ or a capital letter's place, whichever is wider.
    const qreal widestInk = qMax(option.width(), lineMetrics.horizontalAdvance(QLatin1Char('M')));
    QList<Sign> result;
    for (const QString& text : ShortcutModifier::signs(keys)) {
        QFont signFont = font;
        QRectF ink = inkOf(text, font);
        qreal stretch = 1;
        if (isSymbolSign(text) && ink.height() > 0 && ink.height() < leastInk) {
            const qreal widest = qMax(ink.width(), widestInk) / qMax<qreal>(1, ink.width());
            signFont = scaled(font, std::min({mostEnlargement, widest, leastInk / ink.height()}));
            ink = inkOf(text, signFont);
            if (ink.height() > 0)
                stretch = qMax<qreal>(1, leastInk / ink.height());
        }
        const qreal advance = QFontMetricsF(signFont).horizontalAdvance(text);
        // A sign's place is its ink with a gap on each side, whatever room its font gives it,
        // so that the signs of a hot key stand at even distances; a word among the signs
        // stands a blank apart from them.
        const bool word = ShortcutModifier::isModifierSign(text) && !isSymbolSign(text);
        const qreal width = word            ? qMax(advance, ink.width() + 2 * gap) + lineMetrics.horizontalAdvance(QLatin1Char(' '))
                          : ink.width() > 0 ? ink.width() + 2 * gap
                                            : advance;
        result.append(
            Sign{text, signFont, width, ink.left(), ink.width(), baseline, baseline - capital / 2, stretch});
    }
    return result;
}

void drawCentred(QPainter& painter, const Sign& sign, const QRectF& place)
{
    const qreal x = place.left() + (place.width() - sign.inkWidth) / 2 - sign.inkLeft;
    painter.save();
    if (isSymbolSign(sign.text)) {
        // A modifier sign's ink is centred on the middle of a capital letter, where it reads as
        // one of them; its outline is drawn so that it can be stretched to its height.
        QPainterPath outline;
        outline.addText(QPointF(0, 0), sign.font, sign.text);
        const QRectF ink = outline.boundingRect();
        QTransform placed;
        placed.translate(x, place.center().y() + sign.capitalMiddle);
        placed.scale(1, sign.stretch);
        placed.translate(0, -(ink.top() + ink.height() / 2));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(placed.map(outline), painter.pen().color());
    } else {
        // Letters and digits sit on the line's baseline.
        painter.setFont(sign.font);
        painter.drawText(QPointF(x, place.center().y() + sign.baseline), sign.text);
    }
    painter.restore();
}

qreal keysWidth(const QString& keys, const QFont& font)
{
    qreal width = 0;
    for (const Sign& sign : signs(keys, font))
        width += sign.width;
    return width;
}

void drawKeys(QPainter& painter, const QString& keys, const QFont& font, const QRectF& area, Qt::Alignment alignment)
{
    const QList<Sign> shown = signs(keys, font);
    qreal total = 0;
    for (const Sign& sign : shown)
        total += sign.width;
    qreal x = area.left();
    if (alignment & (Qt::AlignRight | Qt::AlignTrailing))
        x = area.right() - total;
    else if (alignment & Qt::AlignHCenter)
        x = area.center().x() - total / 2;
    for (const Sign& sign : shown) {
        drawCentred(painter, sign, QRectF(x, area.top(), sign.width, area.height()));
        x += sign.width;
    }
}

QList<Piece> pieces(const QString& text)
{
    QList<Piece> result;
    const QStringList signs = ShortcutModifier::signs(text);
    qsizetype i = 0;
    while (i < signs.size()) {
        QString keys;
        while (i < signs.size() && ShortcutModifier::isModifierSign(signs[i]))
            keys += signs[i++];
        if (!keys.isEmpty()) {
            if (i < signs.size() && !signs[i].front().isSpace())
                keys += signs[i++]; // the key the modifiers go with
            result.append(Piece{keys, true});
            continue;
        }
        if (result.isEmpty() || result.constLast().keys)
            result.append(Piece{});
        result.last().text += signs[i++];
    }
    return result;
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

QLabel* textLabel(const QString& text, const QFont& font, Widgets::LabelStyle style, QWidget* parent)
{
    auto* label = new KeysTextLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    if (style.secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    label->setWordWrap(style.wraps);
    return label;
}

void markNotWorking(QWidget& hint)
{
    hint.setFont(struck(hint.font()));
    hint.setToolTip(notWorkingText());
    hint.setAccessibleDescription(notWorkingText());
}

} // namespace KeyHint
