#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QWidget>

#include <optional>

// A bar whose length shows one value against the largest of its kind: horizontal bars grow
// from the leading edge, vertical ones from the bottom. The bar never leaves the widget, and
// values that are no real duration (negative, not a number, endless: a hand-edited time log)
// still give a sane bar.
class ValueBar final : public QWidget {
public:
    struct Look {
        Qt::Orientation orientation = Qt::Horizontal;
        // Corner radius; nothing: a capsule (half the bar's thickness).
        std::optional<qreal> radius;
        // The bar's shortest length. A bar of fraction 0 keeps it too, unless `emptyShowsNothing`.
        qreal minimum = 0;
        bool emptyShowsNothing = false;
        // The border inside the bar's edge, in the text colour at this opacity (1 pixel wide).
        qreal borderOpacity = 0.5;
        // A track across the whole length in the text colour at this opacity; nothing: none.
        std::optional<qreal> trackOpacity;
    };

    ValueBar(const Look& look, QColor fill, QWidget* parent = nullptr);

    // `value` as a share of `scale` within 0 ... 1: 0 for no time, a negative value or one that
    // is not a number, 1 for the largest (an endless value against an endless scale too).
    static double fraction(double value, double scale);
    // The largest of `values` and 1; values that are not numbers are skipped.
    static double scale(const QList<double>& values);

    void setFraction(double fraction);
    void setFill(const QColor& fill);
    double shownFraction() const { return m_fraction; }
    const QColor& fill() const { return m_fill; }

    // Where the bar is drawn in a widget of `size`; empty when nothing is drawn.
    QRectF barRect(const QSizeF& size) const;
    QRectF barRect() const { return barRect(QSizeF(size())); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
    QColor m_fill;
    double m_fraction = 0;
};
