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

namespace {

// "x,y widthxheight", as the log shows a frame.
QString describe(const QRectF& frame)
{
    return QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

// Where a window must go among the workspaces.
struct Destination {
    std::optional<qint64> workspace; // the one to send it to; nothing when it is where it belongs
    bool gone = false;               // its own workspace no longer exists
    bool intoView = false;           // the workspace it goes to is in view (or it goes to all)
};

// Where a window placed for `workspace` (nothing: the one in view), named `name`, must go,
// given where it is. A named workspace is found by its name, for the window manager may have
// numbered the workspaces anew since (a tiling one drops an emptied workspace); where the
// workspaces have no names, by its number. A desktop without workspaces sends nothing anywhere.
Destination destinationOf(const std::optional<qint64>& workspace, const std::optional<QString>& name,
                          const std::optional<Desktop::WorkspacePlace>& place)
{
    if (!place)
        return {};
    if (!workspace)
        return {place->shown() ? std::nullopt : std::optional<qint64>(place->inView), false, true};
    qint64 home = *workspace;
    if (name && !place->names.isEmpty()) {
        home = place->names.indexOf(*name);
        if (home < 0)
            return {std::nullopt, true, false};
    }
    return {place->workspace == home ? std::nullopt : std::optional<qint64>(home), false,
            home == place->inView || home == Desktop::everyWorkspace};
}

} // namespace

// Windows on their way to other workspaces: those coming into view go there before they are
// moved, so that they are moved where they then show; those leaving the view go after their
// move, for a window manager may not move a window that is out of view (i3 does not).
struct WindowEngine::Sending {
    QList<std::pair<WindowId, qint64>> intoView;
    QList<std::pair<WindowId, qint64>> outOfView;

    void add(WindowId window, const Destination& destination)
    {
        if (destination.workspace)
            (destination.intoView ? intoView : outOfView).append({window, *destination.workspace});
    }
};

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

void WindowEngine::hideAll(const QList<HiddenApp>& apps, quint64 generation, const SharedReport& report)
{
    QSet<AppHandle> spared;
    {
        const std::lock_guard lock(m_releasedMutex);
        if (m_releasedGeneration == generation)
            spared = m_releasedApps;
    }
    // Hiding the application of a window the user has just snapped would take the window
    // away right after they put it somewhere.
    QList<HiddenApp> asked;
    for (const HiddenApp& app : apps) {
        HiddenApp hidden{app.bundleID, {}};
        for (const AppHandle& process : app.processes) {
            if (spared.contains(process))
                continue;
            m_mainDesktop.hide(process);
            hidden.processes.append(process);
        }
        if (!hidden.processes.isEmpty())
            asked.append(hidden);
    }
    // The result counts what was asked of the window manager. The report is handed to the
    // engine queue only by the placement pass that follows.
    if (report)
        report->hidden = asked;
}

bool WindowEngine::standsAt(const QRectF& actual, const QRectF& target, const std::optional<QSizeF>& step)
{
    const auto near = [](double a, double b, double slack) { return std::abs(a - b) <= tolerance + slack; };
    // The window manager rounds a size to whole steps, so a window can land up to a step short
    // (or, rounding to the nearest, half a step long) of the size it was given.
    const double widthSlack = step ? std::max(0.0, step->width() - 1) : 0.0;
    const double heightSlack = step ? std::max(0.0, step->height() - 1) : 0.0;
    return near(actual.x(), target.x(), 0) && near(actual.y(), target.y(), 0)
        && near(actual.width(), target.width(), widthSlack) && near(actual.height(), target.height(), heightSlack);
}

void WindowEngine::apply(const Mode& mode, BeforeCallback before, ResultCallback onResult)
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

    // The one look-up of the running applications for the whole first pass: launching, hiding,
    // the capture and the placement all take it.
    const QList<RunningApp> running = m_mainDesktop.runningApps();

    if (mode.launchMissingApps) {
        for (const QString& bundleID : modeApps) {
            const bool isRunning = std::any_of(running.begin(), running.end(), [&](const RunningApp& app) {
                return AppAliases::matches(bundleID, app.bundleID());
            });
            // In the background and without waiting: later passes pick up its windows.
            if (!isRunning && m_catalog.installedApp(bundleID))
                m_catalog.launch(bundleID);
        }
    }

