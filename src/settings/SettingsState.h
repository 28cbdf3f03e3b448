#pragma once

#include "core/SettingsTab.h"

#include <QObject>

// The settings window's model: which page it shows. A caller that sets the tab before showing
// the window chooses its first page; setting it while the window is open switches the page.
// Main thread only.
class SettingsState final : public QObject {
    Q_OBJECT

public:
    SettingsState();

    // The program's model (the application object's).
    static SettingsState& shared();

    SettingsTab tab() const { return m_tab; }
    // Announces the change only when the tab is another than before.
    void setTab(SettingsTab tab);

Q_SIGNALS:
    void tabChanged(SettingsTab tab);

private:
    SettingsTab m_tab = SettingsTab::modes;
};
