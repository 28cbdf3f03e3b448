/*
 * Filters the store's modes by the typed text and keeps a selection as an index into the filtered
 * list. Both setters signal changed(), and the move methods go through setIndex(), so a listener
 * hears of their moves too. The results are recomputed on each call, so an index is only checked
 * against the list when selected() reads it.
 */
#include "ui/PaletteModel.h"

#include "modes/ModeStore.h"

#include <QSet>

#include <algorithm>

namespace {

bool isBlank(QChar ch)
{
    return ch == QLatin1Char('\t') || ch.category() == QChar::Separator_Space;
}

bool isCombiningMark(QChar ch)
{
    const QChar::Category category = ch.category();
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing;
}

} // namespace

PaletteModel::PaletteModel(ModeStore& store, QObject* parent)
    : QObject(parent)
    , m_store(store)
{
}

void PaletteModel::setQuery(const QString& query)
{
    m_query = query;
    // The index is reset before the single signal, so a listener never sees the new query with the
    // old selection.
    m_index = 0;
    Q_EMIT changed();
}

void PaletteModel::setIndex(int index)
{
    m_index = index;
    Q_EMIT changed();
}

QString PaletteModel::trimmed(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QString PaletteModel::folded(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString result;
    result.reserve(decomposed.size());
    for (const QChar ch : decomposed) {
        if (!isCombiningMark(ch))
            result.append(ch);
    }
    return result.toCaseFolded();
}

// Two passes put the names that begin with the query first: for "or", the stored list Work, Orbit,
// Editor becomes Orbit, Work, Editor. `taken` keeps the second pass from adding a mode of the
// first again.
QList<Mode> PaletteModel::matches(const QList<Mode>& modes, const QString& query)
{
    const QString wanted = trimmed(query);
    if (wanted.isEmpty())
        return modes;
    const QString needle = folded(wanted);
    QList<Mode> beginning;
    QSet<QUuid> taken;
    for (const Mode& mode : modes) {
        if (folded(mode.name).startsWith(needle)) {
            beginning.append(mode);
            taken.insert(mode.id);
        }
    }
    QList<Mode> result = beginning;
    for (const Mode& mode : modes) {
        if (!taken.contains(mode.id) && folded(mode.name).contains(needle))
            result.append(mode);
    }
    return result;
}

QList<Mode> PaletteModel::results() const
{
    return matches(m_store.modes(), m_query);
}

std::optional<Mode> PaletteModel::selected() const
{
    const QList<Mode> list = results();
    if (m_index < 0 || m_index >= list.size())
        return std::nullopt;
    return list.at(m_index);
}

void PaletteModel::moveDown()
{
    const qsizetype count = results().size();
    if (count == 0)
        return;
    // With 3 results the last row is 2, with 20 it is 6. An index left beyond that by a shrunken
    // list is brought back to it.
    const int last = int(std::min<qsizetype>(count, visibleRows)) - 1;
    setIndex(std::min(m_index + 1, last));
}

void PaletteModel::moveUp()
{
    setIndex(std::max(0, m_index - 1));
}
