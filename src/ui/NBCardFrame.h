#pragma once

#include "ui/NBCard.h"

#include <QWidget>

// A widget drawn in the card look around one content widget. The content keeps its size; the
// frame adds the shadow's room on the trailing and bottom edges, and the border is drawn over
// the content's outer edge.
class NBCardFrame : public QWidget {
public:
    NBCardFrame(const NBCard& card, QWidget* content, QWidget* parent = nullptr);

    const NBCard& card() const { return m_card; }
    // A new face colour, for a card whose colour follows the appearance.
    void setFill(const QColor& fill);
    QWidget* content() const { return m_content; }
    // Where the content (and so the face) lies.
    QRect contentRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    NBCard m_card;
    QWidget* m_content;
    QWidget* m_border; // on top of the content, lets the mouse through
};
