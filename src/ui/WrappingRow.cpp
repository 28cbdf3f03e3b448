/*
 * Lays out one item list that is split in two by an index: the items before it belong to the
 * start, the rest to the end. Measuring and placing both go through the same filtered list and the
 * same item size, so the hints agree with the final geometry. One width test decides between one
 * line and two, for the height reported as well as for the placement. Nothing is cached here;
 * sizes are worked out again on each call.
 */
#include "ui/WrappingRow.h"

#include <QWidget>

#include <algorithm>

namespace {

QSize itemSize(const QLayoutItem* item)
{
    return item->sizeHint().expandedTo(item->minimumSize());
}

} // namespace

WrappingRow::WrappingRow(QWidget* parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

WrappingRow::~WrappingRow()
{
    // Frees the layout items only; a QWidgetItem does not own its widget, which stays with its
    // parent widget.
    qDeleteAll(m_items);
}

void WrappingRow::addAtStart(QWidget* widget)
{
    addChildWidget(widget);
    addItem(new QWidgetItem(widget));
    invalidate();
}

void WrappingRow::addAtEnd(QWidget* widget)
{
    addChildWidget(widget);
    m_items.append(new QWidgetItem(widget));
    invalidate();
}

void WrappingRow::addItem(QLayoutItem* item)
{
    // Inserting at the boundary and then moving it on keeps start items in the order they were
    // added, ahead of the end ones.
    m_items.insert(m_endFrom, item);
    ++m_endFrom;
}

int WrappingRow::count() const
{
    return int(m_items.size());
}

QLayoutItem* WrappingRow::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* WrappingRow::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    // Taking a start item shifts the end items down by one, so the boundary must follow. The
    // caller then owns the returned item.
    if (index < m_endFrom)
        --m_endFrom;
    return m_items.takeAt(index);
}

int WrappingRow::gap() const
{
    return std::max(0, spacing());
}

QList<QLayoutItem*> WrappingRow::shown(bool end) const
{
    QList<QLayoutItem*> items;
    for (int i = end ? m_endFrom : 0; i < (end ? m_items.size() : m_endFrom); ++i) {
        if (!m_items.at(i)->isEmpty()) // a hidden widget takes no room
            items.append(m_items.at(i));
    }
    return items;
}

WrappingRow::Line WrappingRow::line(bool end) const
{
    Line line;
    const QList<QLayoutItem*> items = shown(end);
    for (const QLayoutItem* item : items) {
        const QSize size = itemSize(item);
        line.width += size.width();
        line.height = std::max(line.height, size.height());
    }
    // Widths 50 and 70 with a gap of 6 give 126. Without the check an empty side would get a
    // negative width and no longer count as 0 in the tests for an empty side.
    if (!items.isEmpty())
        line.width += gap() * int(items.size() - 1);
    return line;
}

bool WrappingRow::fitsOneLine(int width) const
{
    const QMargins margins = contentsMargins();
    const Line start = line(false);
    const Line end = line(true);
    // With one side empty there is nothing to move to a second line.
    if (start.width == 0 || end.width == 0)
        return true;
    return start.width + gap() + end.width <= width - margins.left() - margins.right();
}

QSize WrappingRow::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const Line start = line(false);
    const Line end = line(true);
    const int between = start.width > 0 && end.width > 0 ? gap() : 0;
    return QSize(start.width + between + end.width + margins.left() + margins.right(),
                 std::max(start.height, end.height) + margins.top() + margins.bottom());
}

QSize WrappingRow::minimumSize() const
{
    const QMargins margins = contentsMargins();
    const Line start = line(false);
    const Line end = line(true);
    // The wider side alone sets the least width, because the sides can be stacked.
    return QSize(std::max(start.width, end.width) + margins.left() + margins.right(),
                 std::max(start.height, end.height) + margins.top() + margins.bottom());
}

int WrappingRow::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const Line start = line(false);
    const Line end = line(true);
    if (fitsOneLine(width))
        return std::max(start.height, end.height) + margins.top() + margins.bottom();
    // Sides 24 and 30 high with a gap of 6 need 60 here, but 30 on one line, margins aside.
    return start.height + gap() + end.height + margins.top() + margins.bottom();
}

void WrappingRow::place(const QList<QLayoutItem*>& items, int x, int y, int height) const
{
    for (QLayoutItem* item : items) {
        const QSize size = itemSize(item);
        item->setGeometry(QRect(x, y + (height - size.height()) / 2, size.width(), size.height()));
        x += size.width() + gap();
    }
}

void WrappingRow::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const Line start = line(false);
    const Line end = line(true);
    if (fitsOneLine(rect.width())) {
        const int height = std::max(start.height, end.height);
        place(shown(false), area.left(), area.top(), height);
        // QRect::right() is the last pixel inside, hence the + 1: in an area from 0, 300 wide, an
        // end side of 80 starts at 220.
        place(shown(true), area.right() + 1 - end.width, area.top(), height);
        return;
    }
    place(shown(false), area.left(), area.top(), start.height);
    place(shown(true), area.right() + 1 - end.width, area.top() + start.height + gap(), end.height);
}
