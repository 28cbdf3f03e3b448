#include "settings/SettingsState.h"

SettingsState::SettingsState() = default;

SettingsState& SettingsState::shared()
{
    static auto* state = new SettingsState();
    return *state;
}

void SettingsState::setTab(SettingsTab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    Q_EMIT tabChanged(tab);
}
