#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

// A symbol at a text size: a name from SymbolIcons' table as its icon (a symbolic one in the
// given colour), anything else (a mode's emoji) as text in the colour emoji font. Without a colour of
// its own it takes the palette's secondary text colour.
class SymbolImage : public QWidget {
public:
    SymbolImage(const QString& symbol, qreal pixelSize, std::optional<QColor> color, QWidget* parent = nullptr);

    // Shows another symbol in place, in `color` or in its colour so far.
    void setSymbol(const QString& symbol, std::optional<QColor> color);
    void setSymbol(const QString& symbol);
    const QString& symbol() const { return m_symbol; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Draws `symbol` centred in `rect` (for views that paint themselves).
    static void paint(QPainter& painter, const QRectF& rect, const QString& symbol, qreal pixelSize,
                      const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    qreal m_pixelSize;
    std::optional<QColor> m_color;
};
