#pragma once

#include "platform/AppCatalog.h"
#include "platform/CurrentDesktopEntries.h"

#include <memory>

// The catalog of the desktop entries installed on this machine, as currently read; launching
// goes through GIO, which runs the entry's Exec line (or D-Bus activation) itself, never
// through a shell.
class DesktopAppCatalog final : public AppCatalog {
public:
    explicit DesktopAppCatalog(std::shared_ptr<const CurrentDesktopEntries> entries);

    std::optional<InstalledApp> installedApp(const QString& bundleID) override;
    QList<InstalledApp> installedApps() override;
    bool launch(const QString& bundleID) override;

private:
    std::shared_ptr<const CurrentDesktopEntries> m_entries;
};