    // Every shown process of every other application, grouped by application.
    QList<HiddenApp> toHide;
    if (mode.hideOtherApps) {
        const qint64 ownPid = QCoreApplication::applicationPid();
        for (const RunningApp& app : running) {
            if (app.hidden || (app.pid() != 0 && app.pid() == ownPid) || belongsToMode(app.bundleID(), modeApps))
                continue;
            const auto known = std::find_if(toHide.begin(), toHide.end(),
                                            [&](const HiddenApp& hidden) { return hidden.bundleID == app.bundleID(); });
            if (known == toHide.end())
                toHide.append(HiddenApp{app.bundleID(), {app.handle}});
            else
                known->processes.append(app.handle);
        }
    }

    SharedReport report;
    if (onResult) {
        report = std::make_shared<Report>();
        report->modeApps = int(modeApps.size());
        report->onResult = std::move(onResult);
    }

    const QList<WindowSnapshot> windows = resolved.windows;
    if (before) {
        // Capture what is on screen now, after the launches were asked for and before
        // anything is hidden, unhidden or moved: on the engine queue, in the same batch of
        // reads as the first pass's look-ups, which moves the windows at once.
        const Targets first = targetsAmong(windows, running);
        FirstCapture capture{WindowService::visibleAppsAmong(running), {}, std::move(before), toHide};
        capture.reach.fill(WindowService::Reach::inViewWithPlace, capture.visible.size());
        // The mode's applications are captured whole, from every workspace and minimised
        // windows too: the switch may bring any of them over, restore it and move it.
        for (const Target& target : first.targets) {
            const QString& identity = target.processes.first().bundleID;
            const auto known = std::find_if(capture.visible.begin(), capture.visible.end(),
                                            [&](const WindowService::VisibleApp& app) { return app.bundleID == identity; });
            if (known != capture.visible.end()) {
                capture.reach[known - capture.visible.begin()] = WindowService::Reach::everyWindowWithPlace;
                continue;
            }
            const auto app = std::find_if(running.begin(), running.end(),
                                          [&](const RunningApp& candidate) { return candidate.handle == target.processes.first(); });
            const QString name = app == running.end() || app->name.isEmpty() ? identity : app->name;
            capture.visible.append(WindowService::VisibleApp{identity, name, target.processes});
            capture.reach.append(WindowService::Reach::everyWindowWithPlace);
        }
        m_queues.post(Queue::engine, [this, first, windows, generation, report, capture] {
            placeOnEngine(first.targets, first.missing, windows, 0, generation, report, capture);
        });
    } else {
        hideAll(toHide, generation, report);
        place(windows, 0, generation, report, running);
    }
}

std::optional<QList<WindowSnapshot>> WindowEngine::stop()
{
    const std::lock_guard lock(m_movingMutex);
    const quint64 stopped = m_generation++;
    std::optional<QList<WindowSnapshot>> moved;
    if (m_movingGeneration != 0 && m_movingGeneration == stopped)
        moved = m_movingCapture;
    m_movingGeneration = 0;
    m_movingCapture.clear();
    return moved;
}

WindowEngine::Targets WindowEngine::targetsAmong(const QList<WindowSnapshot>& windows, const QList<RunningApp>& running)
{
    QStringList order;
    QHash<QString, QList<WindowSnapshot>> groups;
    for (const WindowSnapshot& window : windows) {
        if (!groups.contains(window.bundleID))
            order.append(window.bundleID);
        groups[window.bundleID].append(window);
    }

    Targets result;
    for (const QString& bundleID : order) {
        const QList<WindowSnapshot>& group = groups[bundleID];
        // The first running application the mode's identity names (an alias may name several),
        // with every process of it.
        const auto app = std::find_if(running.begin(), running.end(), [&](const RunningApp& candidate) {
            return AppAliases::matches(bundleID, candidate.bundleID());
        });
        const QList<AppHandle> processes =
            app == running.end() ? QList<AppHandle>() : WindowService::processesOf(running, app->bundleID());
        if (processes.isEmpty()) {
            result.missing.append(group);
            continue;
        }
        QList<AppHandle> toUnhide;
        for (const RunningApp& candidate : running) {
            if (processes.contains(candidate.handle) && !candidate.noneHidden)
                toUnhide.append(candidate.handle);
        }
        result.targets.append(Target{processes, group, toUnhide});
    }
    return result;
}

