#pragma once

#include "modes/AppRef.h"

#include <QHash>
#include <QString>

#include <optional>

class AppCatalog;

// Which applications are installed, asked of the catalog once per identity and remembered,
// misses included, until clear(). Cards of the ready-made modes ask at every redraw, so the
// answers stay fixed while one gallery is open; opening it again clears them so that
// applications installed or removed meanwhile are seen. Main thread only.
class InstalledAppCache {
public:
    explicit InstalledAppCache(AppCatalog& catalog);

    InstalledAppCache(const InstalledAppCache&) = delete;
    InstalledAppCache& operator=(const InstalledAppCache&) = delete;

    // The installed application that `bundleID` (a desktop ID or a macOS-style identity
    // from a built-in table) names: the identity that was found on this desktop and its
    // display name. Nothing when none is installed.
    std::optional<AppRef> lookup(const QString& bundleID);

    // Forgets every answer, so the next lookups ask the catalog again.
    void clear();

private:
    AppCatalog& m_catalog;
    QHash<QString, std::optional<AppRef>> m_answers; // by the identity asked for
};
