#include "modes/WindowService.h"

#include "core/FanOut.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// A window needs more than this in both directions to be worth saving; smaller ones are
// toolbars, splash screens and other helpers.
constexpr double minimumCapturedSide = 50;

} // namespace

WindowService::WindowService(Desktop& desktop)
    : m_desktop(desktop)
{
}

QList<WindowService::VisibleApp> WindowService::visibleApps() const
{
    return visibleAppsAmong(m_desktop.runningApps());
}

QList<WindowService::VisibleApp> WindowService::visibleAppsAmong(const QList<RunningApp>& running)
{
    QList<VisibleApp> result;
    // The desktop lists regular applications only, and never Quorvant's own windows; the
    // pid check in processesOf still keeps out a window of this process that the platform
    // did not know.
    for (const RunningApp& app : running) {
        if (app.hidden || app.bundleID().isEmpty())
            continue;
        if (std::any_of(result.begin(), result.end(),
                        [&](const VisibleApp& known) { return known.bundleID == app.bundleID(); }))
            continue;
        const QList<AppHandle> processes = processesOf(running, app.bundleID());
        if (!processes.contains(app.handle))
            continue; // this program itself
        result.append(VisibleApp{app.bundleID(), app.name.isEmpty() ? app.bundleID() : app.name, processes});
    }
    return result;
}

QList<AppHandle> WindowService::processesOf(const QList<RunningApp>& running, const QString& bundleID)
{
    const qint64 ownPid = QCoreApplication::applicationPid();
    QList<AppHandle> processes;
    for (const RunningApp& app : running) {
        if (app.bundleID() == bundleID && !(app.pid() != 0 && app.pid() == ownPid))
            processes.append(app.handle);
    }
    return processes;
}

QList<WindowSnapshot> WindowService::capture(const QList<VisibleApp>& apps) const
{
    // One thread per application where a hung one would hold up the others' reads.
    const QList<QList<WindowSnapshot>> perGroup = fanOutOrTogether(
        apps, m_desktop.readsWaitOnApps(), [this](const QList<VisibleApp>& group) { return captureTogether(group); });

    QList<WindowSnapshot> result;
    for (const QList<WindowSnapshot>& windows : perGroup)
        result.append(windows);
    return result;
}

QList<WindowSnapshot> WindowService::captureTogether(const QList<VisibleApp>& apps) const
{
    QList<QList<AppHandle>> processes;
    for (const VisibleApp& app : apps)
        processes.append(app.processes);
    const QList<AppWindows> read = readApps(processes, QList<int>(apps.size(), captureParts));
    QList<WindowSnapshot> result;
    for (qsizetype a = 0; a < apps.size(); ++a)
        result.append(snapshotsOf(apps.at(a), read.at(a)));
    return result;
}

QList<WindowSnapshot> WindowService::snapshotsOf(const VisibleApp& app, const AppWindows& read, Reach reach)
{
    const bool everywhere = reach == Reach::everyWindowWithPlace;
    const bool withPlace = reach != Reach::inView;
    QList<WindowSnapshot> result;
    for (qsizetype position = 0; position < read.windows.size(); ++position) {
        const Desktop::WindowReading& reading = read.readings.at(position);
        // A minimized state that cannot be read counts as not minimized; a workspace that
        // cannot be read (a desktop without workspaces) as the one in view.
        const bool minimized = reading.minimized.value_or(false);
        if (!everywhere && (minimized || (reading.workspace && !reading.workspace->shown())))
            continue;
        const std::optional<QRectF>& outer = reading.frame;
        if (!outer)
            continue;
        if (outer->width() <= minimumCapturedSide || outer->height() <= minimumCapturedSide)
            continue;
        WindowSnapshot snapshot;
        snapshot.bundleID = app.bundleID;
        snapshot.appName = app.name;
        snapshot.title = reading.title.value_or(QString());
        // The position among all standard windows of the application's processes, skipped
        // ones included, so that placing can fall back on it when titles do not match.
        snapshot.index = position;
        snapshot.x = outer->x();
        snapshot.y = outer->y();
        snapshot.width = outer->width();
        snapshot.height = outer->height();
        if (withPlace) {
            if (reading.workspace) {
                snapshot.workspace = reading.workspace->workspace;
                snapshot.workspaceName = reading.workspace->name();
            }
            snapshot.minimized = minimized;
        }
        result.append(snapshot);
    }
    return result;
}

QList<WindowService::AppWindows> WindowService::readApps(const QList<QList<AppHandle>>& groups,
                                                         const QList<int>& parts) const
{
    return sendReads(groups, parts, groups.size()).first.take();
}

std::pair<WindowService::PendingApps, WindowService::PendingApps>
WindowService::sendReads(const QList<QList<AppHandle>>& groups, const QList<int>& parts, qsizetype split) const
{
    Desktop::ListedReads listed = m_desktop.sendListedReads(groups, parts, split);
    std::pair<PendingApps, PendingApps> pending;
    pending.first.m_windows = listed.windows.first(split);
    pending.first.m_readings = std::move(listed.first);
    pending.second.m_windows = listed.windows.sliced(split);
    pending.second.m_readings = std::move(listed.others);
    return pending;
}

QList<WindowService::AppWindows> WindowService::PendingApps::take()
{
    const QList<Desktop::WindowReading> readings = m_readings->take();
    QList<AppWindows> result;
    qsizetype next = 0;
    for (const QList<WindowId>& windows : std::as_const(m_windows)) {
        result.append(AppWindows{windows, readings.mid(next, windows.size())});
        next += windows.size();
    }
    return result;
}

QList<WindowId> WindowService::windows(const AppHandle& app) const
{
    return windowsOfEach({{app}}).front();
}

QList<WindowId> WindowService::windows(const QList<AppHandle>& processes) const
{
    return windowsOfEach({processes}).front();
}

QList<QList<WindowId>> WindowService::windowsOfEach(const QList<QList<AppHandle>>& groups) const
{
    // Dialogs, sheets and floating panels, and windows whose kind cannot be read, are never
    // arranged.
    return m_desktop.standardWindowsOfEach(groups);
}

std::optional<QRectF> WindowService::frame(WindowId window) const
{
    return m_desktop.frame(window);
}

void WindowService::setFrame(WindowId window, const QRectF& frame) const
{
    // One request sets size and position together: the window manager applies a move and
    // resize atomically, so there is no need to write the size again after the move.
    m_desktop.setFrame(window, frame);
}
