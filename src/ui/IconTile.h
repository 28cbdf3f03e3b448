#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// A rounded square in a tint with a symbol on it, exactly `size` on each side: the symbol at
// half the size in black at 78 %, the corners at 0.28 of the size, a thin dark border inside.
class IconTile : public QWidget {
public:
    IconTile(const QString& symbol, const QColor& tint, qreal size, QWidget* parent = nullptr);

    static qreal cornerRadius(qreal size) { return size * 0.28; }
    static qreal symbolSize(qreal size) { return size * 0.5; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QColor m_tint;
    qreal m_size;
};
