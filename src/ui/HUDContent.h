#pragma once

#include <QPainterPath>
#include <QString>
#include <QWidget>

// What the banner shows: the program's symbol in the accent colour, then the title over a
// secondary subtitle, on the banner material inside a rounded rectangle with a faint border.
// Both texts are shown as they are given (plain text).
class HUDContent : public QWidget {
public:
    HUDContent(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    static constexpr qreal radius = 14;
    // The banner's shape in a widget of `size`.
    static QPainterPath shape(const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;
};
