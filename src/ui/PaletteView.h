#pragma once

#include "modes/Mode.h"
#include "ui/PaletteList.h"

#include <QPainterPath>
#include <QWidget>

#include <functional>

class PaletteModel;
class QLabel;
class QLineEdit;

// The quick switcher's content, 460 × 380: a search field, the matching modes and a line of
// key hints on a rounded card of the window colour with an ink border. It follows its model:
// typing sets the query, and every change of the query, the selection or the mode list redraws
// the list.
class PaletteView final : public QWidget {
public:
    static constexpr int width = 460;
    static constexpr int height = 380;
    static constexpr qreal radius = 14;

    PaletteView(PaletteModel& model, PaletteList::Context context, std::function<void(const Mode&)> choose,
                QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    PaletteList* list() const { return m_list; }
    // The line shown instead of rows when nothing matches; hidden otherwise.
    QLabel* message() const { return m_message; }

    // The card's outline in a widget of `size`.
    static QPainterPath shape(const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    PaletteModel& m_model;
    QLineEdit* m_search;
    QLabel* m_message;
    PaletteList* m_list;
};
