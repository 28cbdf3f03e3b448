/*
 * Constructs a new page for a tab from the sources kept since construction, which build() leaves
 * unchanged for later calls.
 */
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
    case SettingsTab::time:
        if (m_services.time)
            return std::make_unique<TimePage>(*m_services.time);
        break;
    case SettingsTab::modes:
        if (m_services.modes)
            return std::make_unique<ModesTab>(*m_services.modes);
        break;
    case SettingsTab::about:
        if (m_services.about)
            return std::make_unique<AboutTab>(*m_services.about);
        break;
    }
    // Reached when a tab's sources are absent, so the caller gets a blank widget and not null.
    return std::make_unique<QWidget>();
}
