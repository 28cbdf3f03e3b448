#include "settings/SettingsPages.h"

SettingsPages::SettingsPages(Services services)
    : m_services(std::move(services))
{
}

std::unique_ptr<QWidget> SettingsPages::build(SettingsTab tab) const
{
    switch (tab) {
    case SettingsTab::general:
        return std::make_unique<GeneralTab>(m_services.state, m_services.general);
    case SettingsTab::modes:
    case SettingsTab::time:
    case SettingsTab::about:
        break;
    }
    return std::make_unique<QWidget>();
}
