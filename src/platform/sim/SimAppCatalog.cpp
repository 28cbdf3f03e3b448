/*
 * Answers look-ups from a map of installed applications. launch() notes the request, resolves it
 * with installedApp() so that aliases work there too, and then puts the application and its
 * planned windows on the desktop, if one was given.
 */
#include "platform/sim/SimAppCatalog.h"

#include "platform/AppAliases.h"

#include <algorithm>

SimAppCatalog::SimAppCatalog(SimDesktop* desktop)
    : m_desktop(desktop) {}

void SimAppCatalog::addInstalled(const InstalledApp& app, const SimLaunchPlan& plan)
{
    m_apps.insert(app.bundleID, Entry{app, plan, false});
}

void SimAppCatalog::removeInstalled(const QString& bundleID)
{
    m_apps.remove(bundleID);
}

void SimAppCatalog::setLaunchFails(const QString& bundleID, bool fails)
{
    // Aliases are not resolved here; an identity without its own entry is ignored.
    auto it = m_apps.find(bundleID);
    if (it != m_apps.end())
        it->fails = fails;
}

std::optional<InstalledApp> SimAppCatalog::installedApp(const QString& bundleID)
{
    if (bundleID.isEmpty())
        return std::nullopt;
    if (m_apps.contains(bundleID))
        return m_apps.value(bundleID).app;
    for (const QString& id : AppAliases::candidates(bundleID)) {
        if (m_apps.contains(id))
            return m_apps.value(id).app;
    }
    return std::nullopt;
}

QList<InstalledApp> SimAppCatalog::installedApps()
{
    QList<InstalledApp> apps;
    for (const Entry& entry : m_apps)
        apps.append(entry.app);
    // QHash has no stable order, so sorting gives callers the same list each time.
    std::sort(apps.begin(), apps.end(),
              [](const InstalledApp& a, const InstalledApp& b) { return a.bundleID < b.bundleID; });
    return apps;
}

bool SimAppCatalog::launch(const QString& bundleID)
{
    m_launches.append(bundleID);
    const std::optional<InstalledApp> app = installedApp(bundleID);
    if (!app)
        return false;
    // Looks up the identity that was found, as the one asked for may be an alias without an entry.
    const Entry& entry = m_apps[app->bundleID];
    if (entry.fails)
        return false;
    if (m_desktop) {
        // Plans with pid 0 get 50000, then 50001 and so on.
        const qint64 pid = entry.plan.pid != 0 ? entry.plan.pid : m_nextPid++;
        const AppHandle handle =
            m_desktop->addApp(SimAppSpec{pid, app->bundleID, app->name, true, false}, entry.plan.appearsAfter);
        for (const SimWindowSpec& window : entry.plan.windows)
            m_desktop->addWindow(handle, window, entry.plan.appearsAfter);
    }
    return true;
}
