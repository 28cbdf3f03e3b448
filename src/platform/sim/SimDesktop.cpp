/*
 * Simulates a desktop of applications and windows in memory, with one mutex over all its state.
 * Tests change that state directly through the control methods, while the Desktop methods act as
 * requests that are recorded and may be refused, held, timed out or ignored. Most window requests
 * pass admit() first and then lock again to do their work, looking the window up anew. Nothing
 * runs on a timer: appearances and moves back are worked out from the clock whenever a method
 * looks. Helpers ending in "Locked" expect the caller to hold the mutex.
 */
#include "platform/sim/SimDesktop.h"

#include <algorithm>
#include <cmath>

using std::chrono::milliseconds;

namespace {

SimRequest appRequest(SimRequest::Kind kind, const AppHandle& app)
{
    SimRequest request;
    request.kind = kind;
    request.app = app;
    return request;
}

SimRequest windowRequest(SimRequest::Kind kind, WindowId window)
{
    SimRequest request;
    request.kind = kind;
    request.window = window;
    return request;
}

// The largest size of whole steps that fits in `size` (at least one step each way).
QSizeF steppedSize(const QSizeF& size, const QSizeF& step)
{
    // Empty means that either side is zero or less, so the divisions below never divide by zero.
    if (step.isEmpty())
        return size;
    // With steps of 8 by 16, a size of 100 by 50 becomes 96 by 48 (12 and 3 steps), and 5 by 10
    // grows to a single step, 8 by 16.
    return QSizeF(std::max(1.0, std::floor(size.width() / step.width())) * step.width(),
                  std::max(1.0, std::floor(size.height() / step.height())) * step.height());
}

// Gives each attribute its own bit in a window's failingReads, so that several reads can fail
// independently.
unsigned bit(SimAttribute attribute)
{
    return 1u << static_cast<unsigned>(attribute);
}

} // namespace

SimDesktop::SimDesktop(Clock& clock)
    : m_clock(clock)
    , m_screens(defaultScreens())
{
}

SimDesktop::~SimDesktop()
{
    std::lock_guard lock(m_mutex);
    m_closing = true;
    m_released.notify_all();
}

ScreenList SimDesktop::defaultScreens()
{
    // One screen; its second rectangle leaves out the top 25 and ends at the same bottom edge, as
    // 25 + 875 = 900.
    return ScreenList{{ScreenInfo{QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875)}}, 0};
}

// --- Test controls ------------------------------------------------------------------------

AppHandle SimDesktop::addApp(const SimAppSpec& spec, milliseconds appearsAfter)
{
    std::lock_guard lock(m_mutex);
    const AppHandle handle{spec.pid, spec.bundleID};
    // Adding a handle that is already there changes nothing: the first spec, its state and its
    // windows stay, and the new spec and delay are ignored.
    if (appLocked(handle))
        return handle;
    AppState app;
    app.spec = spec;
    app.handle = handle;
    app.appearsAt = nowLocked() + appearsAfter;
    m_apps.push_back(std::move(app));
    return handle;
}

void SimDesktop::removeApp(const AppHandle& app)
{
    std::lock_guard lock(m_mutex);
    removeAppLocked(app);
}

// Returns 0, which admit() reads as "no window", when the application is not there. The delay
// counts from now, not from the moment the application appears; until both moments have passed,
// visibleWindowLocked() does not find the window.
WindowId SimDesktop::addWindow(const AppHandle& app, const SimWindowSpec& spec, milliseconds appearsAfter)
{
    std::lock_guard lock(m_mutex);
    AppState* owner = appLocked(app);
    if (!owner)
        return 0;
    const WindowId id = m_nextWindow++;
    WindowState window;
    window.app = app;
    window.spec = spec;
    window.appearsAt = nowLocked() + appearsAfter;
    m_windows.emplace(id, std::move(window));
    owner->windows.append(id);
    // The front of m_stacking is the topmost window. A window that has not appeared yet already
    // takes its place there, and frontWindowLocked() passes over it until it does.
    m_stacking.prepend(id);
    return id;
}

