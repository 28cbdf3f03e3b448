#pragma once

#include "platform/Clock.h"
#include "platform/Desktop.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

// The kinds of top-level window the simulated desktop knows. Only a `normal` window that is
// not transient counts as a standard window.
enum class SimWindowType {
    normal,
    dialog,
    sheet,
    floating
};

// The window attributes whose reads can be made to fail (SimDesktop::setReadFails).
enum class SimAttribute {
    type,
    title,
    minimized,
    frame
};

// A window as a test creates it.
struct SimWindowSpec {
    std::optional<QString> title;     // nothing: the window has no title at all
    QRectF frame{100, 100, 400, 300}; // the outer frame
    SimWindowType type = SimWindowType::normal;
    bool transient = false; // transient for another window: never standard
    bool minimized = false;
    // Its workspace: a number from 0, or Desktop::everyWorkspace.
    qint64 workspace = 0;
    // The steps its size moves in, as a terminal's character cell: a requested size is
    // rounded down to them. Empty: any size.
    QSizeF sizeStep = {};
};

// An application as a test creates it. `pid` 0 models windows that carry no process id;
// such an application is known by (0, identity) only.
struct SimAppSpec {
    qint64 pid = 0;
    QString bundleID;    // empty: the application has no identity
    QString name;        // empty: the identity serves as the name
    bool regular = true; // false: never listed by runningApps() (no ordinary window)
    bool hidden = false;
};

// How a window reacts to setFrame() when it does not simply obey. The first `times` calls
// (every call when negative) behave as described; later calls are obeyed exactly.
struct SimStubbornness {
    bool ignoresMoves = false; // the frame stays as it was
    QPointF drift;             // the window lands this far off the requested origin
    QSizeF sizeDrift{0, 0};    // and this much larger (negative: smaller)
    // After this much clock time the window moves back to the frame it had before the call.
    std::optional<std::chrono::milliseconds> movesBackAfter;
    int times = -1;
    // Requests to minimise it (hide, setMinimized) are ignored, as a tiling window manager
    // ignores them for the windows it tiles. Not limited by `times`.
    bool ignoresMinimize = false;
    // Requests to move it to another workspace are ignored. Not limited by `times`.
    bool ignoresWorkspaceMoves = false;
};

// One request that reached the simulated desktop, in arrival order.
struct SimRequest {
    enum class Kind {
        windows,
        isStandard,
        title,
        isMinimized,
        frame,
        focusedWindow,
        mainWindow,
        workspace, // reads
        setMinimized,
        setFrame,
        raise,
        setWorkspace, // writes
        activate,
        hide,
        unhide,
        terminate, // actions
    };
    Kind kind = Kind::windows;
    AppHandle app;                   // the application asked (a window's owner)
    WindowId window = 0;             // 0 for application requests
    QRectF frame;                    // setFrame: the requested frame
    bool flag = false;               // setMinimized: the requested state
    qint64 workspace = 0;            // setWorkspace: the requested workspace
    std::chrono::milliseconds at{0}; // the clock's monotonic reading on arrival

    bool operator==(const SimRequest&) const = default;
};

