/*
 * Finds the mode by a linear scan on each call, lets the edit work on a copy, and puts the id back
 * before the store receives it.
 */
#include "settings/ModeEdit.h"

#include "modes/ModeStore.h"

ModeEdit::ModeEdit(ModeStore& store, QUuid id)
    : m_store(&store)
    , m_id(id)
{
}

std::optional<Mode> ModeEdit::mode() const
{
    for (const Mode& mode : m_store->modes()) {
        if (mode.id == m_id)
            return mode;
    }
    return std::nullopt;
}

void ModeEdit::change(const std::function<void(Mode&)>& edit) const
{
    std::optional<Mode> mode = this->mode();
    if (!mode)
        return;
    edit(*mode);
    mode->id = m_id;
    m_store->updateMode(*mode);
}
