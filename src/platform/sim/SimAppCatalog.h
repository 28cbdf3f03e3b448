#pragma once

#include "platform/AppCatalog.h"
#include "platform/sim/SimDesktop.h"

#include <QHash>
#include <QList>

#include <chrono>

// What happens on the simulated desktop when an installed application is launched.
struct SimLaunchPlan {
    qint64 pid = 0;                            // 0: a fresh pid is chosen for each launch
    QList<SimWindowSpec> windows;              // the windows it opens
    std::chrono::milliseconds appearsAfter{0}; // clock time until it and its windows show
};

// An in-memory catalog for tests and demos: a set of installed applications (found through the
// alias table like the real one). launch() records the request and, when the catalog was given
// a SimDesktop, adds the application with its planned windows to it after the planned delay.
// Main thread.
class SimAppCatalog final : public AppCatalog {
public:
    explicit SimAppCatalog(SimDesktop* desktop = nullptr);

    // Adds (or replaces) an installed application and what its launch does.
    void addInstalled(const InstalledApp& app, const SimLaunchPlan& plan = {});
    void removeInstalled(const QString& bundleID);
    // Makes launches of the application fail (it stays installed).
    void setLaunchFails(const QString& bundleID, bool fails);

    // Every launch request in order, by the identity asked for (also the failed ones).
    QStringList launches() const { return m_launches; }
    void clearLaunches() { m_launches.clear(); }

    std::optional<InstalledApp> installedApp(const QString& bundleID) override;
    QList<InstalledApp> installedApps() override;
    bool launch(const QString& bundleID) override;

private:
    struct Entry {
        InstalledApp app;
        SimLaunchPlan plan;
        bool fails = false;
    };

    SimDesktop* m_desktop;
    QHash<QString, Entry> m_apps; // by identity
    QStringList m_launches;
    qint64 m_nextPid = 50000;
};