// An in-memory desktop for tests, screenshots and demos: applications with windows,
// minimized and hidden states, focus, a stacking order and screens, with failures on
// demand. Thread-safe; time comes from the Clock it was given, so with a FakeClock
// time-outs and delayed effects cost no real time.
//
// The model, as the window engine sees it through Desktop:
// - runningApps() lists the regular applications in the order they were added; listing
//   never fails. trusted() is a flag (default true); while it is false every window request
//   fails and the actions (activate, hide, unhide, terminate) do nothing.
// - windows(app) gives every window of the application (dialogs too) in creation order;
//   pooledWindows(apps) those of several applications together, also in creation order.
// - hide() minimizes the application's windows, remembers which ones and marks it hidden
//   (unless a window ignores being minimised);
//   unhide() restores exactly those; activate() unhides, focuses the application and raises
//   its front-most restored window; terminate() closes the application (it disappears and
//   isTerminated() turns true) unless it refuses to quit or hangs.
// - mainWindow() is the front-most restored standard window in the stacking order; raise()
//   brings a window to the front; new windows open in front.
// - Workspaces: every window is on one (SimWindowSpec::workspace, 0 unless set) or on all;
//   workspace 0 is in view until setWorkspaceInView(). hide() minimises only the windows
//   shown on the workspace in view; setWorkspace() moves a window to another one. The
//   workspaces have no names until setWorkspaceNames().
//
// Test controls (none of them is recorded as a request, none of them fails):
// - addApp / removeApp, addWindow / removeWindow; `appearsAfter` keeps an application or a
//   window out of sight until that much clock time has passed (a launch, a late window).
// - setWindowFrame / setWindowTitle / setWindowMinimized / setWindowWorkspace (the user
//   acting), setWorkspaceInView, setWorkspaceNames, setAppHidden, setFocus.
// - setHung(app): every request to the application (its window list, its windows' reads and
//   writes, its focused and main window) waits requestTimeout() on the clock and then fails;
//   it does not quit when asked. The window manager still lists, hides, unhides and
//   activates it.
// - holdRequests(app) / releaseRequests(app): requests to the application block for real
//   until released (for showing that callers do not wait for one application in turn).
// - setWindowListUnreadable(app): its window list read fails at once.
// - setReadFails(window, attribute): that read of the window fails at once.
// - setStubborn(window, SimStubbornness): setFrame is ignored, lands off, or is undone later;
//   minimising and moves to another workspace can be ignored too.
// - setRefusesToQuit(app), setTrusted, setScreens, setWindowManagerName (none until set).
// - requests() / requests(kind) / clearRequests(): every request in arrival order with the
//   clock time it arrived, so tests can assert what was asked, of whom, in which order.
// - Inspection without side effects: hasApp, appWindows, windowFrame, windowMinimized,
//   appHidden, focus.
class SimDesktop final : public Desktop {
public:
    explicit SimDesktop(Clock& clock);
    ~SimDesktop() override;

    SimDesktop(const SimDesktop&) = delete;
    SimDesktop& operator=(const SimDesktop&) = delete;

    // One screen of 1440 x 900 with a 25-point panel at the top, until setScreens().
    static ScreenList defaultScreens();

    // --- Test controls ----------------------------------------------------------------
    // Adding an application whose handle already exists returns that application unchanged
    // (two processes without pid and with one identity are one application on X11 too).
    AppHandle addApp(const SimAppSpec& spec,
                     std::chrono::milliseconds appearsAfter = std::chrono::milliseconds{0});
    void removeApp(const AppHandle& app);
    // 0 when the application is unknown.
    WindowId addWindow(const AppHandle& app, const SimWindowSpec& spec,
                       std::chrono::milliseconds appearsAfter = std::chrono::milliseconds{0});
    void removeWindow(WindowId window);

    void setWindowFrame(WindowId window, const QRectF& frame);
    void setWindowTitle(WindowId window, const std::optional<QString>& title);
    void setWindowMinimized(WindowId window, bool minimized);
    void setWindowWorkspace(WindowId window, qint64 workspace);
    void setWorkspaceInView(qint64 workspace);
    // The workspaces' names by number, as a window manager publishes them (none: empty).
    void setWorkspaceNames(const QStringList& names);
    void setAppHidden(const AppHandle& app, bool hidden);
    // Nothing: no application has the focus. Without a window the application's front-most
    // restored window takes it.
    void setFocus(const std::optional<AppHandle>& app, std::optional<WindowId> window = std::nullopt);

    void setHung(const AppHandle& app, bool hung);
    void holdRequests(const AppHandle& app);
    void releaseRequests(const AppHandle& app);
    void setWindowListUnreadable(const AppHandle& app, bool unreadable);
    void setRefusesToQuit(const AppHandle& app, bool refuses);
    void setReadFails(WindowId window, SimAttribute attribute, bool fails = true);
    void setStubborn(WindowId window, const SimStubbornness& stubbornness);
    void setTrusted(bool trusted);
    void setScreens(const ScreenList& screens);
    void setWindowManagerName(const std::optional<QString>& name);

    QList<SimRequest> requests() const;
    QList<SimRequest> requests(SimRequest::Kind kind) const;
    void clearRequests();

