/*
 * Keeps a copy of the store's modes and a lazily filled cache of rows beside it, with equal
 * lengths and matching positions. Changes flow one way: move() and moveRows() write only to the
 * store, whose modesChanged signal leads to refresh(), and that compares the new list with the
 * copy. It then either resets the model or empties the changed cache entries and announces them.
 * row() fills an entry when it is asked for, whereas data() answers from the copied modes and
 * leaves the cache alone.
 */
#include "settings/ModeListModel.h"

#include "core/Localized.h"
#include "modes/Layout.h"
#include "modes/ModeStore.h"
#include "ui/ModeButton.h"
#include "ui/ScreenSpace.h"

#include <QMimeData>
#include <QSet>

#include <algorithm>
#include <utility>

ModeListModel::ModeListModel(ModeStore& store, Readings readings, QObject* parent)
    : QAbstractListModel(parent)
    , m_store(store)
    , m_readings(std::move(readings))
{
    connect(&m_store, &ModeStore::modesChanged, this, &ModeListModel::refresh);
    refresh();
}

void ModeListModel::refresh()
{
    Shared shared;
    shared.screens = m_readings.screens ? m_readings.screens() : ScreenList{};
    shared.gap = m_readings.gap ? m_readings.gap() : Layout::defaultGap;
    shared.modifier = m_readings.modifier ? m_readings.modifier() : ShortcutModifier();
    shared.area = ScreenSpace::bounds(shared.screens);
    const QList<Mode>& modes = m_store.modes();

    // Compares the ids position by position, and lists of different length count as unequal.
    // Swapping two modes therefore leads to a reset, while renaming one does not.
    const bool sameModes = std::equal(modes.cbegin(), modes.cend(), m_modes.cbegin(), m_modes.cend(),
                                      [](const Mode& a, const Mode& b) { return a.id == b.id; });
    if (!sameModes) {
        // Qt requires the reset to be opened before the data changes. The new cache has one empty
        // entry per mode, so nothing is computed here.
        beginResetModel();
        m_shared = shared;
        m_modes = modes;
        m_rows = QList<std::optional<Row>>(modes.size());
        endResetModel();
        return;
    }

    const bool sameReadings = shared == m_shared;
    m_shared = shared;
    // Runs of changed rows, each announced once.
    qsizetype runStart = -1;
    // With five rows of which 1, 2 and 4 changed, row 3 closes the first run and announces 1 to 2;
    // the call after the loop, with end 5, announces 4 to 4. Without that last call a run reaching
    // the end of the list would be lost.
    const auto announce = [this, &runStart](qsizetype end) {
        if (runStart >= 0)
            Q_EMIT dataChanged(index(int(runStart)), index(int(end - 1)));
        runStart = -1;
    };
    // The new modes are in place before the first signal, so a view that reads a row in response
    // gets the new values.
    const QList<Mode> earlier = std::exchange(m_modes, modes);
    for (qsizetype i = 0; i < modes.size(); ++i) {
        // Screens, gap and modifier go into each row, so a change in the readings makes all of
        // them stale.
        const bool changed = !sameReadings || !(earlier.at(i) == modes.at(i));
        if (changed) {
            m_rows[i].reset();
            if (runStart < 0)
                runStart = i;
        } else {
            announce(i);
        }
    }
    announce(modes.size());
}

const ModeListModel::Row& ModeListModel::row(int position) const
{
    // The cache is mutable so that this const method can fill it. The reference it returns holds
    // only until a refresh clears the entry, so callers should not keep it.
    std::optional<Row>& row = m_rows[position];
    if (!row) {
        const Mode& mode = m_modes.at(position);
        row = Row{mode, ModeButton::hint(position, m_shared.modifier),
                  Layout::previewWindows(mode, m_shared.screens, m_shared.gap), m_shared.area};
    }
    return *row;
}

QModelIndex ModeListModel::indexOf(const QUuid& id) const
{
    for (qsizetype i = 0; i < m_modes.size(); ++i) {
        if (m_modes.at(i).id == id)
            return index(int(i));
    }
    return {};
}

