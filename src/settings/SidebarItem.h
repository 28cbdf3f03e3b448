#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

// One row of the settings window's sidebar: an icon tile and the page's title. The selected
// row is drawn on lavender with an ink border and its title semibold; the whole row takes the
// click. Whether it is selected is set from the model only: a click reports clicked() and
// leaves the row as it is until the model says otherwise. Assistive technology reads the
// selected row as checked.
class SidebarItem : public QAbstractButton {
public:
    // `title` already translated.
    SidebarItem(const QString& title, const QString& icon, const QColor& tint, QWidget* parent = nullptr);

    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int tileSize = 22;
    static constexpr int spacing = 9;
    static constexpr int horizontalPadding = 7;
    static constexpr int verticalPadding = 6;
    static constexpr qreal radius = 8;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    QFont titleFont() const;
};
