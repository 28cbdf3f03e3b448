#include "ui/KeyHint.h"

#include "core/Localized.h"
#include "core/ShortcutModifier.h"
#include "ui/KeySignShapes.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr qreal gap = 1.5; // on each side of a sign's ink: a clear gap to the next sign at every size

// The ink of `text` from the baseline's left end. The font metrics' tight box of a sign drawn
// from a fallback font is the box of the whole line there, not of the sign's outline.
QRectF inkOf(const QString& text, const QFont& font)
{
    QPainterPath outline;
    outline.addText(QPointF(0, 0), font, text);
    return outline.boundingRect();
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

    // Where the keys are drawn: against the right edge, the hint keeping to the row's.
    QRectF keysPlace() const
    {
        const QRectF area = QRectF(contentsRect()).adjusted(0, 0, 1, 0);
        const qreal width = KeyHint::keysWidth(text(), font());
        return {area.right() - width, area.top(), width, area.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(palette().color(foregroundRole()));
        KeyHint::drawKeys(painter, text(), font(), keysPlace(), Qt::AlignLeft);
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

    // Each part of the text where it is drawn: a hot key across the line's height, plain words
    // from the top of their line.
    QList<std::pair<KeyHint::Piece, QRectF>> placed() const
    {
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
        QList<std::pair<KeyHint::Piece, QRectF>> result;
        for (const Line& line : shown) {
            qreal x = area.left();
            if (alignment() & Qt::AlignHCenter)
                x += (area.width() - line.width) / 2;
            else if (alignment() & (Qt::AlignRight | Qt::AlignTrailing))
                x += area.width() - line.width;
            for (const Word& word : line.words) {
                for (const KeyHint::Piece& piece : word.pieces) {
                    const qreal width = piece.keys ? KeyHint::keysWidth(piece.text, font())
                                                   : metrics.horizontalAdvance(piece.text);
                    result.append({piece, QRectF(x, y, width, metrics.height())});
                    x += width;
                }
                x += space;
            }
            y += metrics.lineSpacing();
        }
        return result;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(palette().color(foregroundRole()));
        painter.setFont(font());
        const qreal ascent = QFontMetricsF(font()).ascent();
        for (const auto& [piece, place] : placed()) {
            if (piece.keys)
                KeyHint::drawKeys(painter, piece.text, font(), place, Qt::AlignLeft);
            else
                painter.drawText(QPointF(place.left(), place.top() + ascent), piece.text);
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
    const qreal halfBlank = lineMetrics.horizontalAdvance(QLatin1Char(' ')) / 2;
    const QStringList texts = ShortcutModifier::signs(keys);
    QList<Sign> result;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString& text = texts[i];
        const QPainterPath shape = KeySignShapes::outline(text, capital);
        const QRectF ink = shape.isEmpty() ? inkOf(text, font) : shape.boundingRect();
        const qreal advance = lineMetrics.horizontalAdvance(text);
        // A sign's place is its ink with a gap on each side, whatever room its font gives it,
        // so that the signs of a hot key stand at even distances.
        qreal width = ink.width() > 0 ? ink.width() + 2 * gap : advance;
        qreal offset = 0;
        if (shape.isEmpty() && ShortcutModifier::isModifierSign(text)) {
            // A word among the signs stands half a blank apart from them on either side; at
            // the key's end it keeps none after it, where the text's own blank follows.
            const bool last = i + 1 == texts.size();
            width = qMax(advance, ink.width() + 2 * gap) + (last ? halfBlank : 2 * halfBlank);
            offset = last ? halfBlank / 2 : 0;
        }
        result.append(Sign{text, font, width, ink.left(), ink.width(), baseline, baseline - capital / 2, shape, offset});
    }
    return result;
}

void drawCentred(QPainter& painter, const Sign& sign, const QRectF& place)
{
    const qreal x = place.left() + (place.width() - sign.inkWidth) / 2 - sign.inkLeft + sign.offset;
    const qreal baseline = place.center().y() + sign.baseline;
    painter.save();
    if (!sign.shape.isEmpty()) {
        // A drawn sign is centred on the middle of a capital letter, where it reads as one of
        // them, from a whole pixel so that its straight strokes stay sharp.
        const qreal top = place.center().y() + sign.capitalMiddle - sign.shape.boundingRect().height() / 2;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(sign.shape.translated(std::round(x), std::round(top)), painter.pen().color());
        if (sign.font.strikeOut()) {
            // Struck through as the letters beside it are, across its place.
            const QFontMetricsF metrics(sign.font);
            const qreal thickness = metrics.lineWidth();
            painter.fillRect(QRectF(place.left(), baseline - metrics.strikeOutPos() - thickness / 2, place.width(), thickness),
                             painter.pen().color());
        }
    } else {
        // Letters and digits sit on the line's baseline.
        painter.setFont(sign.font);
        painter.drawText(QPointF(x, baseline), sign.text);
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

QList<QRectF> keysPlaces(const QLabel& label)
{
    if (const auto* hint = dynamic_cast<const SignsLabel*>(&label))
        return {hint->keysPlace()};
    QList<QRectF> places;
    if (const auto* sentence = dynamic_cast<const KeysTextLabel*>(&label))
        for (const auto& [piece, place] : sentence->placed())
            if (piece.keys)
                places.append(place);
    return places;
}

void markNotWorking(QWidget& hint)
{
    hint.setFont(struck(hint.font()));
    hint.setToolTip(notWorkingText());
    hint.setAccessibleDescription(notWorkingText());
}

} // namespace KeyHint
