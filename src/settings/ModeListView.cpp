#include "settings/ModeListView.h"

#include "settings/ModeListModel.h"
#include "settings/ModeListRow.h"

#include <QDropEvent>
#include <QMimeData>

ModeListView::ModeListView(ModeListModel& model, QWidget* parent)
    : QListView(parent)
    , m_model(model)
{
    setModel(&m_model);
    setItemDelegate(new ModeListRow(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    // Dragged rows carry the modes' ids, which only this list reads; the view's internal
    // move would remove and insert rows instead of moving them in one step.
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

int ModeListView::dropPosition(const QPoint& point) const
{
    const QModelIndex under = indexAt(point);
    if (!under.isValid()) {
        const int rows = m_model.rowCount();
        // Above the first row (only while scrolled) or below the last.
        if (rows > 0 && point.y() < visualRect(m_model.index(0)).top())
            return 0;
        return rows;
    }
    const QRect rect = visualRect(under);
    return point.y() < rect.center().y() ? under.row() : under.row() + 1;
}

void ModeListView::dropEvent(QDropEvent* event)
{
    const QList<QUuid> ids = event->mimeData() ? ModeListModel::draggedIds(*event->mimeData()) : QList<QUuid>();
    if (ids.isEmpty()) {
        event->ignore();
        return;
    }
    m_model.move(ids, dropPosition(event->position().toPoint()));
    // Accepted as a move that is done: the drag's source removes nothing (the model has no
    // rows to remove), and the view leaves its drag state.
    event->setDropAction(Qt::MoveAction);
    event->accept();
    stopAutoScroll();
    setState(QAbstractItemView::NoState);
    viewport()->update();
}
