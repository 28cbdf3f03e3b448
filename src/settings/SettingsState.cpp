#include "settings/SettingsState.h"

SettingsState::SettingsState() = default;

void SettingsState::setTab(SettingsTab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    Q_EMIT tabChanged(tab);
}
