#pragma once

#include "modes/LayoutTemplate.h"

#include <QAbstractButton>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

// One choice of the template picker: a miniature of the template's slots over its title (in
// one font for every tile, broken between words onto a second line where one is too narrow),
// on a lavender face with an ink border while it is the chosen one. The choice "As arranged" (no
// template) has no slots and shows a hand instead. A click never unselects: the tile reports
// the click and the picker decides what is selected.
class TemplateTile : public QAbstractButton {
public:
    static constexpr qreal padding = 5;
    static constexpr qreal miniatureHeight = 32;
    static constexpr qreal spacing = 4;
    static constexpr qreal radius = 7;

    TemplateTile(std::optional<LayoutTemplate> layoutTemplate, const QString& title, QList<QRectF> unitRects,
                 QWidget* parent = nullptr);

    std::optional<LayoutTemplate> layoutTemplate() const { return m_template; }
    QString title() const { return m_title; }
    const QList<QRectF>& unitRects() const { return m_unitRects; }
    void setUnitRects(QList<QRectF> unitRects);

    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected) { setChecked(selected); }

    // The miniature's box inside a tile of `size`.
    static QRectF miniatureRect(const QSizeF& size);
    // A slot's rectangle in the slot area (the miniature inset 3 on every side) of `area`
    // size: one point inside its place on every side, never smaller than 2 × 2.
    static QRectF slotRect(const QRectF& unit, const QSizeF& area);
    // The lines of `title` as a tile draws them in a title area of `width`: broken between
    // words, two at most, and a line that still does not fit cut with "…".
    static QStringList titleLines(const QString& title, qreal width);
    // The width of the title area in a tile of `tileWidth`.
    static qreal titleWidth(qreal tileWidth) { return qMax<qreal>(0, tileWidth - 2 * padding); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
    // Clicking keeps the checked state: it follows the selection only.
    void nextCheckState() override {}

private:
    std::optional<LayoutTemplate> m_template;
    QString m_title;
    QList<QRectF> m_unitRects;
};
