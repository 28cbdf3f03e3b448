#pragma once

#include <QList>
#include <QString>

#include <optional>

// An application installed on this machine (a launchable desktop entry).
struct InstalledApp {
    QString bundleID; // the desktop-entry ID without ".desktop"
    QString name;     // the entry's display name
    QString iconName; // a freedesktop icon name or an absolute icon path; may be empty
    QString path;     // the .desktop file

    bool operator==(const InstalledApp&) const = default;
};

// The installed applications and launching them by identity. Identities from built-in
// tables (macOS-style, e.g. "com.google.Chrome") are resolved through the alias table.
// Main thread.
class AppCatalog {
public:
    virtual ~AppCatalog() = default;

    // The installed application with this identity (or an alias of it); nothing when none.
    virtual std::optional<InstalledApp> installedApp(const QString& bundleID) = 0;
    // Every launchable installed application, sorted by identity.
    virtual QList<InstalledApp> installedApps() = 0;
    // Starts the application in the background without waiting for it; false when it is not
    // installed or could not be started.
    virtual bool launch(const QString& bundleID) = 0;
};
