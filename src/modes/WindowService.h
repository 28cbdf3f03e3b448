#pragma once

#include "modes/WindowSnapshot.h"
#include "platform/Desktop.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

// The window access layer: which applications' windows count, their standard windows,
// reading and writing one window's frame, and the capture that turns the windows on screen
// into snapshots. Every request goes through the Desktop, which bounds each one by its
// time-out, so a hung application costs about one time-out and never blocks the others.
//
// Callable from any thread; the object holds no state besides its desktop.
class WindowService {
public:
    // One application whose windows may be captured: an identity with every process that
    // shows its windows. On this desktop an application is its identity, and some (terminals)
    // run one process per window; their windows are one application's, in the platform's
    // window order. A process whose windows carry no process id has pid 0.
    struct VisibleApp {
        QString bundleID;
        QString name;               // the display name, else the identity
        QList<AppHandle> processes; // in the platform's order

        bool operator==(const VisibleApp&) const = default;
    };

    // What a switch read back once its windows had been placed and checked: the number of
    // applications whose placed windows all stand at their frames on the workspace in view (or
    // on the one they were captured on, for an undo), and the number of
    // applications it hid that the window manager did minimise. A window manager that
    // ignores requests (a tiling one, say) gives smaller numbers than the mode asked for.
    struct ApplyResult {
        int arrangedApps = 0;
        int hiddenApps = 0;
        // The mode's windows that the first pass did not find, or that did not stand at their
        // frame on their workspace when it was checked; each is named in the diagnostic log.
        int windowsOff = 0;

        bool operator==(const ApplyResult&) const = default;
    };

    explicit WindowService(Desktop& desktop);

    Desktop& desktop() const { return m_desktop; }

    // The running applications whose windows count, in the platform's order: regular, with an
    // identity, not this process, and with at least one process not hidden. Each lists every
    // such process of its identity, hidden ones too, so that a window's position counts the
    // windows of all of them.
    QList<VisibleApp> visibleApps() const;
    // The same among applications already looked up.
    static QList<VisibleApp> visibleAppsAmong(const QList<RunningApp>& running);

    // The capturable windows of `apps` on the workspace in view, application by application in
    // the order given and within one application in its window order (across its processes). Where a read can wait
    // on an application, the applications are read concurrently, so this takes as long as the
    // slowest one rather than the sum of all; elsewhere all are read in one batch.
    QList<WindowSnapshot> capture(const QList<VisibleApp>& apps) const;

    // The application's standard windows in the order it lists them; empty when the list
    // cannot be read.
    QList<WindowId> windows(const AppHandle& app) const;
    // The standard windows of these processes of one application together, in the platform's
    // window order; empty when the list cannot be read.
    QList<WindowId> windows(const QList<AppHandle>& processes) const;
    // The same for several applications at once, one list per group of processes.
    QList<QList<WindowId>> windowsOfEach(const QList<QList<AppHandle>>& groups) const;

    // The standard windows of one application and what was read of them, in the same order.
    struct AppWindows {
        QList<WindowId> windows;
        QList<Desktop::WindowReading> readings;
    };
    // For each group of processes (one application's) its standard windows with the parts
    // (Desktop::ReadPart flags) given for that group: a desktop that batches reads answers it
    // in about one round trip once it knows the windows, two otherwise.
    QList<AppWindows> readApps(const QList<QList<AppHandle>>& groups, const QList<int>& parts) const;
    // readApps with its answers taken later (Desktop::sendListedReads): what is asked after
    // this call is answered after it.
    class PendingApps {
    public:
        // What readApps gives; once. Lives no longer than the desktop.
        QList<AppWindows> take();

    private:
        friend class WindowService;
        QList<QList<WindowId>> m_windows;
        std::unique_ptr<Desktop::PendingReadings> m_readings;
    };
    // The groups before `split` and the others, taken apart.
    std::pair<PendingApps, PendingApps> sendReads(const QList<QList<AppHandle>>& groups, const QList<int>& parts,
                                                  qsizetype split) const;
    // The parts a capture reads of each window.
    static constexpr int captureParts =
        Desktop::minimizedPart | Desktop::framePart | Desktop::titlePart | Desktop::workspacePart;
    // What a capture takes of an application's windows.
    enum class Reach {
        inView,               // those on the workspace in view, not minimised: as a mode saves them
        inViewWithPlace,      // the same, each with its workspace and minimised state: for an undo
        everyWindowWithPlace, // every one, on any workspace, minimised too: for an undo
    };
    // The capturable windows of `app` among what was read of it (captureParts).
    static QList<WindowSnapshot> snapshotsOf(const VisibleApp& app, const AppWindows& read, Reach reach = Reach::inView);
    // The processes among `running` whose identity is `bundleID`, in their order; this
    // program's own are never among them.
    static QList<AppHandle> processesOf(const QList<RunningApp>& running, const QString& bundleID);
    // The window's outer frame; nothing when it cannot be read.
    std::optional<QRectF> frame(WindowId window) const;
    // Moves and resizes the window; the outcome is not reported (read it back to verify).
    void setFrame(WindowId window, const QRectF& frame) const;

private:
    QList<WindowSnapshot> captureTogether(const QList<VisibleApp>& apps) const;

    Desktop& m_desktop;
};