void SimDesktop::removeWindow(WindowId window)
{
    std::lock_guard lock(m_mutex);
    removeWindowLocked(window);
}

void SimDesktop::setWindowFrame(WindowId window, const QRectF& frame)
{
    std::lock_guard lock(m_mutex);
    if (WindowState* state = windowLocked(window)) {
        state->spec.frame = frame;
        // Drops a pending move back, which would otherwise overwrite the frame just set.
        state->moveBackTo.reset();
    }
}

void SimDesktop::setWindowTitle(WindowId window, const std::optional<QString>& title)
{
    std::lock_guard lock(m_mutex);
    if (WindowState* state = windowLocked(window))
        state->spec.title = title;
}

// Restoring goes through restoreLocked(), so it also ends the application's hidden state.
// Minimizing here leaves the focus alone, unlike setMinimized().
void SimDesktop::setWindowMinimized(WindowId window, bool minimized)
{
    std::lock_guard lock(m_mutex);
    WindowState* state = windowLocked(window);
    if (!state)
        return;
    if (minimized)
        state->spec.minimized = true;
    else
        restoreLocked(*state);
}

void SimDesktop::setWindowWorkspace(WindowId window, qint64 workspace)
{
    std::lock_guard lock(m_mutex);
    if (WindowState* state = windowLocked(window))
        state->spec.workspace = workspace;
}

void SimDesktop::setWorkspaceInView(qint64 workspace)
{
    std::lock_guard lock(m_mutex);
    m_workspaceInView = workspace;
}

void SimDesktop::setWorkspaceNames(const QStringList& names)
{
    std::lock_guard lock(m_mutex);
    m_workspaceNames = names;
}

// Sets the flag alone. The windows keep their minimized state, whereas hide() minimizes them and
// works the flag out from the result.
void SimDesktop::setAppHidden(const AppHandle& app, bool hidden)
{
    std::lock_guard lock(m_mutex);
    if (AppState* state = appLocked(app))
        state->spec.hidden = hidden;
}

// No application, or one that is not there, clears the whole focus. Without a window, the topmost
// standard window that is not minimized is taken, then one of any type; if there is none, the
// application has the focus without a window.
void SimDesktop::setFocus(const std::optional<AppHandle>& app, std::optional<WindowId> window)
{
    std::lock_guard lock(m_mutex);
    if (!app || !appLocked(*app)) {
        m_focusedApp.reset();
        m_focusedWindow.reset();
        return;
    }
    m_focusedApp = app;
    if (!window)
        window = frontWindowLocked(*app, true);
    if (!window)
        window = frontWindowLocked(*app, false);
    m_focusedWindow = window;
}

void SimDesktop::setHung(const AppHandle& app, bool hung)
{
    std::lock_guard lock(m_mutex);
    if (AppState* state = appLocked(app))
        state->hung = hung;
}

void SimDesktop::holdRequests(const AppHandle& app)
{
    std::lock_guard lock(m_mutex);
    if (AppState* state = appLocked(app))
        state->held = true;
}

void SimDesktop::releaseRequests(const AppHandle& app)
{
    std::lock_guard lock(m_mutex);
    if (AppState* state = appLocked(app))
        state->held = false;
    // One condition variable serves all applications, so every waiting request wakes and checks
    // whether its own application is still held.
    m_released.notify_all();
}

void SimDesktop::setWindowListUnreadable(const AppHandle& app, bool unreadable)
{
    std::lock_guard lock(m_mutex);
    if (AppState* state = appLocked(app))
        state->windowListUnreadable = unreadable;
}

void SimDesktop::setRefusesToQuit(const AppHandle& app, bool refuses)
{
    std::lock_guard lock(m_mutex);
    if (AppState* state = appLocked(app))
        state->refusesToQuit = refuses;
}

