#pragma once

#include <QFont>
#include <QPalette>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QFontMetricsF;

// One line of text cut with an ellipsis when the room runs out (at its end, unless another
// place is set, or as a fitting set for the line shortens it), drawn as plain text (mode names
// come from the user). An optional emoji in front is drawn in the colour emoji font, one blank
// before the text; the text in `font`. It takes the width it is given and asks for the width
// of the whole line.
class OneLine final : public QWidget {
public:
    // The text to draw in `width` pixels of `metrics`' font.
    using Fitting = std::function<QString(const QFontMetricsF& metrics, qreal width)>;

    OneLine(std::optional<QString> symbol, QString text, QFont font, QPalette::ColorRole role,
            QWidget* parent = nullptr);

    void setText(std::optional<QString> symbol, QString text);
    void setLineFont(const QFont& font);
    // Where the ellipsis goes: Qt::ElideRight, Qt::ElideMiddle or Qt::ElideLeft.
    void setElideMode(Qt::TextElideMode mode);
    // How the text gives way to a narrow line instead of the ellipsis; what it returns is still
    // cut with the ellipsis where it does not fit.
    void setFitting(Fitting fitting);

    const std::optional<QString>& symbol() const { return m_symbol; }
    const QString& text() const { return m_text; }
    const QFont& lineFont() const { return m_font; }
    // The text as drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal symbolWidth() const;

    std::optional<QString> m_symbol;
    QString m_text;
    QFont m_font;
    QPalette::ColorRole m_role;
    Qt::TextElideMode m_elide = Qt::ElideRight;
    Fitting m_fitting;
};