QList<Mode> ModeListModel::reordered(const QList<Mode>& modes, const QList<int>& sources, int destination)
{
    // The set also drops repeated positions, so no mode can be put back twice.
    QSet<int> moving;
    for (const int source : sources) {
        if (source >= 0 && source < modes.size())
            moving.insert(source);
    }
    // For A, B, C, D with sources 0 and 2 and destination 3, B lands in before, A and C in moved,
    // and D in after, which gives B, A, C, D. The destination needs no correction for elements
    // taken from in front of it.
    QList<Mode> before, moved, after;
    for (int i = 0; i < modes.size(); ++i) {
        if (moving.contains(i))
            moved.append(modes.at(i));
        else if (i < destination)
            before.append(modes.at(i));
        else
            after.append(modes.at(i));
    }
    return before + moved + after;
}

void ModeListModel::move(const QList<QUuid>& ids, int destination)
{
    const QList<Mode>& modes = m_store.modes();
    QList<int> sources;
    for (int i = 0; i < modes.size(); ++i) {
        // Walking the list and not the ids yields ascending positions, whatever order the ids came
        // in, and passes over ids that no longer name a mode.
        if (ids.contains(modes.at(i).id))
            sources.append(i);
    }
    if (sources.isEmpty())
        return;
    m_store.setModes(reordered(modes, sources, destination));
}

int ModeListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ModeListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    // Without the row's miniature, which only drawing needs.
    const Mode& mode = m_modes.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return mode.name;
    case Qt::AccessibleTextRole: {
        QStringList parts{ModeButton::titleText(mode), localized(QStringLiteral("%d apps"), mode.appCount())};
        if (const QString shortcut = ModeButton::hint(index.row(), m_shared.modifier); !shortcut.isEmpty())
            parts.append(shortcut);
        return parts.join(QStringLiteral(", "));
    }
    default:
        return {};
    }
}

Qt::ItemFlags ModeListModel::flags(const QModelIndex& index) const
{
    // Rows are dropped between rows, never onto one.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

Qt::DropActions ModeListModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

Qt::DropActions ModeListModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

QStringList ModeListModel::mimeTypes() const
{
    return {QString::fromLatin1(mimeType)};
}

QMimeData* ModeListModel::mimeData(const QModelIndexList& indexes) const
{
    QList<int> rows;
    for (const QModelIndex& index : indexes) {
        if (index.isValid() && index.row() < m_rows.size())
            rows.append(index.row());
    }
    // The indexes come in the order of the selection, which need not be that of the list; sorting
    // makes the ids follow the rows.
    std::sort(rows.begin(), rows.end());
    QStringList ids;
    for (const int row : rows)
        ids.append(m_modes.at(row).id.toString(QUuid::WithoutBraces));
    // The caller takes ownership of the returned object.
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(mimeType), ids.join(QLatin1Char('\n')).toUtf8());
    return data;
}

QList<QUuid> ModeListModel::draggedIds(const QMimeData& data)
{
    QList<QUuid> ids;
    const QString text = QString::fromUtf8(data.data(QString::fromLatin1(mimeType)));
    // Data without this format reads as empty text and gives no ids. A line that does not parse
    // becomes a null id and is skipped.
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QUuid id(line);
        if (!id.isNull())
            ids.append(id);
    }
    return ids;
}

bool ModeListModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                             const QModelIndex& destinationParent, int destinationChild)
{
    // The list is flat, so a move under a parent is refused, as is a range that is empty or leaves
    // the list. With five rows, row 3 and count 2 pass, while count 3 is refused.
    if (sourceParent.isValid() || destinationParent.isValid() || count <= 0 || sourceRow < 0 || sourceRow + count > m_rows.size())
        return false;
    QList<QUuid> ids;
    for (int row = sourceRow; row < sourceRow + count; ++row)
        ids.append(m_modes.at(row).id);
    // The rows follow the store in the refresh its assignment leads to.
    move(ids, destinationChild);
    return true;
}
