#include "settings/ModeListModel.h"

#include "core/Localized.h"
#include "modes/Layout.h"
#include "modes/ModeStore.h"
#include "ui/ModeButton.h"
#include "ui/ScreenSpace.h"

#include <QMimeData>
#include <QSet>

#include <algorithm>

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
    const ScreenList screens = m_readings.screens ? m_readings.screens() : ScreenList{};
    const double gap = m_readings.gap ? m_readings.gap() : Layout::defaultGap;
    const ShortcutModifier modifier = m_readings.modifier ? m_readings.modifier() : ShortcutModifier();
    const QRectF area = ScreenSpace::bounds(screens);
    const QList<Mode>& modes = m_store.modes();

    QList<Row> rows;
    rows.reserve(modes.size());
    for (qsizetype i = 0; i < modes.size(); ++i) {
        const Mode& mode = modes.at(i);
        rows.append(Row{mode, ModeButton::hint(int(i), modifier), Layout::previewWindows(mode, screens, gap), area});
    }

    const bool sameModes = std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(), m_rows.cend(),
                                      [](const Row& a, const Row& b) { return a.mode.id == b.mode.id; });
    if (!sameModes) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    m_rows = std::move(rows);
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
}

QModelIndex ModeListModel::indexOf(const QUuid& id) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).mode.id == id)
            return index(int(i));
    }
    return {};
}

QList<Mode> ModeListModel::reordered(const QList<Mode>& modes, const QList<int>& sources, int destination)
{
    QSet<int> moving;
    for (const int source : sources) {
        if (source >= 0 && source < modes.size())
            moving.insert(source);
    }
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
        if (ids.contains(modes.at(i).id))
            sources.append(i);
    }
    if (sources.isEmpty())
        return;
    m_store.setModes(reordered(modes, sources, destination));
}

int ModeListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ModeListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& shown = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return shown.mode.name;
    case Qt::AccessibleTextRole: {
        QStringList parts{ModeButton::titleText(shown.mode), localized(QStringLiteral("%d apps"), shown.mode.appCount())};
        if (!shown.shortcut.isEmpty())
            parts.append(shown.shortcut);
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
    std::sort(rows.begin(), rows.end());
    QStringList ids;
    for (const int row : rows)
        ids.append(m_rows.at(row).mode.id.toString(QUuid::WithoutBraces));
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(mimeType), ids.join(QLatin1Char('\n')).toUtf8());
    return data;
}

QList<QUuid> ModeListModel::draggedIds(const QMimeData& data)
{
    QList<QUuid> ids;
    const QString text = QString::fromUtf8(data.data(QString::fromLatin1(mimeType)));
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
    if (sourceParent.isValid() || destinationParent.isValid() || count <= 0 || sourceRow < 0 || sourceRow + count > m_rows.size())
        return false;
    QList<QUuid> ids;
    for (int row = sourceRow; row < sourceRow + count; ++row)
        ids.append(m_rows.at(row).mode.id);
    // The rows follow the store in the refresh its assignment leads to.
    move(ids, destinationChild);
    return true;
}
