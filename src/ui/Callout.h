#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// A tinted note across the full width: a symbol in the tint, then text that wraps as far as
// it needs to, on a pale face of the tint with a border of it. No hard shadow.
class QLabel;
class SymbolImage;

class Callout : public QWidget {
public:
    Callout(const QString& text, const QString& symbol, const QColor& tint, QWidget* parent = nullptr);

    // Shows another message in place.
    void setMessage(const QString& text, const QString& symbol, const QColor& tint);
    QString text() const;
    QString symbol() const;
    const QColor& tint() const { return m_tint; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_tint;
    SymbolImage* m_symbol;
    QLabel* m_text;
};
