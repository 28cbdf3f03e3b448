#pragma once

#include "modes/Mode.h"
#include "settings/SectionChange.h"

#include <QUuid>

#include <functional>
#include <optional>

class ModeStore;

// The mode the editor works on, addressed by its id, never by its place in the list: a save
// that reorders or shortens the list cannot make an edit land on another mode. Every change
// reads the mode from the store afresh, applies the edit and assigns the whole list once, which
// saves the mode list once. A plain value: copy it freely. Main thread.
class ModeEdit {
public:
    // `store` must outlive the value and its copies.
    ModeEdit(ModeStore& store, QUuid id);

    const QUuid& id() const { return m_id; }
    // The stored mode; nothing once it has left the list.
    std::optional<Mode> mode() const;
    // Applies `edit` to the stored mode and writes the list back; nothing happens when the
    // mode has left the list. The edit cannot change the mode's id.
    void change(const std::function<void(Mode&)>& edit) const;

private:
    ModeStore* m_store;
    QUuid m_id;
};
