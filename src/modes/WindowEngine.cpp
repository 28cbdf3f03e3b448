#include "modes/WindowEngine.h"

#include "core/DiagnosticLog.h"
#include "core/FanOut.h"
#include "core/Localized.h"
#include "modes/Displays.h"
#include "modes/Layout.h"
#include "platform/AppAliases.h"
#include "platform/AppCatalog.h"
#include "platform/Desktop.h"
#include "platform/Preferences.h"
#include "platform/WorkQueues.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <vector>

using Queue = WorkQueues::Queue;

WindowEngine::WindowEngine(Desktop& mainDesktop, Desktop& engineDesktop, AppCatalog& catalog, WorkQueues& queues,
                           DiagnosticLog& log, Preferences& preferences, FailureCallback onFailure)
    : m_mainDesktop(mainDesktop)
    , m_engineDesktop(engineDesktop)
    , m_catalog(catalog)
    , m_queues(queues)
    , m_log(log)
    , m_preferences(preferences)
    , m_onFailure(std::move(onFailure))
{
}

bool WindowEngine::isCurrent(quint64 generation) const
{
    return m_generation.load() == generation;
}

bool WindowEngine::isReleased(WindowId window, quint64 generation) const
{
    const std::lock_guard lock(m_releasedMutex);
    return m_releasedGeneration == generation && m_releasedWindows.contains(window);
}

void WindowEngine::release(const AppHandle& app, WindowId window)
{
    const quint64 generation = m_generation.load();
    const std::lock_guard lock(m_releasedMutex);
    if (m_releasedGeneration != generation) {
        m_releasedGeneration = generation;
        m_releasedWindows.clear();
        m_releasedApps.clear();
    }
    m_releasedWindows.insert(window);
    m_releasedApps.insert(app);
}

bool WindowEngine::belongsToMode(const QString& bundleID, const QStringList& modeApps) const
{
    return std::any_of(modeApps.begin(), modeApps.end(),
                       [&](const QString& wanted) { return AppAliases::matches(wanted, bundleID); });
}

void WindowEngine::hideAll(const QList<AppHandle>& apps, quint64 generation)
{
    QSet<AppHandle> spared;
    {
        const std::lock_guard lock(m_releasedMutex);
        if (m_releasedGeneration == generation)
            spared = m_releasedApps;
    }
    // Hiding the application of a window the user has just snapped would take the window
    // away right after they put it somewhere.
    for (const AppHandle& app : apps) {
        if (!spared.contains(app))
            m_mainDesktop.hide(app);
    }
}

WindowService::ApplyResult WindowEngine::apply(const Mode& mode, BeforeCallback before)
{
    // Every switch, an undo too, supersedes the ones before it: their remaining passes and
    // checks would otherwise keep pulling windows back to the older arrangement.
    const quint64 generation = ++m_generation;

    const ScreenList screens = m_mainDesktop.screens();
    Mode resolved = mode;
    if (const std::optional<ScreenInfo> screen = screens.main())
        resolved = Layout::resolved(mode, *screen, Displays::signature(screens), Layout::gap(m_preferences));
    for (WindowSnapshot& window : resolved.windows)
        window.setFrame(Layout::onScreen(window.frame(), screens));

    QStringList modeApps;
    for (const WindowSnapshot& window : resolved.windows) {
        if (!modeApps.contains(window.bundleID))
            modeApps.append(window.bundleID);
    }

    if (mode.launchMissingApps) {
        const QList<RunningApp> running = m_mainDesktop.runningApps();
        for (const QString& bundleID : modeApps) {
            const bool isRunning = std::any_of(running.begin(), running.end(), [&](const RunningApp& app) {
                return AppAliases::matches(bundleID, app.bundleID());
            });
            // In the background and without waiting: later passes pick up its windows.
            if (!isRunning && m_catalog.installedApp(bundleID))
                m_catalog.launch(bundleID);
        }
    }

    QList<AppHandle> toHide;
    if (mode.hideOtherApps) {
        const qint64 ownPid = QCoreApplication::applicationPid();
        for (const RunningApp& app : m_mainDesktop.runningApps()) {
            if (app.hidden || (app.pid() != 0 && app.pid() == ownPid) || belongsToMode(app.bundleID(), modeApps))
                continue;
            toHide.append(app.handle);
        }
    }

    const QList<WindowSnapshot> windows = resolved.windows;
    if (before) {
        // Capture what is on screen now, after the launches were asked for and before
        // anything is hidden, unhidden or moved.
        const QList<WindowService::VisibleApp> visible = WindowService(m_mainDesktop).visibleApps();
        m_queues.post(Queue::engine, [this, visible, windows, toHide, generation, before = std::move(before)] {
            const QList<WindowSnapshot> captured = WindowService(m_engineDesktop).capture(visible);
            m_queues.post(Queue::main, [this, captured, windows, toHide, generation, before] {
                before(captured);
                if (!isCurrent(generation))
                    return;
                hideAll(toHide, generation);
                place(windows, 0, generation);
            });
        });
    } else {
        hideAll(toHide, generation);
        place(windows, 0, generation);
    }

    return WindowService::ApplyResult{int(modeApps.size()), int(toHide.size())};
}