void WindowEngine::unhideAll(const QList<Target>& targets)
{
    // Only where the look-up did not find every window unmarked: nothing else was hidden.
    QList<AppHandle> processes;
    for (const Target& target : targets)
        processes.append(target.toUnhide);
    if (!processes.isEmpty())
        m_mainDesktop.unhideAll(processes);
}

void WindowEngine::place(const QList<WindowSnapshot>& windows, int attempt, quint64 generation, SharedReport report,
                         const std::optional<QList<RunningApp>>& lookedUp)
{
    if (!isCurrent(generation))
        return;
    const Targets found = targetsAmong(windows, lookedUp ? *lookedUp : m_mainDesktop.runningApps());
    unhideAll(found.targets);
    m_queues.post(Queue::engine, [this, found, windows, attempt, generation, report] {
        placeOnEngine(found.targets, found.missing, windows, attempt, generation, report, std::nullopt);
    });
}

void WindowEngine::placeOnEngine(const QList<Target>& targets, const QList<WindowSnapshot>& notRunning,
                                 const QList<WindowSnapshot>& windows, int attempt, quint64 generation,
                                 SharedReport report, const std::optional<FirstCapture>& capture)
{
    // A superseded switch's capture is still handed over; it moves nothing.
    if (!capture && !isCurrent(generation))
        return;

    const Moved done = readAndMove(targets, generation, capture);
    const MoveResult& moved = done.result;
    const bool current = done.current;
    const QList<WindowSnapshot>& captured = done.captured;

    QList<Placement> placed;
    std::optional<PassCount> count;
    if (current) {
        const QList<WindowSnapshot> missingWindows = notRunning + moved.missing;
        const qsizetype missing = missingWindows.size();
        placed = moved.placed;
        // The pass is told once its checks have read its windows back; with nothing to read
        // back, at once.
        count = PassCount{attempt, targets.size(), missing, 0};
        if (placed.isEmpty()) {
            logPass(*count);
            count.reset();
        }

        if (report) {
            for (const Placement& placement : placed)
                report->placedApps.insert(placement.bundleID);
            report->missing = missingWindows;
            report->stranded = moved.stranded;
        }

        // A window left where the user snapped it, or where it has to stay, was found, so the
        // pass did not fail.
        if (placed.isEmpty() && moved.released == 0 && moved.stranded.isEmpty() && attempt >= lastAttempt
            && !targets.isEmpty()) {
            m_queues.post(Queue::main, [this] {
                if (m_onFailure)
                    m_onFailure(localized(QStringLiteral("switching modes")));
            });
        }

        if (missing > 0 && attempt < lastAttempt) {
            m_queues.post(
                Queue::main, [this, windows, attempt, generation] { place(windows, attempt + 1, generation, nullptr); },
                retryDelay);
        }
    }

    if (!capture) {
        verify(placed, 0, generation, report, count);
        return;
    }
    // The capture goes to the main thread, which then hides the other applications and
    // unhides the mode's; the checks start after that, so they see what the hiding did.
    m_queues.post(Queue::main, [this, captured, capture, targets, placed, generation, report, current, count] {
        capture->before(captured);
        {
            const std::lock_guard lock(m_movingMutex);
            if (m_movingGeneration == generation) {
                m_movingGeneration = 0;
                m_movingCapture.clear();
            }
        }
        if (!current)
            return; // stopped before its first pass
        if (isCurrent(generation)) {
            hideAll(capture->toHide, generation, report);
            unhideAll(targets);
        }
        verify(placed, 0, generation, report, count);
    });
}

