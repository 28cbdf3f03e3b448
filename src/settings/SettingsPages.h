#pragma once

#include "core/SettingsTab.h"
#include "settings/AboutTab.h"
#include "settings/GeneralTab.h"
#include "settings/ModesTab.h"
#include "settings/TimePage.h"

#include <QWidget>

#include <memory>
#include <optional>

class SettingsState;

// The settings window's pages, one class each, and the one place that builds the page of a
// tab with what it needs. A page that does not exist yet is an empty one.
class SettingsPages {
public:
    struct Services {
        SettingsState& state;
        GeneralTab::Sources general;
        // Without it the Time page is an empty one.
        std::optional<TimePage::Sources> time;
        // Without it the Modes page is an empty one.
        std::optional<ModesTab::Sources> modes;
        // Without it the About page is an empty one.
        std::optional<AboutTab::Sources> about;
    };

    explicit SettingsPages(Services services);

    // A new page for `tab`; the caller owns it.
    std::unique_ptr<QWidget> build(SettingsTab tab) const;

private:
    Services m_services;
};
