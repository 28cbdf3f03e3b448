#pragma once

#include <QFont>
#include <QMargins>
#include <QString>
#include <QWidget>

// A short text on a lavender capsule (Brand::badge): a count badge, a layout chip. The text is plain and
// stays on one line; the capsule is as large as the text and its padding.
class Capsule final : public QWidget {
public:
    enum class Ink {
        text,       // the default text colour
        onLavender, // the colour made for lavender
    };

    Capsule(const QFont& font, QMargins padding, Ink ink, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QMargins m_padding;
    Ink m_ink;
};
