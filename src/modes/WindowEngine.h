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
#include <mutex>
#include <optional>

class AppCatalog;
class Desktop;
class DiagnosticLog;
class Preferences;

// Turns a mode into real window positions. A switch works out every window's final frame
// for the current screen and display set, launches the mode's missing applications, captures
// the layout on screen for undo (with the first pass's look-ups, in the same reads), hides the
// others and places the windows application by application, bringing them from other
// workspaces to the one in view: up to seven passes while windows are still missing, each
// followed by up to two checks that the windows stayed where they were put. An application
// is its identity: the windows of all its processes (a terminal's one per window) are placed,
// hidden and unhidden together. What the checks of the first pass read back is the switch's
// result; a window left off its frame and an application the window manager did not
// minimise are written to the diagnostic log, and each pass's log line counts the windows that
// needed moving and stand at their frames when read back.
//
// Lookups, launching, hiding and unhiding happen on the main thread through `mainDesktop`;
// every request that can block (capture, reading and moving windows) happens on the engine
// queue through `engineDesktop`, a connection of its own, fanned out per application where
// a read can wait on an application and in one batch elsewhere. The first pass of a switch
// with a capture moves the windows as soon as the capture of the mode's applications is read
// (the others' is not waited for), and hides and unhides on the main thread once the whole
// capture has reached it. A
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

    // Stops the switch at work, as a newer one would. When it has begun moving windows, returns
    // what it captured before, so that an undo can put them back; nothing otherwise (a switch
    // without a before-callback, one not yet that far, or one done). Main thread.
    std::optional<QList<WindowSnapshot>> stop();

    // Takes `window` of `app` out of what the current switch still has pending, because the
    // user has just moved it by other means: the switch's later passes and checks leave it
    // where it is, and a hiding still to come spares its application. The rest of the switch
    // (the other windows, launched applications still to appear) goes on. Main thread.
    void release(const AppHandle& app, WindowId window);

