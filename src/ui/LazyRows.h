#pragma once

#include <QAbstractScrollArea>
#include <QList>

#include <functional>
#include <map>

// A scrolling column of rows of one height that builds only the rows in view and lets go of
// those that leave it, so that a list of any length costs what a screenful does: built, shown
// and held. Each row is a widget made by the given function when its place comes into view
// (again, when it comes back). The height of a row is that of the first one's size hint; rows
// lie `spacing` apart. Main thread only.
class LazyRows final : public QAbstractScrollArea {
public:
    using Build = std::function<QWidget*(int index)>;

    // `count` rows, each built by `build` (which must answer for every index below `count`).
    LazyRows(int count, int spacing, Build build, QWidget* parent = nullptr);

    int count() const { return m_count; }
    int rowHeight() const { return m_rowHeight; }
    // All rows together, the spacing between them included; 0 without rows.
    qint64 contentHeight() const;
    // Makes the list as tall as its rows, but at most `limit`; beyond it the list scrolls.
    void fitHeight(int limit);

    // The rows built now, in list order, with their indexes.
    QList<QWidget*> builtRows() const;
    QList<int> builtIndexes() const;
    // Scrolls so that the row at `index` is in view.
    void scrollToRow(int index);

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    QSize sizeHint() const override;

private:
    int viewHeight() const;
    void updateRange();
    void placeRows();

    int m_count;
    int m_spacing;
    Build m_build;
    int m_rowHeight = 0;
    std::map<int, QWidget*> m_rows;
};
