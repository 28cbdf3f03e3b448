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
    const QList<RunningApp> running = m_desktop.runningApps();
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
    // One thread per application: a hung application delays the result by its time-out, not
    // the others' reads.
    const QList<QList<WindowSnapshot>> perApp =
        fanOut(apps, [this](const VisibleApp& app) { return captureApp(app); });

    QList<WindowSnapshot> result;
    for (const QList<WindowSnapshot>& windows : perApp)
        result.append(windows);
    return result;
}

QList<WindowSnapshot> WindowService::captureApp(const VisibleApp& app) const
{
    QList<WindowSnapshot> result;
    const QList<WindowId> standard = windows(app.processes);
    for (qsizetype position = 0; position < standard.size(); ++position) {
        const WindowId window = standard.at(position);
        // A minimized state that cannot be read counts as not minimized.
        if (m_desktop.isMinimized(window).value_or(false))
            continue;
        const std::optional<QRectF> outer = frame(window);
        if (!outer)
            continue;
        if (outer->width() <= minimumCapturedSide || outer->height() <= minimumCapturedSide)
            continue;
        WindowSnapshot snapshot;
        snapshot.bundleID = app.bundleID;
        snapshot.appName = app.name;
        snapshot.title = m_desktop.title(window).value_or(QString());
        // The position among all standard windows of the application's processes, skipped
        // ones included, so that placing can fall back on it when titles do not match.
        snapshot.index = position;
        snapshot.x = outer->x();
        snapshot.y = outer->y();
        snapshot.width = outer->width();
        snapshot.height = outer->height();
        result.append(snapshot);
    }
    return result;
}

QList<WindowId> WindowService::windows(const AppHandle& app) const
{
    return standardOf(m_desktop.windows(app));
}

QList<WindowId> WindowService::windows(const QList<AppHandle>& processes) const
{
    if (processes.size() == 1)
        return windows(processes.first());
    return standardOf(m_desktop.pooledWindows(processes));
}

QList<WindowId> WindowService::standardOf(const std::optional<QList<WindowId>>& listed) const
{
    QList<WindowId> result;
    for (WindowId window : listed.value_or(QList<WindowId>{})) {
        // Dialogs, sheets and floating panels, and windows whose kind cannot be read, are
        // never arranged.
        if (m_desktop.isStandard(window).value_or(false))
            result.append(window);
    }
    return result;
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