WindowEngine::Moved WindowEngine::readAndMove(const QList<Target>& targets, quint64 generation,
                                              const std::optional<FirstCapture>& capture)
{
    // The capture reads every standard window of its applications. Those this pass places are
    // read with every part a look-up and a move need, so they are not read a second time; the
    // others' windows, which nothing here moves, are not waited for before the moves.
    const QList<WindowService::VisibleApp> visible = capture ? capture->visible : QList<WindowService::VisibleApp>();
    // The frame tells afterwards whether the window needed moving at all.
    constexpr int lookUpParts =
        Desktop::minimizedPart | Desktop::workspacePart | Desktop::titlePart | Desktop::framePart | Desktop::movePart;
    constexpr int placedCaptureParts = WindowService::captureParts | Desktop::movePart;
    static_assert((placedCaptureParts & lookUpParts) == lookUpParts);
    const auto placedBy = [&targets](const WindowService::VisibleApp& app) {
        return std::any_of(targets.begin(), targets.end(), [&](const Target& target) { return target.processes == app.processes; });
    };
    // The capture's applications in two halves, and where each one's read is in its half.
    QList<Job> placedJobs;
    QList<Job> otherJobs;
    QList<std::pair<bool, qsizetype>> captureAt; // placed?, position
    for (const WindowService::VisibleApp& app : visible) {
        if (placedBy(app)) {
            captureAt.append({true, placedJobs.size()});
            placedJobs.append(Job{app.processes, placedCaptureParts});
        } else {
            captureAt.append({false, otherJobs.size()});
            otherJobs.append(Job{app.processes, WindowService::captureParts});
        }
    }
    const auto jobOf = [](const Target& target) {
        const bool matchTitles = std::any_of(target.windows.begin(), target.windows.end(),
                                             [](const WindowSnapshot& snapshot) { return !snapshot.title.isEmpty(); });
        return Job{target.processes, lookUpParts & ~(matchTitles ? 0 : Desktop::titlePart)};
    };
    // For a group of targets, the jobs left to read, and for each target the position of its
    // read among the placed applications' reads followed by those jobs' reads.
    struct LookUps {
        QList<Job> jobs;
        QList<qsizetype> readAt;
    };
    const auto lookUpsFor = [&visible, &captureAt, &placedJobs, &jobOf](const QList<Target>& group) {
        LookUps lookUps;
        for (const Target& target : group) {
            const auto held = std::find_if(visible.begin(), visible.end(), [&](const WindowService::VisibleApp& app) {
                return app.processes == target.processes;
            });
            if (held != visible.end()) {
                lookUps.readAt.append(captureAt.at(held - visible.begin()).second);
                continue;
            }
            lookUps.readAt.append(placedJobs.size() + lookUps.jobs.size());
            lookUps.jobs.append(jobOf(target));
        }
        return lookUps;
    };
    const auto readsOf = [](const LookUps& lookUps, const QList<WindowService::AppWindows>& read) {
        QList<WindowService::AppWindows> reads;
        for (const qsizetype at : lookUps.readAt)
            reads.append(read.at(at));
        return reads;
    };

    // The capture of the placed applications comes first: from the moment it is taken, an undo
    // needs it to put the windows back. The rest completes it, in the capture's order.
    Moved done;
    QList<WindowSnapshot>& captured = done.captured;
    bool& current = done.current;
    const auto takeCapture = [&](const QList<WindowService::AppWindows>& placedRead,
                                 const std::optional<QList<WindowService::AppWindows>>& otherRead) {
        captured.clear();
        for (qsizetype a = 0; a < visible.size(); ++a) {
            const auto [placed, at] = captureAt.at(a);
            if (placed || otherRead)
                captured.append(WindowService::snapshotsOf(visible.at(a), placed ? placedRead.at(at) : otherRead->at(at),
                                                           capture->reach.at(a)));
        }
        if (!capture)
            return;
        const std::lock_guard lock(m_movingMutex);
        if (!otherRead) {
            current = isCurrent(generation);
            if (current)
                m_movingGeneration = generation;
        }
        if (m_movingGeneration == generation)
            m_movingCapture = captured;
    };
    const auto readGroups = [this](const QList<Job>& jobs) {
        QList<WindowService::AppWindows> read;
        for (const QList<WindowService::AppWindows>& group :
             fanOutOrTogether(jobs, true, [this](const QList<Job>& apart) { return readJobs(apart); }))
            read.append(group);
        return read;
    };

    MoveResult& moved = done.result;
    if (m_engineDesktop.readsWaitOnApps()) {
        // One thread per application: a hung application costs its time-out once, not once per
        // application behind it. Every read of a placed application ends before the first move;
        // the other applications are read after the moves.
        const QList<WindowService::AppWindows> placedRead = readGroups(placedJobs);
        takeCapture(placedRead, std::nullopt);
        if (current) {
            const QList<MoveResult> results = fanOutOrTogether(targets, true, [&](const QList<Target>& group) {
                const LookUps lookUps = lookUpsFor(group);
                return move(group, readsOf(lookUps, placedRead + readJobs(lookUps.jobs)), generation);
            });
            for (const MoveResult& result : results)
                moved.add(result);
        }
        if (capture)
            takeCapture(placedRead, readGroups(otherJobs));
    } else {
        // The display server answers every read, in the order asked: one list of windows for
        // all, with the placed applications' reads and the others' sent together, the others'
        // after. The moves wait only for the first; the server reads the others before it
        // takes the moves.
        const LookUps lookUps = lookUpsFor(targets);
        const QList<Job> first = placedJobs + lookUps.jobs;
        QList<QList<AppHandle>> processes;
        QList<int> parts;
        for (const Job& job : first + otherJobs) {
            processes.append(job.processes);
            parts.append(job.parts);
        }
        auto [placedPending, otherPending] = WindowService(m_engineDesktop).sendReads(processes, parts, first.size());
        const QList<WindowService::AppWindows> placedRead = placedPending.take();
        takeCapture(placedRead, std::nullopt);
        if (current)
            moved = move(targets, readsOf(lookUps, placedRead), generation);
        const QList<WindowService::AppWindows> otherRead = otherPending.take();
        if (capture)
            takeCapture(placedRead, otherRead);
    }

    return done;
}

