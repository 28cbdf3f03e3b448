#pragma once

#include "modes/Mode.h"
#include "modes/WindowService.h"
#include "platform/PlatformTypes.h"
#include "platform/WorkQueues.h"

#include <QList>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppCatalog;
class Desktop;
class DiagnosticLog;
class Preferences;

// Turns a mode into real window positions. A switch works out every window's final frame
// for the current screen and display set, launches the mode's missing applications, hides
// the others, captures the layout on screen for undo, and then places the windows
// application by application: up to seven passes while windows are still missing, each
// followed by up to two checks that the windows stayed where they were put. An application
// is its identity: the windows of all its processes (a terminal's one per window) are placed,
// hidden and unhidden together. What the checks of the first pass read back is the switch's
// result; a window left off its frame and an application the window manager did not
// minimise are written to the diagnostic log.
//
// Lookups, launching, hiding and unhiding happen on the main thread through `mainDesktop`;
// every request that can block (capture, reading and moving windows) happens on the engine
// queue through `engineDesktop`, a connection of its own, fanned out per application. A
// newer switch (an undo too) supersedes an older one: the older one's remaining passes and
// checks do not run.
class WindowEngine {
public:
    // Receives the windows captured just before a switch changed anything; main thread.
    using BeforeCallback = std::function<void(const QList<WindowSnapshot>& windows)>;
    // Told, on the main thread, that a switch's last pass placed no window although an
    // application of the mode was running; the text names what failed, ready to show.
    using FailureCallback = std::function<void(const QString& text)>;
    // Told once, on the main thread, what the switch read back (WindowService::ApplyResult).
    using ResultCallback = std::function<void(const WindowService::ApplyResult& result)>;

    // Placement passes are numbered 0 to lastAttempt.
    static constexpr int lastAttempt = 6;
    // From the end of one pass to the start of the next, while windows are missing.
    static constexpr std::chrono::milliseconds retryDelay{700};
    // From a pass (or a check) to the next check of the windows it placed.
    static constexpr std::chrono::milliseconds verifyDelay{300};
    static constexpr int verificationPasses = 2;
    // A placed window counts as moved off when an edge or a side is further off than this.
    static constexpr double tolerance = 2;

    WindowEngine(Desktop& mainDesktop, Desktop& engineDesktop, AppCatalog& catalog, WorkQueues& queues,
                 DiagnosticLog& log, Preferences& preferences, FailureCallback onFailure);

    // Starts switching to `mode` and returns at once, before any window has moved. `before`,
    // when given, is called once on the main thread with the layout as it was before the
    // switch. `onResult`, when given, is called once on the main thread after the windows of
    // the first pass have been checked (verifyDelay or twice that after the pass), with what
    // stood at its frame then and what the window manager had minimised; a switch stopped
    // before its first pass reports nothing. Main thread.
    void apply(const Mode& mode, BeforeCallback before = {}, ResultCallback onResult = {});

    // Whether a window read at `actual` stands at `target`: every edge within the tolerance,
    // and the size also within one `step` of the window's own (the character cell a
    // terminal rounds its size to).
    static bool standsAt(const QRectF& actual, const QRectF& target, const std::optional<QSizeF>& step);

    // Stops what the current switch still has pending (retries and checks), so that a window
    // the user has just moved by other means is not put back. Any thread.
    void supersede() { ++m_generation; }

private:
    struct Target {
        QList<AppHandle> processes;    // every process of the application
        QList<WindowSnapshot> windows; // in the mode's order
    };
    struct Placement {
        WindowId window = 0;
        QRectF frame;
        QString bundleID; // the mode's identity of the window
    };
    struct MoveResult {
        int missing = 0;
        QList<Placement> placed;
    };
    struct HiddenApp {
        QString bundleID;
        QList<AppHandle> processes;
    };
    // What the checks of a switch's first pass gather for its result; shared by the tasks of
    // that pass, which run one after another on the engine queue.
    struct Report {
        int modeApps = 0;
        QList<HiddenApp> hidden;
        ResultCallback onResult;
        QSet<QString> placedApps;
        QSet<QString> offApps; // placed, but a window did not stand at its frame
    };
    using SharedReport = std::shared_ptr<Report>;

    bool isCurrent(quint64 generation) const;
    bool belongsToMode(const QString& bundleID, const QStringList& modeApps) const;
    void hideAll(const QList<HiddenApp>& apps);

    // The main-thread half of a pass: find and unhide the applications, then hand over.
    void place(const QList<WindowSnapshot>& windows, int attempt, quint64 generation, SharedReport report);
    // The engine half: move, log, check, retry.
    void placeOnEngine(const QList<Target>& targets, int missing, const QList<WindowSnapshot>& windows,
                       int attempt, quint64 generation, SharedReport report);
    MoveResult move(const Target& target) const;
    void verify(const QList<Placement>& placed, int pass, quint64 generation, SharedReport report);
    // Reads what the window manager minimised, logs the result and reports it. Engine queue.
    void finish(const Report& report);

    Desktop& m_mainDesktop;
    Desktop& m_engineDesktop;
    AppCatalog& m_catalog;
    WorkQueues& m_queues;
    DiagnosticLog& m_log;
    Preferences& m_preferences;
    FailureCallback m_onFailure;
    std::atomic<quint64> m_generation{0};
};