private:
    struct Target {
        QList<AppHandle> processes;    // every process of the application
        QList<WindowSnapshot> windows; // in the mode's order
        QList<AppHandle> toUnhide;     // the processes that may have hidden windows
    };
    struct Placement {
        WindowId window = 0;
        QRectF frame;
        QString bundleID; // the mode's identity of the window
        // The workspace it goes to, and its name where the window manager names workspaces;
        // nothing: the one in view (or all of them).
        std::optional<qint64> workspace;
        std::optional<QString> workspaceName;
        // Its frame before the pass moved it (nothing when that could not be read), and whether
        // it had to change workspace or minimised state: what tells whether it needed moving.
        std::optional<QRectF> before;
        bool elsewhere = false;
    };
    struct MoveResult {
        QList<WindowSnapshot> missing; // the mode's windows not found
        QList<Placement> placed;
        // Windows whose own workspace is gone (an undo's): left where they are.
        QList<Placement> stranded;
        int released = 0; // windows of the mode left where the user has put them since

        void add(const MoveResult& other)
        {
            missing.append(other.missing);
            placed.append(other.placed);
            stranded.append(other.stranded);
            released += other.released;
        }
    };
    // What the log line of a placement pass counts; written when its windows have been read
    // back, for only then is it known which of them moved.
    struct PassCount {
        int attempt = 0;
        qsizetype apps = 0;
        qsizetype missing = 0;
        int moved = 0; // windows that needed moving and stand at their frames, so far
    };
    struct HiddenApp {
        QString bundleID;
        QList<AppHandle> processes;
    };
    // The applications whose windows a pass finds, and the mode's windows without one.
    struct Targets {
        QList<Target> targets;
        QList<WindowSnapshot> missing;
    };
    // What the first pass of a switch with a before-callback captures and does afterwards.
    struct FirstCapture {
        // The applications on screen, and those of the mode, with what is captured of each: an
        // undo must be able to put back every window the switch may move, from any workspace.
        QList<WindowService::VisibleApp> visible;
        QList<WindowService::Reach> reach;
        BeforeCallback before;
        QList<HiddenApp> toHide;
    };
    // One application's processes and what is read of its standard windows.
    struct Job {
        QList<AppHandle> processes;
        int parts = 0;
    };
    // What the checks of a switch's first pass gather for its result; shared by the tasks of
    // that pass, which run one after another on the engine queue.
    struct Report {
        int modeApps = 0;
        QList<HiddenApp> hidden;
        ResultCallback onResult;
        QSet<QString> placedApps;
        QSet<QString> offApps;         // placed, but a window did not stand at its frame
        QList<WindowSnapshot> missing; // the mode's windows the first pass did not find
        QList<Placement> stranded;     // windows the first pass left, their workspace gone
        int offWindows = 0;
    };
    using SharedReport = std::shared_ptr<Report>;

    bool isCurrent(quint64 generation) const;
    bool isReleased(WindowId window, quint64 generation) const;
    bool belongsToMode(const QString& bundleID, const QStringList& modeApps) const;
    // Hides the processes of `apps`, sparing those whose windows the user has moved since, and
    // notes in `report` what it asked to hide.
    void hideAll(const QList<HiddenApp>& apps, quint64 generation, const SharedReport& report);

    static Targets targetsAmong(const QList<WindowSnapshot>& windows, const QList<RunningApp>& running);
    void unhideAll(const QList<Target>& targets);
    // The main-thread half of a pass: find and unhide the applications, then hand over. The
    // first pass takes the applications the switch looked up; later ones look again.
    void place(const QList<WindowSnapshot>& windows, int attempt, quint64 generation, SharedReport report,
               const std::optional<QList<RunningApp>>& running = std::nullopt);
    // The engine half: move, log, check, retry. With `capture`, the first pass of a switch with
    // a before-callback: it captures in the same reads, hands the capture to the main thread,
    // which hides and unhides, and checks after that.
    void placeOnEngine(const QList<Target>& targets, const QList<WindowSnapshot>& missing,
                       const QList<WindowSnapshot>& windows,
                       int attempt, quint64 generation, SharedReport report,
                       const std::optional<FirstCapture>& capture);
    // What readAndMove did, and whether the switch was still current when it took the capture.
    struct Moved {
        MoveResult result;
        QList<WindowSnapshot> captured;
        bool current = true;
    };
    // Reads the targets, with `capture` the capture's applications too, and moves the windows.
    // The capture of the applications it places is read first, with all that placing them needs,
    // and reaches stop() before any of them moves; the other applications' windows, which it
    // does not move, are not waited for before the moves.
    Moved readAndMove(const QList<Target>& targets, quint64 generation, const std::optional<FirstCapture>& capture);
    QList<WindowService::AppWindows> readJobs(const QList<Job>& jobs) const;
    // Moves the windows of these applications, given what was read of them.
    MoveResult move(const QList<Target>& targets, const QList<WindowService::AppWindows>& read, quint64 generation) const;
    // Checks what a pass placed. The last check of a pass writes its log line (`count`, when
    // it has not been written yet).
    void verify(const QList<Placement>& placed, int pass, quint64 generation, SharedReport report,
                std::optional<PassCount> count);
    // Windows on their way to other workspaces.
    struct Sending;
    // Sets the frames, reading again nothing `asRead` holds (setFrames), and sends the windows
    // to their workspaces, in the order Sending says.
    void moveAll(const QList<std::pair<WindowId, QRectF>>& frames, const QList<Desktop::WindowReading>& asRead,
                 const Sending& sending) const;
    void logPass(const PassCount& count);
    // The log line of a window left where it is, its workspace gone.
    static QString notPutBack(const Placement& placement);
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

    // The windows released from the switch of `m_releasedGeneration`, and their applications;
    // written on the main thread, read on the engine queue too.
    // The capture of the switch that is moving windows while its capture is on the way to the
    // main thread; written on the engine queue, taken on the main thread.
    std::mutex m_movingMutex;
    quint64 m_movingGeneration = 0;
    QList<WindowSnapshot> m_movingCapture;

    mutable std::mutex m_releasedMutex;
    quint64 m_releasedGeneration = 0;
    QSet<WindowId> m_releasedWindows;
    QSet<AppHandle> m_releasedApps;
};
