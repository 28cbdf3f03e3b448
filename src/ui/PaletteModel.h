#pragma once

#include "modes/Mode.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class ModeStore;

// What the quick switcher shows: the typed text, the selected row and the modes that match
// the text. The matches are worked out afresh from the store at every read; nothing is cached,
// so a change of the mode list shows at once. Main thread only.
class PaletteModel final : public QObject {
    Q_OBJECT

public:
    // The rows the switcher draws at most; the selection never goes below the last of them.
    static constexpr int visibleRows = 7;

    explicit PaletteModel(ModeStore& store, QObject* parent = nullptr);

    const ModeStore& store() const { return m_store; }

    const QString& query() const { return m_query; }
    // Every assignment, also one that leaves the text as it was, selects the first row.
    void setQuery(const QString& query);

    // The selected row's position in results(); it may lie outside the list after the mode
    // list shrank, and then no row is selected.
    int index() const { return m_index; }
    void setIndex(int index);

    // The modes whose name matches the query: those whose name begins with it first, then
    // those that contain it elsewhere, each group in stored order. Every mode for a blank
    // query. Only names are searched; letter case and accents do not count.
    QList<Mode> results() const;
    static QList<Mode> matches(const QList<Mode>& modes, const QString& query);

    // The selected mode, when the selection names a result.
    std::optional<Mode> selected() const;
    // Moves the selection one row down, stopping at the last drawn row; nothing without
    // results.
    void moveDown();
    // Moves the selection one row up, stopping at the first.
    void moveUp();

    // The text as the matching compares it: compatibility-decomposed, without combining marks
    // (so "É" compares as "E"), case-folded.
    static QString folded(const QString& text);
    // The text without spaces and tabs at either end (line breaks stay).
    static QString trimmed(const QString& text);

Q_SIGNALS:
    // The query or the selection was assigned.
    void changed();

private:
    ModeStore& m_store;
    QString m_query;
    int m_index = 0;
};
