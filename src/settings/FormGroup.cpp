/*
 * Builds the rounded cards of a grouped form, together with the rows, titled sections and scroll
 * area around them. The static builders return widgets without a parent; a row gets its owner when
 * addRow() or insertRow() puts it in the group's vertical layout. That layout is also the record
 * of the rows: paintEvent() walks it to place the hairlines, so no separate list has to be kept in
 * step.
 */
#include "settings/FormGroup.h"

#include "ui/Brand.h"
#include "ui/SectionTitle.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Installs `layout` on a fresh widget, which also makes the widgets already in the layout children
// of that widget.
QWidget* row(QLayout* layout)
{
    auto* widget = new QWidget;
    layout->setContentsMargins(FormGroup::rowPadding, 8, FormGroup::rowPadding, 8);
    widget->setLayout(layout);
    return widget;
}

} // namespace

FormGroup::FormGroup(QWidget* parent)
    : QWidget(parent)
    , m_rows(new QVBoxLayout(this))
{
    // One pixel above and below keeps the rows off the border that paintEvent() strokes inside the
    // card.
    m_rows->setContentsMargins(0, 1, 0, 1);
    m_rows->setSpacing(0);
}

QWidget* FormGroup::addRow(QWidget* row)
{
    m_rows->addWidget(row);
    return row;
}

QWidget* FormGroup::insertRow(int index, QWidget* row)
{
    m_rows->insertWidget(index, row);
    return row;
}

QWidget* FormGroup::labelledRow(QWidget* label, QWidget* control)
{
    auto* layout = new QHBoxLayout;
    // The title takes what the control leaves: in the editor beside the mode list a title such
    // as "Switch to this mode" keeps its one line by a few pixels.
    layout->setSpacing(8);
    layout->addWidget(label, 1, Qt::AlignVCenter);
    layout->addWidget(control, 0, Qt::AlignRight | Qt::AlignVCenter);
    return row(layout);
}

QWidget* FormGroup::wideRow(QWidget* content)
{
    auto* layout = new QHBoxLayout;
    layout->addWidget(content);
    return row(layout);
}

QWidget* FormGroup::section(QWidget* body, const std::optional<QString>& title,
                            const std::optional<QString>& symbol)
{
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (title) {
        auto* header = new SectionTitle(*title, symbol);
        header->setContentsMargins(4, 0, 0, 0);
        QFont font = Brand::headline();
        header->setFont(font);
        column->addWidget(header);
    }
    column->addWidget(body);
    return section;
}

QScrollArea* FormGroup::scrolling(QWidget* form)
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(form);
    scroll->viewport()->setAutoFillBackground(false);
    Widgets::tintScrollBar(scroll);
    // QScrollArea::setWidget() turns the form's background fill on, so it has to be turned off
    // after that call, not before.
    form->setAutoFillBackground(false);
    return scroll;
}

void FormGroup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette colours = palette();
    const QRectF card(rect());
    Brand::fillRounded(painter, card, radius, Brand::card(colours));
    Brand::strokeInside(painter, card, radius, Brand::primary(colours, 0.1), 1);

    // A hairline over every shown row but the first.
    bool first = true;
    const QColor line = Brand::primary(colours, 0.1);
    // A hidden row is skipped before `first` is touched: of three rows with the second hidden, the
    // third alone gets a line at its top.
    for (int i = 0; i < m_rows->count(); ++i) {
        const QWidget* widget = m_rows->itemAt(i)->widget();
        if (!widget || widget->isHidden())
            continue;
        if (!first)
            painter.fillRect(QRectF(rowPadding, widget->geometry().top(), width() - 2 * rowPadding, 1), line);
        first = false;
    }
}
