#include "platform/DesktopAppCatalog.h"

#include "platform/AppAliases.h"
#include "platform/GioLibrary.h"

#include <QFile>

namespace {

InstalledApp toInstalled(const DesktopEntry& entry)
{
    return InstalledApp{entry.id, entry.name, entry.icon, entry.path};
}

template <typename T>
struct GObjectDeleter {
    void operator()(T* object) const { gio()->g_object_unref(object); }
};

} // namespace

DesktopAppCatalog::DesktopAppCatalog(std::shared_ptr<const CurrentDesktopEntries> entries)
    : m_entries(std::move(entries)) {}

std::optional<InstalledApp> DesktopAppCatalog::installedApp(const QString& bundleID)
{
    if (bundleID.isEmpty())
        return std::nullopt;
    // candidates() starts with the identity itself when it is no alias.
    QStringList ids{bundleID};
    for (const QString& id : AppAliases::candidates(bundleID)) {
        if (!ids.contains(id))
            ids.append(id);
    }
    const std::shared_ptr<const DesktopEntries> entries = m_entries->get();
    for (const QString& id : ids) {
        const std::optional<DesktopEntry> entry = entries->entry(id);
        if (entry && entry->launchable)
            return toInstalled(*entry);
    }
    return std::nullopt;
}

QList<InstalledApp> DesktopAppCatalog::installedApps()
{
    QList<InstalledApp> apps;
    for (const DesktopEntry& entry : m_entries->get()->entries()) {
        if (entry.launchable)
            apps.append(toInstalled(entry));
    }
    return apps;
}

bool DesktopAppCatalog::launch(const QString& bundleID)
{
    const std::optional<InstalledApp> app = installedApp(bundleID);
    if (!app)
        return false;
    const GioFunctions* const g = gio();
    if (!g)
        return false;
    std::unique_ptr<GDesktopAppInfo, GObjectDeleter<GDesktopAppInfo>> info(
        g->g_desktop_app_info_new_from_filename(QFile::encodeName(app->path).constData()));
    if (!info)
        return false;
    // A bare launch context carries no startup notification, so the new application is not
    // handed the focus by us; whether it takes it is up to it and the window manager.
    std::unique_ptr<GAppLaunchContext, GObjectDeleter<GAppLaunchContext>> context(g->g_app_launch_context_new());
    GError* error = nullptr;
    // The desktop entry is an application: the same object (GLib's cast only checks the type).
    const bool launched = g->g_app_info_launch(reinterpret_cast<GAppInfo*>(info.get()), nullptr, context.get(), &error) == TRUE;
    if (error)
        g_error_free(error);
    return launched;
}