void WindowEngine::place(const QList<WindowSnapshot>& windows, int attempt, quint64 generation)
{
    if (!isCurrent(generation))
        return;

    QStringList order;
    QHash<QString, QList<WindowSnapshot>> groups;
    for (const WindowSnapshot& window : windows) {
        if (!groups.contains(window.bundleID))
            order.append(window.bundleID);
        groups[window.bundleID].append(window);
    }

    const QList<RunningApp> running = m_mainDesktop.runningApps();
    QList<Target> targets;
    int missing = 0;
    for (const QString& bundleID : order) {
        const QList<WindowSnapshot>& group = groups[bundleID];
        // An application running twice: only its first instance takes part.
        const auto app = std::find_if(running.begin(), running.end(), [&](const RunningApp& candidate) {
            return AppAliases::matches(bundleID, candidate.bundleID());
        });
        if (app == running.end()) {
            missing += int(group.size());
            continue;
        }
        m_mainDesktop.unhide(app->handle);
        targets.append(Target{app->handle, group});
    }

    m_queues.post(Queue::engine, [this, targets, missing, windows, attempt, generation] {
        placeOnEngine(targets, missing, windows, attempt, generation);
    });
}

void WindowEngine::placeOnEngine(const QList<Target>& targets, int missing, const QList<WindowSnapshot>& windows,
                                 int attempt, quint64 generation)
{
    if (!isCurrent(generation))
        return;

    // One thread per application: a hung application costs its time-out once, not once per
    // application behind it. A single application is moved on this thread.
    const auto moveTarget = [this, generation](const Target& target) {
        return move(target.app, target.windows, generation);
    };
    const QList<MoveResult> results =
        targets.size() == 1 ? QList<MoveResult>{moveTarget(targets.at(0))} : fanOut(targets, moveTarget);

    QList<Placement> placed;
    int released = 0;
    for (const MoveResult& result : results) {
        missing += result.missing;
        placed.append(result.placed);
        released += result.released;
    }

    m_log.append(QStringLiteral("place attempt %1: %2 apps, moved %3, missing %4")
                     .arg(attempt)
                     .arg(targets.size())
                     .arg(placed.size())
                     .arg(missing));

    verify(placed, 0, generation);

    // A window left where the user snapped it was found, so the pass did not fail.
    if (placed.isEmpty() && released == 0 && attempt >= lastAttempt && !targets.isEmpty()) {
        m_queues.post(Queue::main, [this] {
            if (m_onFailure)
                m_onFailure(localized(QStringLiteral("switching modes")));
        });
    }

    if (missing > 0 && attempt < lastAttempt) {
        m_queues.post(
            Queue::main, [this, windows, attempt, generation] { place(windows, attempt + 1, generation); },
            retryDelay);
    }
}

WindowEngine::MoveResult WindowEngine::move(const AppHandle& app, const QList<WindowSnapshot>& snapshots,
                                            quint64 generation) const
{
    MoveResult result;
    // Every request below is bounded by the desktop's time-out, so a hung application
    // costs about one time-out here (its window list cannot be read) and counts as missing.
    const WindowService service(m_engineDesktop);
    const QList<WindowId> all = service.windows(app);
    if (all.isEmpty()) {
        result.missing = int(snapshots.size());
        return result;
    }
    // (Some platforms need an accessibility mode switched off around moves; X11 window
    // managers have no such thing, so windows are moved directly.)

    QList<WindowSnapshot> ordered = snapshots;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const WindowSnapshot& a, const WindowSnapshot& b) { return a.index < b.index; });

    std::vector<bool> taken(static_cast<size_t>(all.size()), false);
    const auto untaken = [&](qsizetype position) { return !taken[static_cast<size_t>(position)]; };

    for (const WindowSnapshot& snapshot : ordered) {
        qsizetype chosen = -1;
        if (!snapshot.title.isEmpty()) {
            for (qsizetype position = 0; position < all.size() && chosen < 0; ++position) {
                if (untaken(position) && m_engineDesktop.title(all.at(position)) == snapshot.title)
                    chosen = position;
            }
        }
        // Without a matching title, the window at the saved position in the application's
        // list when it is still free, so untitled windows come back in their own places.
        if (chosen < 0 && snapshot.index >= 0 && snapshot.index < all.size() && untaken(snapshot.index))
            chosen = qsizetype(snapshot.index);
        if (chosen < 0) {
            for (qsizetype position = 0; position < all.size() && chosen < 0; ++position) {
                if (untaken(position))
                    chosen = position;
            }
        }
        if (chosen < 0) {
            ++result.missing;
            continue;
        }

        // The window stays taken by its snapshot even when the user has snapped it since, so
        // no other window is moved into its place.
        taken[static_cast<size_t>(chosen)] = true;
        const WindowId window = all.at(chosen);
        if (isReleased(window, generation)) {
            ++result.released;
            continue;
        }
        if (m_engineDesktop.isMinimized(window).value_or(false))
            m_engineDesktop.setMinimized(window, false);
        service.setFrame(window, snapshot.frame());
        result.placed.append(Placement{window, snapshot.frame()});
    }
    return result;
}

void WindowEngine::verify(const QList<Placement>& placed, int pass, quint64 generation)
{
    if (placed.isEmpty() || pass >= verificationPasses)
        return;
    m_queues.post(
        Queue::engine,
        [this, placed, pass, generation] {
            if (!isCurrent(generation))
                return;
            const WindowService service(m_engineDesktop);
            QList<Placement> kept;
            for (const Placement& placement : placed) {
                if (isReleased(placement.window, generation))
                    continue; // snapped since: where the user put it now
                const std::optional<QRectF> actual = service.frame(placement.window);
                if (!actual)
                    continue; // gone or unreadable: neither corrected nor checked again
                const QRectF& target = placement.frame;
                const bool off = std::abs(actual->x() - target.x()) > tolerance
                              || std::abs(actual->y() - target.y()) > tolerance
                              || std::abs(actual->width() - target.width()) > tolerance
                              || std::abs(actual->height() - target.height()) > tolerance;
                if (!off)
                    continue;
                service.setFrame(placement.window, target);
                kept.append(placement);
            }
            verify(kept, pass + 1, generation);
        },
        verifyDelay);
}
