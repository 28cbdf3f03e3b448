#pragma once

#include <QStyledItemDelegate>

// Draws one row of the Modes page's list (ModeListModel): the miniature of the mode's layout
// with its emoji over the lower-right corner, the name on one line over the number of apps, and
// for the first nine rows a cap with the hot key at the trailing end, which keeps its full size
// however long the name. Names are drawn as plain text, cut with an ellipsis.
class ModeListRow final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int thumbnailWidth = 36;
    static constexpr int thumbnailHeight = 23;
    static constexpr int spacing = 9;
    static constexpr int padding = 8; // at the row's leading and trailing ends

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the parts of a row lie inside `row`.
    struct Parts {
        QRectF thumbnail;
        QRectF name;
        QRectF apps;
        QRectF shortcut; // empty without a hot key
    };
    static Parts parts(const QRectF& row, const QString& shortcut);
};
