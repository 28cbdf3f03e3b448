#pragma once

#include <QLayout>
#include <QList>

// A row of widgets at its start and widgets at its end, with free space between them. Where
// the width holds them all they share one line; where it does not, the end ones go to a line of
// their own under the start ones, still at the right end, so that a long label in another
// language never pushes a button past the row's edge. Each widget keeps its size hint (at least
// its minimum) and is centred on its line. Main thread.
class WrappingRow final : public QLayout {
public:
    explicit WrappingRow(QWidget* parent = nullptr);
    ~WrappingRow() override;
    WrappingRow(const WrappingRow&) = delete;
    WrappingRow& operator=(const WrappingRow&) = delete;

    // The layout takes `widget` into the row's parent widget.
    void addAtStart(QWidget* widget);
    void addAtEnd(QWidget* widget);

    // Whether start and end share one line at `width` (margins included); a row with one side
    // empty always does.
    bool fitsOneLine(int width) const;

    void addItem(QLayoutItem* item) override; // at the start
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    struct Line {
        int width = 0;
        int height = 0;
    };

    QList<QLayoutItem*> shown(bool end) const;
    Line line(bool end) const;
    int gap() const;
    // Places `items` on one line of `height` from `x` at the top `y`.
    void place(const QList<QLayoutItem*>& items, int x, int y, int height) const;

    QList<QLayoutItem*> m_items;
    int m_endFrom = 0; // m_items[m_endFrom…] sit at the end
};
