#pragma once

#include "core/ShortcutModifier.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class QLabel;

// What a read-only shortcut row shows on its right: the key caps of its hot keys under the
// modifier set in force and, when the desktop refused some of them at the last registration,
// an orange note under the caps that names those keys ("Taken by another program: ⌃⌥S"),
// with the refused caps drawn faded.
class ShortcutKeys : public QWidget {
public:
    struct Key {
        int identifier; // the hot key's (HotKeyId, or a snap action's raw value)
        QString key;    // "1", "S", "←" …
    };

    // `range`: only the first and the last key are shown, with "…" between (the mode digits).
    ShortcutKeys(QList<Key> keys, bool range, QWidget* parent = nullptr);

    void refresh(ShortcutModifier modifier, const QSet<int>& refused);

    // The texts of the caps shown, each a modifier set and a key ("⌃⌥1", "⌃⌥9").
    QStringList shownKeys() const { return m_shown; }
    // The keys the note names; empty while it is hidden.
    QStringList refusedKeys() const { return m_refused; }
    QLabel* note() const { return m_note; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void colourNote();

    QList<Key> m_keys;
    bool m_range;
    QHBoxLayout* m_caps;
    QWidget* m_noteRow;
    QLabel* m_note;
    QStringList m_shown;
    QStringList m_refused;
};
