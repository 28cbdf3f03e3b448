#pragma once

#include "platform/PlatformTypes.h"

#include <QSizeF>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

// The desktop as the window engine sees it: other applications and their top-level
// windows, read and moved through the window manager. Two implementations exist: x11/
// (the real X11 desktop through xcb and EWMH) and sim/ (an in-memory desktop for tests).
//
// Every method may be called from any thread, also concurrently (capture fans out per
// application). Every request that waits for an answer is bounded by requestTimeout();
// a request that fails or times out returns nothing.
class Desktop {
public:
    virtual ~Desktop() = default;

    // How long one request may wait for its answer.
    static constexpr std::chrono::milliseconds defaultRequestTimeout{1000};
    virtual std::chrono::milliseconds requestTimeout() const { return defaultRequestTimeout; }

    // Whether windows can be read and moved at all: a display is open and its window
    // manager speaks EWMH.
    virtual bool trusted() = 0;
    // The running window manager's own name ("Openbox"), for diagnostics; nothing when
    // there is none or it does not say.
    virtual std::optional<QString> windowManagerName() { return std::nullopt; }

    // --- Applications -------------------------------------------------------------
    // The running regular applications in the platform's order (oldest first). Quorvant's
    // own windows never count.
    virtual QList<RunningApp> runningApps() = 0;
    // The application of the active window, if any.
    virtual std::optional<AppHandle> frontmostApp() = 0;
    // True once the application has no window left.
    virtual bool isTerminated(const AppHandle& app) = 0;
    virtual void activate(const AppHandle& app) = 0;
    // Minimises every window of the application on the workspace in view (or on all of them)
    // and remembers that Quorvant hid them; its windows on other workspaces are left alone.
    virtual void hide(const AppHandle& app) = 0;
    // Maps back the windows Quorvant hid.
    virtual void unhide(const AppHandle& app) = 0;
    // Asks every window of the application that accepts a close request to close; never a
    // signal. A window that takes no close request is left alone (closing it would kill it).
    virtual void terminate(const AppHandle& app) = 0;

    // --- Windows --------------------------------------------------------------------
    // The application's top-level windows in the application's order (every kind, also
    // dialogs); nothing when the list cannot be read.
    virtual std::optional<QList<WindowId>> windows(const AppHandle& app) = 0;
    // The top-level windows of all of `apps` together (the processes of one identity: on this
    // desktop an application is its identity, and a terminal may run one process per window),
    // in the platform's window order, oldest first; nothing when a list cannot be read.
    virtual std::optional<QList<WindowId>> pooledWindows(const QList<AppHandle>& apps) = 0;
    // A normal, non-transient top-level window.
    virtual std::optional<bool> isStandard(WindowId window) = 0;
    virtual std::optional<QString> title(WindowId window) = 0;
    // Minimised by the user or by hide(); a window that is only out of sight on another
    // workspace is not.
    virtual std::optional<bool> isMinimized(WindowId window) = 0;
    virtual void setMinimized(WindowId window, bool minimized) = 0;
    // The outer frame (decorations included) in the window coordinate convention.
    virtual std::optional<QRectF> frame(WindowId window) = 0;
    // Moves and resizes the outer frame; maximised and full-screen states are removed
    // first. The window manager applies it asynchronously.
    virtual void setFrame(WindowId window, const QRectF& frame) = 0;
    // The steps in which the window's size changes (a terminal's character cell): the window
    // manager rounds a requested size to them. Nothing when the window takes any size or the
    // hints cannot be read.
    virtual std::optional<QSizeF> sizeStep(WindowId window) = 0;
    virtual void raise(WindowId window) = 0;
    // The application that has the keyboard focus, system-wide.
    virtual std::optional<AppHandle> focusedApp() = 0;
    // The application's focused window (only while it has the focus).
    virtual std::optional<WindowId> focusedWindow(const AppHandle& app) = 0;
    // The application's front-most standard window.
    virtual std::optional<WindowId> mainWindow(const AppHandle& app) = 0;

    // --- Workspaces -------------------------------------------------------------------
    // A window's workspace number when it shows on every workspace.
    static constexpr qint64 everyWorkspace = -1;
    // Where a window is among the workspaces: its own (a number from 0, or everyWorkspace) and
    // the one in view when it was read, with the workspaces' names as they were then.
    struct WorkspacePlace {
        qint64 workspace = 0;
        qint64 inView = 0;
        // The names of the workspaces, by number, where the window manager names them; empty
        // where it names none. A window manager may number its workspaces anew as it adds and
        // drops them (a tiling one drops an emptied one), while a name stays with its workspace.
        QStringList names;

