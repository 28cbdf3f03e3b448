#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class FittingLine;

// A figure on a card: a small upper-case caption, the value in large heavy type on one line
// (shrinking to 70 % of its size before it is cut) and an optional line under it, all in
// black on the card's fixed tint, which stays light in both appearances. The card takes the
// full width offered and refreshes in place.
class StatCard final : public QWidget {
public:
    // `caption` is shown upper-cased as given (already localized); `valuePixelSize` is the
    // value's full size, `spacing` the room between the lines.
    StatCard(const QString& caption, const QColor& fill, qreal valuePixelSize, int spacing, QWidget* parent = nullptr);

    void setValue(const QString& value);
    void setSubline(const std::optional<QString>& subline);

    QString caption() const;
    QString value() const;
    // Nothing while the card has no line under the value.
    std::optional<QString> subline() const;

private:
    QLabel* m_caption = nullptr;
    FittingLine* m_value = nullptr;
    QLabel* m_subline = nullptr;
};