WindowEngine::MoveResult WindowEngine::move(const QList<Target>& targets, const QList<WindowService::AppWindows>& read,
                                            quint64 generation) const
{
    MoveResult result;
    // Every read came bounded by the desktop's time-out, so a hung application costs about
    // one time-out (its window list cannot be read) and counts as missing.
    QList<std::pair<WindowId, QRectF>> frames;
    QList<Desktop::WindowReading> asRead;
    Sending sending;
    QList<WindowId> toMinimize;
    for (qsizetype t = 0; t < targets.size(); ++t) {
        const QList<WindowId>& all = read.at(t).windows;
        const QList<Desktop::WindowReading>& readings = read.at(t).readings;
        const QList<WindowSnapshot>& snapshots = targets.at(t).windows;
        if (all.isEmpty()) {
            result.missing.append(snapshots);
            continue;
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
                    if (untaken(position) && readings.at(position).title == snapshot.title)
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
                result.missing.append(snapshot);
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
            const Desktop::WindowReading& reading = readings.at(chosen);
            Placement placement{window, snapshot.frame(), snapshot.bundleID, snapshot.workspace,
                                snapshot.workspaceName, reading.frame, false};
            // A switch brings the window to the workspace in view (one on all of them stays
            // there); an undo puts it back on its own. A window whose workspace is gone stays in
            // view as it is: no other workspace is its own.
            const Destination destination = destinationOf(snapshot.workspace, snapshot.workspaceName, reading.workspace);
            if (destination.gone) {
                result.stranded.append(placement);
                continue;
            }
            sending.add(window, destination);
            const bool minimized = reading.minimized.value_or(false);
            if (minimized && !snapshot.minimized)
                m_engineDesktop.setMinimized(window, false);
            else if (!minimized && snapshot.minimized)
                toMinimize.append(window);
            placement.elsewhere = destination.workspace || minimized != snapshot.minimized;
            frames.append({window, snapshot.frame()});
            asRead.append(reading);
            result.placed.append(placement);
        }
    }
    // One request each sets size and position together: the window manager applies a move and
    // resize atomically, so there is no need to write the size again after the move. What the
    // look-up read of each window for its move is not read again.
    moveAll(frames, asRead, sending);
    for (WindowId window : toMinimize)
        m_engineDesktop.setMinimized(window, true);
    return result;
}