void SimDesktop::setReadFails(WindowId window, SimAttribute attribute, bool fails)
{
    std::lock_guard lock(m_mutex);
    WindowState* state = windowLocked(window);
    if (!state)
        return;
    if (fails)
        state->failingReads |= bit(attribute);
    else
        state->failingReads &= ~bit(attribute);
}

void SimDesktop::setStubborn(WindowId window, const SimStubbornness& stubbornness)
{
    std::lock_guard lock(m_mutex);
    if (WindowState* state = windowLocked(window)) {
        state->stubbornness = stubbornness;
        // Counting starts afresh, so the new `times` applies to the frame requests that follow,
        // whatever came before.
        state->stubbornCalls = 0;
    }
}

// While this is false, requests are still recorded but change and return nothing; the test
// controls keep working.
void SimDesktop::setTrusted(bool trusted)
{
    std::lock_guard lock(m_mutex);
    m_trusted = trusted;
}

void SimDesktop::setScreens(const ScreenList& screens)
{
    std::lock_guard lock(m_mutex);
    m_screens = screens;
}

// Includes requests that were refused, because they are recorded before any check is made.
QList<SimRequest> SimDesktop::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

QList<SimRequest> SimDesktop::requests(SimRequest::Kind kind) const
{
    std::lock_guard lock(m_mutex);
    QList<SimRequest> result;
    for (const SimRequest& request : m_requests) {
        if (request.kind == kind)
            result.append(request);
    }
    return result;
}

void SimDesktop::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

// Counts an application from addApp() on, even before it appears. isTerminated() does the same, so
// an application that is still starting is not taken for one that has quit.
bool SimDesktop::hasApp(const AppHandle& app) const
{
    std::lock_guard lock(m_mutex);
    return appLocked(app) != nullptr;
}

QList<WindowId> SimDesktop::appWindows(const AppHandle& app) const
{
    std::lock_guard lock(m_mutex);
    const AppState* state = appLocked(app);
    return state ? state->windows : QList<WindowId>{};
}

// Being const, it cannot store the move back as catchUpLocked() does, so it works out the same
// answer without changing the window.
std::optional<QRectF> SimDesktop::windowFrame(WindowId window) const
{
    std::lock_guard lock(m_mutex);
    const WindowState* state = windowLocked(window);
    if (!state)
        return std::nullopt;
    // A move back that is due has happened, whether or not a request has looked since.
    if (state->moveBackTo && nowLocked() >= state->moveBackAt)
        return *state->moveBackTo;
    return state->spec.frame;
}

bool SimDesktop::windowMinimized(WindowId window) const
{
    std::lock_guard lock(m_mutex);
    const WindowState* state = windowLocked(window);
    return state && state->spec.minimized;
}

std::optional<qint64> SimDesktop::windowWorkspace(WindowId window) const
{
    std::lock_guard lock(m_mutex);
    const WindowState* state = windowLocked(window);
    return state ? std::optional<qint64>(state->spec.workspace) : std::nullopt;
}

qint64 SimDesktop::workspaceInView() const
{
    std::lock_guard lock(m_mutex);
    return m_workspaceInView;
}

bool SimDesktop::appHidden(const AppHandle& app) const
{
    std::lock_guard lock(m_mutex);
    const AppState* state = appLocked(app);
    return state && state->spec.hidden;
}

// The stored focus as it is; frontmostApp() and focusedApp() give it only once the application has
// appeared, and focusedApp() also needs the trusted state.
std::optional<AppHandle> SimDesktop::focusedAppState() const
{
    std::lock_guard lock(m_mutex);
    return m_focusedApp;
}

std::optional<WindowId> SimDesktop::focusedWindowState() const
{
    std::lock_guard lock(m_mutex);
    return m_focusedWindow;
}

// --- Desktop: applications -----------------------------------------------------------------

bool SimDesktop::trusted()
{
    std::lock_guard lock(m_mutex);
    return m_trusted;
}