        // On the workspace in view, or on all of them.
        bool shown() const { return workspace == everyWorkspace || workspace == inView; }
        // The name of the window's workspace; nothing when it has none (or is every workspace).
        std::optional<QString> name() const;
        bool operator==(const WorkspacePlace&) const = default;
    };
    // Nothing where the desktop has no workspaces, or the window's cannot be read.
    virtual std::optional<WorkspacePlace> workspace(WindowId window)
    {
        Q_UNUSED(window);
        return std::nullopt;
    }
    // Asks the window manager to put the window on `workspace` (a number, or everyWorkspace).
    // Where the desktop has no workspaces it does nothing.
    virtual void setWorkspace(WindowId window, qint64 workspace)
    {
        Q_UNUSED(window);
        Q_UNUSED(workspace);
    }

    // --- Many windows at once -----------------------------------------------------------
    // Each method below gives the same answers as the one-window methods above called in a
    // loop, which is what they do unless a desktop can do better: the X11 desktop sends every
    // request of the batch before it waits for the first answer.

    // What a desktop reads of a window to move it (its decorations, say), kept by a reading
    // so that setFrames need not read it again; each desktop knows its own.
    struct MoveBasis {
        virtual ~MoveBasis() = default;
    };
    // What readWindows found out about one window; each part only when it was asked for and
    // could be read.
    struct WindowReading {
        std::optional<bool> standard;
        std::optional<bool> minimized;
        std::optional<QRectF> frame;
        std::optional<QString> title;
        std::optional<WorkspacePlace> workspace;
        std::shared_ptr<const MoveBasis> moveBasis;
    };
    enum ReadPart {
        standardPart = 1,   // isStandard
        minimizedPart = 2,  // isMinimized
        framePart = 4,      // frame
        titlePart = 8,      // title
        workspacePart = 16, // workspace
        movePart = 32,      // moveBasis, where the desktop reads something to move a window
    };
    // One window and the parts (ReadPart flags) asked about it.
    struct WindowRead {
        WindowId window = 0;
        int parts = 0;
    };
    // The asked parts of every window, in the order given.
    virtual QList<WindowReading> readWindows(const QList<WindowRead>& reads);
    // Reads whose answers are taken later, by a caller that has something to do before it
    // needs them.
    class PendingReadings {
    public:
        virtual ~PendingReadings() = default;
        // readWindows' answers to the reads; once. Lives no longer than its desktop.
        virtual QList<WindowReading> take() = 0;
    };
    // Sends `reads` and returns at once. Where the display server answers every read (X11) the
    // requests go out now, so they are answered before any request made after this call, a
    // move too; elsewhere the windows are read when the answers are taken.
    virtual std::unique_ptr<PendingReadings> sendReads(const QList<WindowRead>& reads);
    // The same parts of every window.
    QList<WindowReading> readWindows(const QList<WindowId>& windows, int parts);
    // The windows of each group of processes of one application: windows() for a group of
    // one, pooledWindows() otherwise.
    virtual QList<std::optional<QList<WindowId>>> windowsOfEach(const QList<QList<AppHandle>>& groups);
    // The same, standard windows only (isStandard); a window whose kind cannot be read is left
    // out, and a list that cannot be read is empty.
    QList<QList<WindowId>> standardWindowsOfEach(const QList<QList<AppHandle>>& groups);
    // standardWindowsOfEach with `parts.at(g)` (ReadPart flags) of group g's windows read as
    // sendReads reads them: the reads of the groups before `split` and those of the others are
    // taken apart, so a caller can act on the first before the others have come. A desktop
    // that can (X11) asks for the windows it already knows along with the list, so that their
    // answers come without waiting for it.
    struct ListedReads {
        QList<QList<WindowId>> windows;          // each group's standard windows
        std::unique_ptr<PendingReadings> first;  // every window of the groups before `split`, in order
        std::unique_ptr<PendingReadings> others; // every window of the other groups, in order
    };
    virtual ListedReads sendListedReads(const QList<QList<AppHandle>>& groups, const QList<int>& parts, qsizetype split);
    // setFrame for each window, in the order given.
    void setFrames(const QList<std::pair<WindowId, QRectF>>& frames) { setFrames(frames, {}); }
    // The same, where `asRead` holds for each window (in the same order) what readWindows read
    // of it with movePart, which the desktop then does not read again; empty: nothing read.
    virtual void setFrames(const QList<std::pair<WindowId, QRectF>>& frames, const QList<WindowReading>& asRead);
    // setWorkspace for each window, in the order given.
    virtual void setWorkspaces(const QList<std::pair<WindowId, qint64>>& workspaces);
    // unhide for each application.
    virtual void unhideAll(const QList<AppHandle>& apps);

    // Whether a read about an application's windows can wait on that application (it answers
    // through the application itself), so that reading several applications is best done one
    // thread per application: a hung one then holds up only its own reads. Where the display
    // server answers every read, as on X11, one batch for all of them is quickest.
    virtual bool readsWaitOnApps() const { return true; }

    // --- Screens ----------------------------------------------------------------------
    virtual ScreenList screens() = 0;
};
