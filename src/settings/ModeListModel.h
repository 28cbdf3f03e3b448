#pragma once

#include "core/ShortcutModifier.h"
#include "modes/Mode.h"
#include "modes/WindowSnapshot.h"
#include "platform/PlatformTypes.h"

#include <QAbstractListModel>
#include <QList>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class ModeStore;

// The Modes page's list: one row per mode of the store, in the store's order, which is also
// the order of the hot-key digits. The rows follow every change of the store at once, and
// refresh() brings them in step with the other readings: a change inside some modes redraws
// those rows in place (the selection stays where it is), a change of which modes there are or
// of their order rebuilds them. What a row shows is worked out when the row is first drawn and
// kept until its mode or the readings change, so a change costs the rows it touches and the
// rows in view, not the length of the list. The model reads, and writes only to move modes: a
// move, whether by moveRows() or by a drop of dragged rows, is one assignment of the whole
// list, so one save. Main thread.
class ModeListModel final : public QAbstractListModel {
public:
    // What the rows read from outside at each refresh.
    struct Readings {
        std::function<ScreenList()> screens;        // for the miniatures
        std::function<double()> gap;                // the window gap the miniatures show
        std::function<ShortcutModifier()> modifier; // the hot keys' modifier set
    };

    // What a row shows.
    struct Row {
        Mode mode;
        QString shortcut; // the row's hot key; empty from the tenth row on
        QList<WindowSnapshot> preview;
        QRectF area; // the screen area the miniature shows
    };

    // The format of dragged rows: the modes' ids, one per line.
    static constexpr const char* mimeType = "application/x-quorvant-mode-ids";

    // `store` must outlive the model.
    ModeListModel(ModeStore& store, Readings readings, QObject* parent = nullptr);

    // Reads the store and the readings afresh.
    void refresh();

    // The row at `position`, which must be a row of the model.
    const Row& row(int position) const;
    // The row of the first mode with `id`; invalid when there is none.
    QModelIndex indexOf(const QUuid& id) const;

    // `modes` with the elements at the `sources` positions taken out and put back, in their
    // relative order, before the element that stood at `destination` (counted in the list as
    // it was; its length, or beyond, means the end). Positions outside the list are ignored.
    static QList<Mode> reordered(const QList<Mode>& modes, const QList<int>& sources, int destination);
    // Moves the modes with these ids as reordered() does, in one assignment of the store's
    // list; nothing is written when no id names a mode.
    void move(const QList<QUuid>& ids, int destination);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The display role is the name as it is; the accessible text adds the app count and hot key.
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count, const QModelIndex& destinationParent,
                  int destinationChild) override;

    // The ids a drag carries; empty for data of another kind.
    static QList<QUuid> draggedIds(const QMimeData& data);

private:
    // What every row reads from outside, at the last refresh.
    struct Shared {
        ScreenList screens;
        double gap = 0;
        ShortcutModifier modifier;
        QRectF area;
        bool operator==(const Shared&) const = default;
    };

    ModeStore& m_store;
    Readings m_readings;
    Shared m_shared;
    QList<Mode> m_modes;
    // Rows worked out so far, by position; cleared where their mode or the readings changed.
    mutable QList<std::optional<Row>> m_rows;
};