void SimDesktop::setWindowManagerName(const std::optional<QString>& name)
{
    std::lock_guard lock(m_mutex);
    m_windowManagerName = name;
}

std::optional<QString> SimDesktop::windowManagerName()
{
    std::lock_guard lock(m_mutex);
    return m_windowManagerName;
}

QList<RunningApp> SimDesktop::runningApps()
{
    std::lock_guard lock(m_mutex);
    const milliseconds now = nowLocked();
    QList<RunningApp> result;
    for (const AppState& app : m_apps) {
        if (!app.spec.regular || app.appearsAt > now)
            continue;
        const QString name = app.spec.name.isEmpty() ? app.spec.bundleID : app.spec.name;
        result.append(RunningApp{app.handle, name, app.spec.hidden});
    }
    return result;
}

std::optional<AppHandle> SimDesktop::frontmostApp()
{
    std::lock_guard lock(m_mutex);
    if (m_focusedApp && visibleAppLocked(*m_focusedApp))
        return m_focusedApp;
    return std::nullopt;
}

bool SimDesktop::isTerminated(const AppHandle& app)
{
    std::lock_guard lock(m_mutex);
    return appLocked(app) == nullptr;
}

// Does not pass admit(), so a held or hung application neither delays nor refuses it. The same
// goes for hide(), unhide() and terminate(), although terminate() tests for a hung application
// itself.
void SimDesktop::activate(const AppHandle& app)
{
    std::lock_guard lock(m_mutex);
    catchUpLocked();
    record(appRequest(SimRequest::Kind::activate, app));
    AppState* state = visibleAppLocked(app);
    if (!m_trusted || !state)
        return;
    // Must come before the search for a front window, which skips minimized windows and would miss
    // those that hide() had minimized.
    unhideLocked(*state);
    m_focusedApp = app;
    m_focusedWindow = frontWindowLocked(app, true);
    if (!m_focusedWindow)
        m_focusedWindow = frontWindowLocked(app, false);
    if (m_focusedWindow) {
        // Taken out before it is put in front, so that each id stands in m_stacking just once.
        m_stacking.removeAll(*m_focusedWindow);
        m_stacking.prepend(*m_focusedWindow);
    }
}

void SimDesktop::hide(const AppHandle& app)
{
    std::lock_guard lock(m_mutex);
    catchUpLocked();
    record(appRequest(SimRequest::Kind::hide, app));
    AppState* state = visibleAppLocked(app);
    if (!m_trusted || !state)
        return;
    // Stays true only if every window ends up minimized. With two windows, one of which ignores
    // minimizing, the other is minimized but the application does not count as hidden. An
    // application without windows does.
    bool allMinimized = true;
    for (WindowId id : std::as_const(state->windows)) {
        WindowState& window = m_windows.at(id);
        if (window.spec.workspace != everyWorkspace && window.spec.workspace != m_workspaceInView) {
            // Out of sight already: the user keeps it on its own workspace.
            allMinimized = allMinimized && window.spec.minimized;
            continue;
        }
        if (window.stubbornness.ignoresMinimize) {
            allMinimized = allMinimized && window.spec.minimized;
            continue;
        }
        // Only windows minimized by this call get the mark, so unhideLocked() leaves alone those
        // that were minimized before. A second hide() in a row finds them minimized and keeps the
        // marks of the first.
        if (!window.spec.minimized) {
            window.spec.minimized = true;
            window.hiddenByHide = true;
        }
    }
    state->spec.hidden = allMinimized;
    // The focus goes even when some windows stayed in view, and no other application receives it.
    if (m_focusedApp == app) {
        m_focusedApp.reset();
        m_focusedWindow.reset();
    }
}

void SimDesktop::unhide(const AppHandle& app)
{
    std::lock_guard lock(m_mutex);
    catchUpLocked();
    record(appRequest(SimRequest::Kind::unhide, app));
    AppState* state = visibleAppLocked(app);
    if (!m_trusted || !state)
        return;
    unhideLocked(*state);
}

