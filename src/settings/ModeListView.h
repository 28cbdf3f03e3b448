#pragma once

#include <QListView>

class ModeListModel;

// The Modes page's list view: single selection, rows drawn by ModeListRow, reordered by
// dragging. A drop is carried out here, as one move of the model (one assignment of the mode
// list), rather than by the view's own removal and insertion of rows.
class ModeListView final : public QListView {
public:
    explicit ModeListView(ModeListModel& model, QWidget* parent = nullptr);

    // The position in the list before which dragged rows dropped at `point` (in the
    // viewport) go: before the row under the point when it is in that row's upper half,
    // after it otherwise; the end below the last row.
    int dropPosition(const QPoint& point) const;

protected:
    void dropEvent(QDropEvent* event) override;

private:
    ModeListModel& m_model;
};
