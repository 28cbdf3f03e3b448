#pragma once

#include "modes/Mode.h"
#include "modes/WindowService.h"
#include "platform/PlatformTypes.h"
#include "platform/WorkQueues.h"

#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

class AppCatalog;
class Desktop;
class DiagnosticLog;
class Preferences;

// Turns a mode into real window positions. A switch works out every window's final frame
// for the current screen and display set, launches the mode's missing applications, hides
// the others, captures the layout on screen for undo, and then places the windows
// application by application: up to seven passes while windows are still missing, each
// followed by up to two checks that the windows stayed where they were put.
//
// Lookups, launching, hiding and unhiding happen on the main thread through `mainDesktop`;
// every request that can block (capture, reading and moving windows) happens on the engine
// queue through `engineDesktop`, a connection of its own, fanned out per application. A
// newer switch (an undo too) supersedes an older one: the older one's remaining passes and
// checks do not run. A window the user moves by other means while a switch is still at work
// (a snap) only leaves that switch's work: the rest of the switch goes on.
class WindowEngine {
public:
    // Receives the windows captured just before a switch changed anything; main thread.
    using BeforeCallback = std::function<void(const QList<WindowSnapshot>& windows)>;
    // Told, on the main thread, that a switch's last pass placed no window although an
    // application of the mode was running; the text names what failed, ready to show.
    using FailureCallback = std::function<void(const QString& text)>;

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

    // Starts switching to `mode` and returns at once, before any window has moved, with the
    // number of applications arranged and hidden. `before`, when given, is called once on
    // the main thread with the layout as it was before the switch. Main thread.
    WindowService::ApplyResult apply(const Mode& mode, BeforeCallback before = {});

    // Takes `window` of `app` out of what the current switch still has pending, because the
    // user has just moved it by other means: the switch's later passes and checks leave it
    // where it is, and a hiding still to come spares its application. The rest of the switch
    // (the other windows, launched applications still to appear) goes on. Main thread.
    void release(const AppHandle& app, WindowId window);

private:
    struct Target {
        AppHandle app;
        QList<WindowSnapshot> windows; // in the mode's order
    };
    struct Placement {
        WindowId window = 0;
        QRectF frame;
    };
    struct MoveResult {
        int missing = 0;
        QList<Placement> placed;
        int released = 0; // windows of the mode left where the user has put them since
    };

    bool isCurrent(quint64 generation) const;
    bool isReleased(WindowId window, quint64 generation) const;
    bool belongsToMode(const QString& bundleID, const QStringList& modeApps) const;
    void hideAll(const QList<AppHandle>& apps, quint64 generation);

    // The main-thread half of a pass: find and unhide the applications, then hand over.
    void place(const QList<WindowSnapshot>& windows, int attempt, quint64 generation);
    // The engine half: move, log, check, retry.
    void placeOnEngine(const QList<Target>& targets, int missing, const QList<WindowSnapshot>& windows,
                       int attempt, quint64 generation);
    MoveResult move(const AppHandle& app, const QList<WindowSnapshot>& snapshots, quint64 generation) const;
    void verify(const QList<Placement>& placed, int pass, quint64 generation);

    Desktop& m_mainDesktop;
    Desktop& m_engineDesktop;
    AppCatalog& m_catalog;
    WorkQueues& m_queues;
    DiagnosticLog& m_log;
    Preferences& m_preferences;
    FailureCallback m_onFailure;
    std::atomic<quint64> m_generation{0};

    // The windows released from the switch of `m_releasedGeneration`, and their applications;
    // written on the main thread, read on the engine queue too.
    mutable std::mutex m_releasedMutex;
    quint64 m_releasedGeneration = 0;
    QSet<WindowId> m_releasedWindows;
    QSet<AppHandle> m_releasedApps;
};
