#pragma once

#include "core/SettingsTab.h"
#include "settings/TimePage.h"

#include <QString>
#include <QWidget>

#include <optional>

class QListWidget;
class QStackedWidget;
class SettingsState;

// The settings window's content: a sidebar listing the pages and the page of the model's tab.
// Choosing a page in the sidebar sets the model's tab; a tab set on the model from elsewhere
// switches the page shown. Only the Time page has content for now.
class SettingsView final : public QWidget {
public:
    // The Time page shows what `time` gives; without it the page is empty.
    explicit SettingsView(SettingsState& state, std::optional<TimePage::Sources> time = std::nullopt);

    // A page's title in the sidebar, localized.
    static QString title(SettingsTab tab);

    // The page shown now.
    SettingsTab shownTab() const;

private:
    void showPage(SettingsTab tab);

    SettingsState& m_state;
    QListWidget* m_sidebar = nullptr;
    QStackedWidget* m_pages = nullptr;
};