QList<WindowService::AppWindows> WindowEngine::readJobs(const QList<Job>& jobs) const
{
    QList<QList<AppHandle>> processes;
    QList<int> parts;
    for (const Job& job : jobs) {
        processes.append(job.processes);
        parts.append(job.parts);
    }
    return WindowService(m_engineDesktop).readApps(processes, parts);
}

void WindowEngine::verify(const QList<Placement>& placed, int pass, quint64 generation, SharedReport report,
                          std::optional<PassCount> count)
{
    // The first pass is checked also when it placed nothing, for what was hidden.
    if (placed.isEmpty() && !report)
        return;
    m_queues.post(
        Queue::engine,
        [this, placed, pass, generation, report, count]() mutable {
            // A superseded switch moves nothing more; the first pass's check still reads back
            // once, for the switch's result. A superseded pass is told with what it had moved.
            const bool current = isCurrent(generation);
            if (!current && !report) {
                if (count)
                    logPass(*count);
                return;
            }
            const bool lastCheck = !current || pass + 1 >= verificationPasses;
            // Only the windows this pass placed, read together.
            QList<Placement> checked;
            QList<WindowId> windows;
            for (const Placement& placement : placed) {
                if (isReleased(placement.window, generation))
                    continue; // snapped since: where the user put it now
                checked.append(placement);
                windows.append(placement.window);
            }
            const QList<Desktop::WindowReading> readings =
                m_engineDesktop.readWindows(windows, Desktop::framePart | Desktop::workspacePart);
            QList<Placement> kept;
            QList<std::pair<WindowId, QRectF>> corrections;
            Sending sending;
            QStringList lines;
            for (qsizetype i = 0; i < checked.size(); ++i) {
                const Placement& placement = checked.at(i);
                const std::optional<QRectF>& actual = readings.at(i).frame;
                if (!actual) {
                    // Gone or unreadable: neither corrected nor checked again.
                    if (current)
                        lines.append(QStringLiteral("window 0x%1 of %2 could not be read back")
                                         .arg(placement.window, 0, 16)
                                         .arg(placement.bundleID));
                    if (report) {
                        report->offApps.insert(placement.bundleID);
                        ++report->offWindows;
                    }
                    continue;
                }
                const QRectF& target = placement.frame;
                // Within one step of the size the window manager rounds to, read only when the
                // frame is not on the target as it is.
                std::optional<std::optional<QSizeF>> step;
                const auto onTarget = [&](const QRectF& frame) {
                    if (standsAt(frame, target, std::nullopt))
                        return true;
                    if (!step)
                        step = m_engineDesktop.sizeStep(placement.window);
                    return standsAt(frame, target, *step);
                };
                const Destination destination =
                    destinationOf(placement.workspace, placement.workspaceName, readings.at(i).workspace);
                const bool atFrame = onTarget(*actual);
                if (atFrame && !destination.workspace && !destination.gone) {
                    // Back where it belongs: counted as moved when it was not there before.
                    if (count && (placement.elsewhere || !placement.before || !onTarget(*placement.before)))
                        ++count->moved;
                    continue;
                }
                if (current) {
                    sending.add(placement.window, destination);
                    if (!destination.gone)
                        corrections.append({placement.window, target});
                }
                if (!lastCheck && !destination.gone) {
                    kept.append(placement);
                    continue;
                }
                // The window manager kept the window elsewhere (a tiling one keeps its layout);
                // a superseded switch's window may have been moved by the newer command.
                if (current && !atFrame)
                    lines.append(QStringLiteral("window 0x%1 of %2 stays at %3, asked for %4")
                                     .arg(placement.window, 0, 16)
                                     .arg(placement.bundleID, describe(*actual), describe(target)));
                if (current && destination.workspace)
                    lines.append(QStringLiteral("window 0x%1 of %2 stays on workspace %3, asked for %4")
                                     .arg(placement.window, 0, 16)
                                     .arg(placement.bundleID)
                                     .arg(readings.at(i).workspace->workspace)
                                     .arg(*destination.workspace));
                if (current && destination.gone)
                    lines.append(notPutBack(placement));
                if (report) {
                    report->offApps.insert(placement.bundleID);
                    ++report->offWindows;
                }
            }
            moveAll(corrections, {}, sending);
            if (!kept.isEmpty()) {
                for (const QString& line : std::as_const(lines))
                    m_log.append(line);
                verify(kept, pass + 1, generation, report, count);
                return;
            }
            // The pass's line first, then what it left undone.
            if (count)
                logPass(*count);
            for (const QString& line : std::as_const(lines))
                m_log.append(line);
            if (report)
                finish(*report);
        },
        verifyDelay);
}

