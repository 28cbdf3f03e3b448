/*
 * Keeps widgets just for the rows that cross the viewport, in m_rows by index. updateRange() turns
 * the content's height into the scroll bar's range, and placeRows() reads the bar's value to drop,
 * build and position rows. After a change of height the range must therefore be set before the
 * rows are placed; scrolling needs the placing alone.
 */
#include "ui/LazyRows.h"

#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <limits>

LazyRows::LazyRows(int count, int spacing, Build build, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_count(std::max(0, count))
    , m_spacing(spacing)
    , m_build(std::move(build))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (m_count > 0 && m_build) {
        // The first row gives the height of them all, and stays: the list opens at its top.
        QWidget* first = m_build(0);
        // The viewport owns the rows; m_rows holds plain pointers to them.
        first->setParent(viewport());
        m_rowHeight = std::max(1, first->sizeHint().height());
        m_rows.emplace(0, first);
    }
    updateRange();
    placeRows();
}

qint64 LazyRows::contentHeight() const
{
    if (m_count == 0)
        return 0;
    // One gap fewer than rows: 3 rows of 20 with spacing 4 give 3 × 24 − 4 = 68. 64 bits keep long
    // lists from overflowing.
    return qint64(m_count) * (m_rowHeight + m_spacing) - m_spacing;
}

void LazyRows::fitHeight(int limit)
{
    // A hidden widget gets its resize event only once it is shown, so the range and rows are
    // updated here directly.
    setFixedHeight(int(std::min<qint64>(contentHeight(), limit)));
    updateRange();
    placeRows();
}

QSize LazyRows::sizeHint() const
{
    return {QAbstractScrollArea::sizeHint().width(), int(std::min<qint64>(contentHeight(), QWIDGETSIZE_MAX))};
}

int LazyRows::viewHeight() const
{
    // Before the list is first shown its viewport has not been laid out; it will be as tall as
    // the list, which has no frame.
    return isVisible() ? viewport()->height() : height();
}

void LazyRows::updateRange()
{
    const qint64 hidden = std::max<qint64>(0, contentHeight() - viewHeight());
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, int(std::min<qint64>(hidden, std::numeric_limits<int>::max())));
    bar->setPageStep(std::max(1, viewHeight()));
    bar->setSingleStep(std::max(1, (m_rowHeight + m_spacing) / 2));
}

void LazyRows::placeRows()
{
    if (m_count == 0 || !m_build)
        return;
    const qint64 pitch = m_rowHeight + m_spacing;
    const qint64 top = verticalScrollBar()->value();
    // With a pitch of 24, a scroll value of 30 and a view 50 high, rows 30 / 24 = 1 to 79 / 24 = 3
    // are in view. The 1 taken off below leaves out a row that would begin exactly at the bottom
    // edge.
    const int first = int(std::clamp<qint64>(top / pitch, 0, m_count - 1));
    const int last = int(std::clamp<qint64>((top + std::max(1, viewHeight()) - 1) / pitch, first, m_count - 1));

    // Rows out of view go in a later turn: one may be the sender of the event that scrolled.
    for (auto row = m_rows.begin(); row != m_rows.end();) {
        if (row->first >= first && row->first <= last) {
            ++row;
            continue;
        }
        // Deletion waits for the event loop, so the row is hidden at once. Erased from the map,
        // its index is built anew when it comes back.
        row->second->hide();
        row->second->deleteLater();
        row = m_rows.erase(row);
    }
    const int width = viewport()->width();
    for (int index = first; index <= last; ++index) {
        auto found = m_rows.find(index);
        if (found == m_rows.end()) {
            QWidget* row = m_build(index);
            row->setParent(viewport());
            found = m_rows.emplace(index, row).first;
        }
        // Relative to the viewport, so a row cut by the top edge gets a negative position: row 1
        // at 24 − 30 = −6.
        found->second->setGeometry(0, int(index * pitch - top), width, m_rowHeight);
        found->second->show();
    }
}

void LazyRows::scrollContentsBy(int, int)
{
    // The deltas are not needed, as rows are placed from the bar's absolute value.
    placeRows();
}

void LazyRows::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A shorter range can pull the bar's value back, which placeRows() then reads.
    updateRange();
    placeRows();
}

void LazyRows::scrollToRow(int index)
{
    if (index < 0 || index >= m_count)
        return;
    const qint64 pitch = m_rowHeight + m_spacing;
    const qint64 top = index * pitch;
    QScrollBar* bar = verticalScrollBar();
    // Moves no further than needed: a row above goes to the top edge, one below to the bottom
    // edge, and one wholly in view leaves the bar alone.
    if (top < bar->value())
        bar->setValue(int(top));
    else if (top + m_rowHeight > bar->value() + viewHeight())
        bar->setValue(int(std::min<qint64>(top + m_rowHeight - viewHeight(), bar->maximum())));
    placeRows();
}

QList<QWidget*> LazyRows::builtRows() const
{
    QList<QWidget*> rows;
    // The map iterates by ascending index, which gives list order, as in builtIndexes().
    for (const auto& [index, row] : m_rows)
        rows.append(row);
    return rows;
}

QList<int> LazyRows::builtIndexes() const
{
    QList<int> indexes;
    for (const auto& [index, row] : m_rows)
        indexes.append(index);
    return indexes;
}