void SimDesktop::terminate(const AppHandle& app)
{
    std::lock_guard lock(m_mutex);
    catchUpLocked();
    record(appRequest(SimRequest::Kind::terminate, app));
    const AppState* state = visibleAppLocked(app);
    // Closing is a polite request: an application that hangs never answers it.
    if (!m_trusted || !state || state->hung || state->refusesToQuit)
        return;
    removeAppLocked(app);
}

// --- Desktop: windows ------------------------------------------------------------------------

std::optional<QList<WindowId>> SimDesktop::windows(const AppHandle& app)
{
    if (!admit(appRequest(SimRequest::Kind::windows, app)))
        return std::nullopt;
    // admit() has released the mutex by the time it returns, so the application may be gone and
    // has to be looked up again. No value means that the list could not be read; an empty list
    // means that no window has appeared.
    std::lock_guard lock(m_mutex);
    AppState* state = visibleAppLocked(app);
    if (!state || state->windowListUnreadable)
        return std::nullopt;
    const milliseconds now = nowLocked();
    QList<WindowId> result;
    for (WindowId id : std::as_const(state->windows)) {
        if (m_windows.at(id).appearsAt <= now)
            result.append(id);
    }
    return result;
}

// Takes no lock itself, as hasApp() and windows() each lock the mutex. Every application that is
// still there gets its own recorded request, and can hold up or time out the whole call.
std::optional<QList<WindowId>> SimDesktop::pooledWindows(const QList<AppHandle>& apps)
{
    QList<WindowId> result;
    for (const AppHandle& app : apps) {
        // A process that has quit meanwhile has no windows left; one that does not answer
        // makes the whole list unreadable, as its own list would be.
        if (!hasApp(app))
            continue;
        const std::optional<QList<WindowId>> windows = this->windows(app);
        if (!windows)
            return std::nullopt;
        result.append(*windows);
    }
    // Window ids grow with every window added: creation order.
    std::sort(result.begin(), result.end());
    return result;
}

std::optional<bool> SimDesktop::isStandard(WindowId window)
{
    if (!admit(windowRequest(SimRequest::Kind::isStandard, window)))
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    const WindowState* state = visibleWindowLocked(window);
    if (!state || readFailsLocked(window, SimAttribute::type))
        return std::nullopt;
    // A transient window is not standard even when its type is normal; frontWindowLocked() applies
    // the same rule.
    return state->spec.type == SimWindowType::normal && !state->spec.transient;
}

std::optional<QString> SimDesktop::title(WindowId window)
{
    if (!admit(windowRequest(SimRequest::Kind::title, window)))
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    const WindowState* state = visibleWindowLocked(window);
    if (!state || readFailsLocked(window, SimAttribute::title))
        return std::nullopt;
    // The spec's title may itself have no value, so the caller gets the same answer for a window
    // without a title as for a failed read.
    return state->spec.title;
}

std::optional<bool> SimDesktop::isMinimized(WindowId window)
{
    if (!admit(windowRequest(SimRequest::Kind::isMinimized, window)))
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    const WindowState* state = visibleWindowLocked(window);
    if (!state || readFailsLocked(window, SimAttribute::minimized))
        return std::nullopt;
    return state->spec.minimized;
}

void SimDesktop::setMinimized(WindowId window, bool minimized)
{
    SimRequest request = windowRequest(SimRequest::Kind::setMinimized, window);
    request.flag = minimized;
    if (!admit(request))
        return;
    std::lock_guard lock(m_mutex);
    WindowState* state = visibleWindowLocked(window);
    if (!state)
        return;
    if (minimized) {
        // Only minimizing is ignored; such a window can still be restored.
        if (state->stubbornness.ignoresMinimize)
            return;
        state->spec.minimized = true;
        // The application keeps the focus without a window; no other window moves up in its place.
        if (m_focusedWindow == window)
            m_focusedWindow.reset();
    } else {
        restoreLocked(*state);
    }
}