void WindowEngine::moveAll(const QList<std::pair<WindowId, QRectF>>& frames,
                           const QList<Desktop::WindowReading>& asRead, const Sending& sending) const
{
    m_engineDesktop.setWorkspaces(sending.intoView);
    m_engineDesktop.setFrames(frames, asRead);
    m_engineDesktop.setWorkspaces(sending.outOfView);
}

void WindowEngine::logPass(const PassCount& count)
{
    m_log.append(QStringLiteral("place attempt %1: %2 apps, moved %3, missing %4")
                     .arg(count.attempt)
                     .arg(count.apps)
                     .arg(count.moved)
                     .arg(count.missing));
}

QString WindowEngine::notPutBack(const Placement& placement)
{
    return QStringLiteral("window 0x%1 of %2 was not put back: its workspace \"%3\" is gone")
        .arg(placement.window, 0, 16)
        .arg(placement.bundleID, placement.workspaceName.value_or(QString()));
}

void WindowEngine::finish(const Report& report)
{
    // A window left where it is, its workspace gone, is not back.
    QSet<QString> offApps = report.offApps;
    for (const Placement& placement : report.stranded)
        offApps.insert(placement.bundleID);
    int arranged = 0;
    for (const QString& bundleID : report.placedApps)
        arranged += offApps.contains(bundleID) ? 0 : 1;

    // Hidden means minimised by the window manager: one that ignores the request (a tiling
    // one, say) leaves the application on screen. Only the workspace in view is hidden, so
    // an application with no window there had nothing to hide: it is not counted at all.
    // Every hidden application's windows read together.
    QList<QList<AppHandle>> processes;
    for (const HiddenApp& app : report.hidden)
        processes.append(app.processes);
    const QList<std::optional<QList<WindowId>>> lists = m_engineDesktop.windowsOfEach(processes);
    QList<WindowId> all;
    for (const std::optional<QList<WindowId>>& windows : std::as_const(lists))
        all.append(windows.value_or(QList<WindowId>()));
    const QList<Desktop::WindowReading> states =
        m_engineDesktop.readWindows(all, Desktop::minimizedPart | Desktop::workspacePart);
    int toHide = 0;
    int hidden = 0;
    qsizetype next = 0;
    for (qsizetype a = 0; a < report.hidden.size(); ++a) {
        const QList<WindowId> windows = lists.at(a).value_or(QList<WindowId>());
        int inView = 0;
        bool minimized = true;
        for (qsizetype w = 0; w < windows.size(); ++w) {
            const Desktop::WindowReading& state = states.at(next++);
            if (state.workspace && !state.workspace->shown())
                continue; // out of sight on another workspace, where the user keeps it
            ++inView;
            minimized = state.minimized.value_or(false) && minimized;
        }
        // Nothing of it in view: nothing to hide. One whose windows cannot be read (or that has
        // none left) is counted, and not known to be hidden.
        if (inView == 0 && !windows.isEmpty())
            continue;
        ++toHide;
        if (inView > 0 && minimized)
            ++hidden;
        else
            m_log.append(QStringLiteral("%1 was not minimised").arg(report.hidden.at(a).bundleID));
    }

    for (const WindowSnapshot& window : report.missing)
        m_log.append(QStringLiteral("window \"%1\" of %2 was not found").arg(window.title, window.bundleID));
    for (const Placement& placement : report.stranded)
        m_log.append(notPutBack(placement));
    m_log.append(QStringLiteral("switch result: arranged %1 of %2 apps, hidden %3 of %4")
                     .arg(arranged)
                     .arg(report.modeApps)
                     .arg(hidden)
                     .arg(toHide));
    const WindowService::ApplyResult result{
        arranged, hidden, int(report.missing.size() + report.stranded.size()) + report.offWindows};
    const ResultCallback onResult = report.onResult;
    m_queues.post(Queue::main, [onResult, result] { onResult(result); });
}
