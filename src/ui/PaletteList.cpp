/*
 * Turns the model's current results into a column of clickable rows. Each refresh discards the old
 * rows, reads the results, the stored modes and the context's callbacks, and builds new rows from
 * those values. A row's hot key comes from its mode's place in the stored list, not among the
 * results, so typing a query does not renumber the hints.
 */
#include "ui/PaletteList.h"

#include "modes/Layout.h"
#include "modes/ModeStore.h"
#include "ui/PaletteModel.h"
#include "ui/PaletteRow.h"
#include "ui/ScreenSpace.h"

#include <QVBoxLayout>

PaletteList::PaletteList(const PaletteModel& model, Context context, std::function<void(const Mode&)> choose,
                         QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_context(std::move(context))
    , m_choose(std::move(choose))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    refresh();
}

std::optional<int> PaletteList::hotKey(const QList<Mode>& modes, const QUuid& id)
{
    for (qsizetype position = 0; position < modes.size(); ++position) {
        if (modes.at(position).id != id)
            continue;
        // Positions 0 to 8 give the keys 1 to 9; the tenth mode, at position 9, gets none.
        if (position >= 9)
            return std::nullopt;
        return int(position + 1);
    }
    return std::nullopt;
}

QString PaletteList::hint(const QList<Mode>& modes, const QUuid& id, ShortcutModifier modifier)
{
    const std::optional<int> key = hotKey(modes, id);
    return key ? modifier.glyphs() + QString::number(*key) : QString();
}

void PaletteList::refresh()
{
    // A row may be the one whose click led here (its mode changed the list): it goes after
    // its signal has returned.
    for (PaletteRow* row : std::as_const(m_rows)) {
        // Deletion waits for the event loop, so the old row must be hidden and out of the layout
        // before the new ones arrive.
        row->hide();
        m_layout->removeWidget(row);
        row->deleteLater();
    }
    m_rows.clear();

    const QList<Mode> results = m_model.results();
    const QList<Mode>& stored = m_model.store().modes();
    const ScreenList screens = m_context.screens ? m_context.screens() : ScreenList{};
    const double gap = m_context.gap ? m_context.gap() : Layout::defaultGap;
    const ShortcutModifier modifier = m_context.modifier ? m_context.modifier() : ShortcutModifier();
    const QSet<int> refused = KeyHint::refused(m_context.refusedKeys);
    const QRectF bounds = ScreenSpace::bounds(screens);

    const qsizetype shown = std::min<qsizetype>(results.size(), PaletteModel::visibleRows);
    for (qsizetype n = 0; n < shown; ++n) {
        const Mode& mode = results.at(n);
        const std::optional<int> key = hotKey(stored, mode.id);
        // A mode without a key counts as working here, since only a key found in `refused` marks
        // its hint.
        auto* row = new PaletteRow(
            mode.name, mode.symbol, hint(stored, mode.id, modifier), !(key && refused.contains(*key)),
            Layout::previewWindows(mode, screens, gap), n == m_model.index(), [bounds] { return bounds; }, this);
        // The mode is captured by value: `results` is gone by the time of a click.
        connect(row, &PaletteRow::clicked, this, [this, mode] {
            if (m_choose)
                m_choose(mode);
        });
        m_layout->addWidget(row);
        m_rows.append(row);
    }
}