std::optional<QRectF> SimDesktop::frame(WindowId window)
{
    if (!admit(windowRequest(SimRequest::Kind::frame, window)))
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    // Time may have passed since admit() caught up, for example while the request was held, so a
    // move back that fell due meanwhile is applied before the frame is read.
    catchUpLocked();
    const WindowState* state = visibleWindowLocked(window);
    if (!state || readFailsLocked(window, SimAttribute::frame))
        return std::nullopt;
    return state->spec.frame;
}

void SimDesktop::setFrame(WindowId window, const QRectF& frame)
{
    SimRequest request = windowRequest(SimRequest::Kind::setFrame, window);
    request.frame = frame;
    if (!admit(request))
        return;
    std::lock_guard lock(m_mutex);
    // Has to run before `before` is taken below; otherwise a move back that is already due would
    // be lost and the window would later return to a place it had left.
    catchUpLocked();
    WindowState* state = visibleWindowLocked(window);
    if (!state)
        return;
    const SimStubbornness& stubbornness = state->stubbornness;
    // A negative `times` means stubborn for good. With 2, the first two calls are stubborn and the
    // third is obeyed.
    const bool stubborn = stubbornness.times < 0 || state->stubbornCalls < stubbornness.times;
    // A new request replaces a pending move back, even when the window then ignores the request
    // itself.
    state->moveBackTo.reset();
    if (!stubborn) {
        state->spec.frame = QRectF(frame.topLeft(), steppedSize(frame.size(), state->spec.sizeStep));
        return;
    }
    ++state->stubbornCalls;
    if (stubbornness.ignoresMoves)
        return;
    const QRectF before = state->spec.frame;
    // A stubborn window takes the requested frame plus its drift, without rounding to whole size
    // steps.
    state->spec.frame = QRectF(frame.topLeft() + stubbornness.drift, frame.size() + stubbornness.sizeDrift);
    if (stubbornness.movesBackAfter) {
        state->moveBackTo = before;
        state->moveBackAt = nowLocked() + *stubbornness.movesBackAfter;
    }
}

// Answers from the state without admit(), so it is neither recorded nor held up. The test for an
// empty step is the one steppedSize() uses to leave sizes alone.
std::optional<QSizeF> SimDesktop::sizeStep(WindowId window)
{
    std::lock_guard lock(m_mutex);
    const WindowState* state = visibleWindowLocked(window);
    if (!state || state->spec.sizeStep.isEmpty())
        return std::nullopt;
    return state->spec.sizeStep;
}

void SimDesktop::raise(WindowId window)
{
    if (!admit(windowRequest(SimRequest::Kind::raise, window)))
        return;
    std::lock_guard lock(m_mutex);
    if (!visibleWindowLocked(window))
        return;
    // Changes the stacking only; the focus stays where it was.
    m_stacking.removeAll(window);
    m_stacking.prepend(window);
}

std::optional<AppHandle> SimDesktop::focusedApp()
{
    std::lock_guard lock(m_mutex);
    if (!m_trusted || !m_focusedApp || !visibleAppLocked(*m_focusedApp))
        return std::nullopt;
    return m_focusedApp;
}

std::optional<WindowId> SimDesktop::focusedWindow(const AppHandle& app)
{
    if (!admit(appRequest(SimRequest::Kind::focusedWindow, app)))
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    // With no focused application, m_focusedApp compares unequal to every handle, so this test
    // covers that case too.
    if (m_focusedApp != app || !m_focusedWindow || !visibleWindowLocked(*m_focusedWindow))
        return std::nullopt;
    return m_focusedWindow;
}

std::optional<WindowId> SimDesktop::mainWindow(const AppHandle& app)
{
    if (!admit(appRequest(SimRequest::Kind::mainWindow, app)))
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    // The topmost standard window that is not minimized, so a dialog in front of it is passed
    // over. There is no fallback to other windows as in activate().
    return frontWindowLocked(app, true);
}

