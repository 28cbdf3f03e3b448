#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;

// The header of a page: a 36-pixel icon tile on a black hard shadow, the title in large bold
// type and a subtitle of at most two lines (cut with an ellipsis).
class PageHeader : public QWidget {
public:
    PageHeader(const QString& title, const QString& subtitle, const QString& symbol, const QColor& tint,
               QWidget* parent = nullptr);

    // Puts `widget` (a button) at the end of the title's line; the subtitle keeps the whole
    // width below it.
    void addToTitleLine(QWidget* widget);

    QLabel* subtitleLabel() const { return m_subtitle; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void elideSubtitle();

    QString m_subtitleText;
    QWidget* m_tile;
    QHBoxLayout* m_titleLine;
    QLabel* m_subtitle;
};