    bool hasApp(const AppHandle& app) const;
    // Every window of the application in creation order, also those not yet in sight.
    QList<WindowId> appWindows(const AppHandle& app) const;
    std::optional<QRectF> windowFrame(WindowId window) const;
    bool windowMinimized(WindowId window) const;
    // Nothing for an unknown window.
    std::optional<qint64> windowWorkspace(WindowId window) const;
    qint64 workspaceInView() const;
    bool appHidden(const AppHandle& app) const;
    std::optional<AppHandle> focusedAppState() const;
    std::optional<WindowId> focusedWindowState() const;

    // --- Desktop ------------------------------------------------------------------------
    bool trusted() override;
    std::optional<QString> windowManagerName() override;
    QList<RunningApp> runningApps() override;
    std::optional<AppHandle> frontmostApp() override;
    bool isTerminated(const AppHandle& app) override;
    void activate(const AppHandle& app) override;
    void hide(const AppHandle& app) override;
    void unhide(const AppHandle& app) override;
    void terminate(const AppHandle& app) override;

    std::optional<QList<WindowId>> windows(const AppHandle& app) override;
    std::optional<QList<WindowId>> pooledWindows(const QList<AppHandle>& apps) override;
    std::optional<bool> isStandard(WindowId window) override;
    std::optional<QString> title(WindowId window) override;
    std::optional<bool> isMinimized(WindowId window) override;
    void setMinimized(WindowId window, bool minimized) override;
    std::optional<QRectF> frame(WindowId window) override;
    void setFrame(WindowId window, const QRectF& frame) override;
    std::optional<QSizeF> sizeStep(WindowId window) override;
    void raise(WindowId window) override;
    std::optional<AppHandle> focusedApp() override;
    std::optional<WindowId> focusedWindow(const AppHandle& app) override;
    std::optional<WindowId> mainWindow(const AppHandle& app) override;
    std::optional<WorkspacePlace> workspace(WindowId window) override;
    void setWorkspace(WindowId window, qint64 workspace) override;

    ScreenList screens() override;

private:
    struct AppState {
        SimAppSpec spec;
        AppHandle handle;
        std::chrono::milliseconds appearsAt{0};
        QList<WindowId> windows;
        bool hung = false;
        bool held = false;
        bool windowListUnreadable = false;
        bool refusesToQuit = false;
    };
    struct WindowState {
        AppHandle app;
        SimWindowSpec spec;
        std::chrono::milliseconds appearsAt{0};
        unsigned failingReads = 0; // bit per SimAttribute
        SimStubbornness stubbornness;
        int stubbornCalls = 0;
        bool hiddenByHide = false;
        std::optional<QRectF> moveBackTo;
        std::chrono::milliseconds moveBackAt{0};
    };

    // Records the request and waits as a held or hung application would. True when the
    // request may go on; false when it fails (unknown target, not trusted, hung).
    bool admit(SimRequest request);
    void record(SimRequest request);

    void catchUpLocked();
    std::chrono::milliseconds nowLocked() const;
    AppState* appLocked(const AppHandle& app);
    const AppState* appLocked(const AppHandle& app) const;
    AppState* visibleAppLocked(const AppHandle& app);
    WindowState* windowLocked(WindowId window);
    const WindowState* windowLocked(WindowId window) const;
    WindowState* visibleWindowLocked(WindowId window);
    bool readFailsLocked(WindowId window, SimAttribute attribute);
    std::optional<WindowId> frontWindowLocked(const AppHandle& app, bool standardOnly) const;
    void restoreLocked(WindowState& window);
    void unhideLocked(AppState& app);
    void removeAppLocked(const AppHandle& app);
    void removeWindowLocked(WindowId window);

    Clock& m_clock;
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    std::vector<AppState> m_apps; // the platform's order
    std::map<WindowId, WindowState> m_windows;
    QList<WindowId> m_stacking; // front first
    std::optional<AppHandle> m_focusedApp;
    std::optional<WindowId> m_focusedWindow;
    ScreenList m_screens;
    qint64 m_workspaceInView = 0;
    QStringList m_workspaceNames;
    bool m_trusted = true;
    std::optional<QString> m_windowManagerName;
    bool m_closing = false;
    WindowId m_nextWindow = 0x400001;
    QList<SimRequest> m_requests;
};