std::optional<Desktop::WorkspacePlace> SimDesktop::workspace(WindowId window)
{
    if (!admit(windowRequest(SimRequest::Kind::workspace, window)))
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    const WindowState* state = visibleWindowLocked(window);
    if (!state)
        return std::nullopt;
    // All three values are read under one lock, so they describe the same moment.
    return WorkspacePlace{state->spec.workspace, m_workspaceInView, m_workspaceNames};
}

void SimDesktop::setWorkspace(WindowId window, qint64 workspace)
{
    SimRequest request = windowRequest(SimRequest::Kind::setWorkspace, window);
    request.workspace = workspace;
    if (!admit(request))
        return;
    std::lock_guard lock(m_mutex);
    WindowState* state = visibleWindowLocked(window);
    if (state && !state->stubbornness.ignoresWorkspaceMoves)
        state->spec.workspace = workspace;
}

ScreenList SimDesktop::screens()
{
    std::lock_guard lock(m_mutex);
    return m_screens;
}

// --- Internals -------------------------------------------------------------------------------

bool SimDesktop::admit(SimRequest request)
{
    // Decides whether a request reaches the application: it is recorded, checked, held as long as
    // the application is held, and timed out if the application hangs. The caller must not hold
    // the mutex, and must look its window up again after a true result.
    std::unique_lock lock(m_mutex);
    catchUpLocked();
    if (request.window != 0) {
        // Requests about a window arrive without an application; filling in the owner lets the
        // checks below apply to it and shows it in the record.
        if (const WindowState* window = windowLocked(request.window))
            request.app = window->app;
    }
    // Copied first, because the request is moved into the record below.
    const AppHandle app = request.app;
    const WindowId window = request.window;
    record(std::move(request));

    if (!m_trusted || !visibleAppLocked(app) || (window != 0 && !visibleWindowLocked(window)))
        return false;
    // Waiting releases the mutex, so other threads can still change the desktop and release or
    // remove the application. Removal ends the wait as well.
    m_released.wait(lock, [&] {
        const AppState* state = appLocked(app);
        return m_closing || !state || !state->held;
    });
    // Looked up afresh, as the application may have been removed during the wait. The hung state
    // is also read only now, so it counts even if it was set while the request was held.
    const AppState* state = visibleAppLocked(app);
    if (!state)
        return false;
    if (state->hung) {
        // Sleeping without the mutex leaves the desktop usable by other threads for the whole
        // time-out.
        lock.unlock();
        m_clock.sleepFor(requestTimeout());
        return false;
    }
    return true;
}

void SimDesktop::record(SimRequest request)
{
    // The moment of asking, before any hold or time-out in admit().
    request.at = nowLocked();
    m_requests.append(std::move(request));
}

// Applies the moves back that are due. A frame set at 1000 ms that moves back after 200 ms stays
// until 1199 and is replaced by the old one from 1200 on, at the next request that looks.
void SimDesktop::catchUpLocked()
{
    const milliseconds now = nowLocked();
    for (auto& [id, window] : m_windows) {
        if (window.moveBackTo && now >= window.moveBackAt) {
            window.spec.frame = *window.moveBackTo;
            window.moveBackTo.reset();
        }
    }
}

milliseconds SimDesktop::nowLocked() const
{
    // Monotonic time, so changing the clock's wall time neither makes windows appear nor moves
    // them back.
    return m_clock.monotonic();
}

SimDesktop::AppState* SimDesktop::appLocked(const AppHandle& app)
{
    auto found = std::find_if(m_apps.begin(), m_apps.end(),
                              [&](const AppState& state) { return state.handle == app; });
    return found == m_apps.end() ? nullptr : &*found;
}

const SimDesktop::AppState* SimDesktop::appLocked(const AppHandle& app) const
{
    return const_cast<SimDesktop*>(this)->appLocked(app);
}

// Visible means that the moment of appearing has come; a hidden application still counts.
SimDesktop::AppState* SimDesktop::visibleAppLocked(const AppHandle& app)
{
    AppState* state = appLocked(app);
    return state && state->appearsAt <= nowLocked() ? state : nullptr;
}

SimDesktop::WindowState* SimDesktop::windowLocked(WindowId window)
{
    auto found = m_windows.find(window);
    return found == m_windows.end() ? nullptr : &found->second;
}

const SimDesktop::WindowState* SimDesktop::windowLocked(WindowId window) const
{
    return const_cast<SimDesktop*>(this)->windowLocked(window);
}

// Needs both the window and its owner to have appeared. Minimized windows and those on other
// workspaces count as well.
SimDesktop::WindowState* SimDesktop::visibleWindowLocked(WindowId window)
{
    WindowState* state = windowLocked(window);
    if (!state || state->appearsAt > nowLocked() || !visibleAppLocked(state->app))
        return nullptr;
    return state;
}

bool SimDesktop::readFailsLocked(WindowId window, SimAttribute attribute)
{
    const WindowState* state = windowLocked(window);
    return state && (state->failingReads & bit(attribute)) != 0;
}

std::optional<WindowId> SimDesktop::frontWindowLocked(const AppHandle& app, bool standardOnly) const
{
    const milliseconds now = nowLocked();
    for (WindowId id : m_stacking) {
        // at() throws for an unknown id, so m_stacking may hold only ids that are in m_windows;
        // addWindow() and removeWindowLocked() change both together.
        const WindowState& window = m_windows.at(id);
        if (!(window.app == app) || window.appearsAt > now || window.spec.minimized)
            continue;
        if (standardOnly && (window.spec.type != SimWindowType::normal || window.spec.transient))
            continue;
        return id;
    }
    return std::nullopt;
}

void SimDesktop::restoreLocked(WindowState& window)
{
    window.spec.minimized = false;
    // Without this, a window hidden by hide(), restored and then minimized by a request would
    // wrongly come back at the next unhide.
    window.hiddenByHide = false;
    // An application with a restored window is no longer hidden.
    if (AppState* owner = appLocked(window.app))
        owner->spec.hidden = false;
}

// Restores only the windows that hide() minimized and clears their marks; a window minimized in
// another way stays so, although the application no longer counts as hidden.
void SimDesktop::unhideLocked(AppState& app)
{
    for (WindowId id : std::as_const(app.windows)) {
        WindowState& window = m_windows.at(id);
        if (window.hiddenByHide) {
            window.spec.minimized = false;
            window.hiddenByHide = false;
        }
    }
    app.spec.hidden = false;
}

void SimDesktop::removeAppLocked(const AppHandle& app)
{
    AppState* state = appLocked(app);
    if (!state)
        return;
    // A copy, because removeWindowLocked() takes each id out of the application's own list while
    // this loop runs.
    const QList<WindowId> windows = state->windows;
    for (WindowId id : windows)
        removeWindowLocked(id);
    m_apps.erase(std::find_if(m_apps.begin(), m_apps.end(),
                              [&](const AppState& candidate) { return candidate.handle == app; }));
    if (m_focusedApp == app) {
        m_focusedApp.reset();
        m_focusedWindow.reset();
    }
    // Requests held for the application fail now instead of waiting for a release.
    m_released.notify_all();
}

void SimDesktop::removeWindowLocked(WindowId window)
{
    auto found = m_windows.find(window);
    if (found == m_windows.end())
        return;
    // The owner is found through the window's entry, so this has to happen before the entry is
    // erased. The id must leave the owner's list, m_windows and m_stacking together, as other
    // methods look ids from those lists up with at().
    if (AppState* owner = appLocked(found->second.app))
        owner->windows.removeAll(window);
    m_windows.erase(found);
    m_stacking.removeAll(window);
    // Only the window focus is cleared; the application stays focused.
    if (m_focusedWindow == window)
        m_focusedWindow.reset();
}
