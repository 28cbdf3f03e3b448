#include "platform/x11/X11Desktop.h"

#include "platform/CurrentDesktopEntries.h"
#include "platform/x11/ClientWindowReader.h"
#include "platform/x11/QtScreenList.h"
#include "platform/x11/UsableArea.h"
#include "platform/x11/WindowBatch.h"
#include "platform/x11/X11Connection.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QMutexLocker>
#include <QPointer>
#include <QSemaphore>
#include <QSet>
#include <QSocketNotifier>
#include <QThread>

#include <array>
#include <atomic>
#include <cmath>
#include <mutex>

namespace {

using Clock = X11Connection::Clock;

// EWMH: requests from a pager or a tool acting for the user are honoured without the
// focus-stealing checks applied to applications.
constexpr uint32_t sourcePager = 2;
constexpr uint32_t iconicState = 3; // ICCCM WM_CHANGE_STATE argument
constexpr uint32_t stateRemove = 0; // _NET_WM_STATE action
constexpr uint32_t stackAbove = 0;  // _NET_RESTACK_WINDOW detail
constexpr uint32_t northWestGravity = 1;
constexpr uint32_t staticGravity = 10;
constexpr uint32_t moveResizeAll = (1u << 8) | (1u << 9) | (1u << 10) | (1u << 11);

// "host:display.screen" without the screen and without the "unix" host, so that two ways of
// naming one display compare equal.
QByteArray normalizedDisplay(QByteArray name)
{
    if (name.startsWith("unix:"))
        name.remove(0, 4);
    const qsizetype colon = name.lastIndexOf(':');
    const qsizetype dot = name.indexOf('.', colon < 0 ? 0 : colon);
    if (dot >= 0)
        name.truncate(dot);
    return name;
}

} // namespace

class X11Desktop::Impl {
public:
    Impl(const QByteArray& displayName, std::shared_ptr<const CurrentDesktopEntries> desktopEntries,
         std::chrono::milliseconds timeout)
        : display(displayName.isEmpty() ? qgetenv("DISPLAY") : displayName)
        , connection(display, timeout)
        , entries(desktopEntries
                      ? std::move(desktopEntries)
                      : std::make_shared<const CurrentDesktopEntries>(DesktopEntries::dataDirsFromEnvironment()))
        , reader(connection, *entries)
    {
        connection.setEventHandler([this](const xcb_generic_event_t& event) {
            noteTrustChange(event);
            noteReservationChange(event);
            reader.handleEvent(event);
        });
        // The reader asks for word of property changes on every client window it reads; taken
        // off the connection as they come, they never pile up while the desktop is not used.
        QCoreApplication* application = QCoreApplication::instance();
        if (connection.isOpen() && application && QThread::currentThread() == application->thread()) {
            notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection.raw()), QSocketNotifier::Read);
            QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [this] { connection.readEvents(); });
        }
    }

    ~Impl()
    {
        if (screenList)
            screenList->deleteLater();
        // It goes before the connection whose socket it watches; from its own thread only.
        if (notifier && notifier->thread() != QThread::currentThread()) {
            QObject::disconnect(notifier.get(), nullptr, nullptr, nullptr);
            notifier.release()->deleteLater();
        }
    }

    // The windows of any of `apps` among `clients`, in the clients' order. This program's own
    // windows belong to no application here.
    static QList<ClientWindow> windowsOf(const QList<ClientWindow>& clients, const QList<AppHandle>& apps)
    {
        QList<ClientWindow> result;
        for (const ClientWindow& window : clients) {
            if (window.ownProcess)
                continue;
            for (const AppHandle& app : apps) {
                if (window.pid == app.pid && window.identity == app.bundleID) {
                    result.append(window);
                    break;
                }
            }
        }
        return result;
    }

    static QList<ClientWindow> windowsOf(const QList<ClientWindow>& clients, const AppHandle& app)
    {
        return windowsOf(clients, QList<AppHandle>{app});
    }

    static QList<xcb_window_t> idsOf(const QList<ClientWindow>& windows)
    {
        QList<xcb_window_t> ids;
        ids.reserve(windows.size());
        for (const ClientWindow& window : windows)
            ids.append(window.id);
        return ids;
    }

    std::optional<ClientWindow> activeClient()
    {
        if (!connection.isOpen())
            return std::nullopt;
        const auto deadline = connection.deadline();
        // Asked for first, so that its answer comes with the client list's.
        const auto activeCookie = connection.requestProperty(connection.root(),
                                                             connection.atom(X11Connection::NET_ACTIVE_WINDOW), 1);
        const auto clients = reader.clients(ClientWindowReader::Order::oldestFirst, deadline);
        const QList<uint32_t> active = X11Connection::cardinals(connection.propertyReply(activeCookie, deadline).get());
        if (!clients || active.isEmpty() || active.first() == XCB_WINDOW_NONE)
            return std::nullopt;
        for (const ClientWindow& window : *clients) {
            if (window.id == active.first() && !window.ownProcess)
                return window;
        }
        return std::nullopt;
    }

    struct Stacked {
        xcb_window_t id = XCB_WINDOW_NONE;
        bool minimized = false;
    };

    // The application's standard windows from the top of the stack down, with their
    // minimised state; windows that cannot be read are left out.
    QList<Stacked> standardFromTop(const AppHandle& app)
    {
        const auto deadline = connection.deadline();
        const auto stacking = reader.clients(ClientWindowReader::Order::bottomToTop, deadline);
        if (!stacking)
            return {};
        QList<xcb_window_t> mine;
        for (const ClientWindow& window : windowsOf(*stacking, app)) {
            if (window.standard)
                mine.prepend(window.id);
        }
        const auto states = reader.states(mine, ClientWindowReader::minimizedPart, deadline);
        QList<Stacked> result;
        for (xcb_window_t id : mine) {
            const auto it = states.constFind(id);
            if (it != states.constEnd())
                result.append(Stacked{id, it->minimized});
        }
        return result;
    }

    void minimize(xcb_window_t window) const
    {
        connection.sendToRoot(window, connection.atom(X11Connection::WM_CHANGE_STATE), {iconicState, 0, 0, 0, 0});
    }

    // Mapping an iconic window asks the window manager to restore it (ICCCM); openbox also
    // raises and focuses it.
    void restore(xcb_window_t window) const { connection.mapWindow(window); }

    bool sameDisplayAsQt() const
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return false;
        return normalizedDisplay(display) == normalizedDisplay(qgetenv("DISPLAY"));
    }

    // Qt's screen list is followed by an object on the application's thread; the first call
    // from another thread has it made there and waits (bounded) for its first copy.
    ScreenList screens()
    {
        std::shared_ptr<QtScreenList::Snapshot> snapshot;
        {
            std::lock_guard lock(screensMutex);
            if (!screenSnapshot && !pendingList) {
                if (!qGuiApp || !sameDisplayAsQt())
                    return {};
                if (QThread::currentThread() == qGuiApp->thread()) {
                    screenList = new QtScreenList;
                    screenSnapshot = screenList->snapshot();
                } else {
                    auto pending = std::make_shared<PendingList>();
                    QMetaObject::invokeMethod(
                        qGuiApp, [pending] {
                            pending->list = new QtScreenList;
                            pending->snapshot = pending->list->snapshot();
                            pending->done.release();
                        },
                        Qt::QueuedConnection);
                    pendingList = pending;
                }
            }
            if (!screenSnapshot) {
                // The application's thread may be busy; a later call looks again.
                if (!pendingList->done.tryAcquire(1, static_cast<int>(connection.timeout().count())))
                    return {};
                screenList = pendingList->list;
                screenSnapshot = pendingList->snapshot;
                pendingList.reset();
            }
            snapshot = screenSnapshot;
        }
        QMutexLocker lock(&snapshot->mutex);
        return snapshot->screens;
    }

    ScreenList withUsableAreas(ScreenList list)
    {
        if (const std::optional<UsableArea::Reservations> reserved = reservations()) {
            QList<QRect> monitors;
            for (const ScreenInfo& screen : std::as_const(list.screens))
                monitors.append(screen.frame.toRect());
            const QList<QRect> usable = UsableArea::areas(monitors, *reserved);
            for (qsizetype i = 0; i < list.screens.size() && i < usable.size(); ++i)
                list.screens[i].visibleFrame = QRectF(usable[i]);
        }
        return list;
    }

    // What panels and docks reserve, read again only after the server told of a change that can
    // alter it; nothing when it cannot be read.
    std::optional<UsableArea::Reservations> reservations()
    {
        if (!connection.isOpen())
            return std::nullopt;
        std::call_once(rootWatched, [this] { connection.watchRoot(); });
        // Word already sent is taken in first.
        connection.readEvents();
        std::lock_guard lock(reservationsMutex);
        const quint64 changes = reservationChanges.load();
        if (reservationsReadAt == changes + 1)
            return lastReservations;
        lastReservations = UsableArea::read(connection, connection.deadline());
        // Without a work area and without a dock there is nothing to watch for a change: a bar
        // that a window manager maps inside its own frame, or that sets its strut only after it
        // shows, would go untold. Such a reading is taken again next time.
        const bool watchable = lastReservations && (lastReservations->workArea || !lastReservations->docks.isEmpty());
        reservationsReadAt = watchable ? changes + 1 : 0;
        if (!lastReservations)
            return std::nullopt;
        const QSet<xcb_window_t> docks(lastReservations->docks.cbegin(), lastReservations->docks.cend());
        for (xcb_window_t dock : docks) {
            if (!watchedDocks.contains(dock)) {
                // A change made before this watch took effect would go untold: the next call
                // reads again, after it.
                connection.watchProperties(dock, X11Connection::AlsoDestruction::yes);
                reservationsReadAt = 0;
            }
        }
        watchedDocks = docks;
        return lastReservations;
    }

    // What setFrames reads of a window before it asks for a frame, unless a reading with
    // movePart brings it (a MoveAnswers).
    static constexpr unsigned moveFields = WindowBatch::netState | WindowBatch::geometry | WindowBatch::extents;
    struct MoveAnswers final : MoveBasis {
        WindowBatch::Answers answers;
    };
    // Moves one window whose state and decorations are `answers`. `clientPlaced`: the window
    // manager puts the client window where a move asks (placesClientWindow).
    void requestFrame(const WindowBatch::Answers& answers, const QRectF& frame, bool clientPlaced,
                      Clock::time_point deadline) const;
    // The _NET_WM_NAME of a window manager's check window; nothing when it cannot be read.
    std::optional<QString> nameOf(xcb_window_t checkWindow, Clock::time_point deadline) const;
    // Whether the window manager whose check window the root names in `check` puts the client
    // window, not the outer frame, at the position a move asks for, whatever gravity the move
    // gives: i3 does so. Read once for each check window.
    bool placesClientWindow(const xcb_get_property_reply_t* check, Clock::time_point deadline);
    // What placesClientWindow last found, without reading: none before the first reading.
    std::optional<bool> knownClientPlacement();
    std::mutex gravityMutex;
    xcb_window_t gravityCheckWindow = XCB_WINDOW_NONE;
    bool clientPlacement = false;

    // Reads whose requests are sent when it is made, and whose answers are waited for when they
    // are taken. Lives no longer than the desktop.
    class SentReads final : public PendingReadings {
    public:
        SentReads(const Impl& impl, const QList<WindowRead>& reads);
        // Answers not taken are waited for here, so that none is left on the connection.
        ~SentReads() override { take(); }
        SentReads(const SentReads&) = delete;
        SentReads& operator=(const SentReads&) = delete;
        QList<WindowReading> take() override;

    private:
        const Impl& m_impl;
        QList<WindowRead> m_reads;
        QList<WindowReading> m_readings;
        WindowBatch m_batch;
        bool m_sent = false;
    };

    // Readings of reads sent at two moments, in the order of `sources`: those asked along with
    // a client list, and those asked once the list had come.
    class GatheredReads final : public PendingReadings {
    public:
        struct Source {
            bool ahead = false; // among the reads asked along with the list
            qsizetype at = 0;   // the position among those reads, or among the later ones
        };
        GatheredReads(std::unique_ptr<SentReads> ahead, std::unique_ptr<SentReads> after, QList<Source> sources)
            : m_ahead(std::move(ahead))
            , m_after(std::move(after))
            , m_sources(std::move(sources))
        {
        }
        QList<WindowReading> take() override
        {
            const QList<WindowReading> early = m_ahead->take();
            const QList<WindowReading> late = m_after->take();
            QList<WindowReading> readings;
            readings.reserve(m_sources.size());
            for (const Source& source : std::as_const(m_sources))
                readings.append(source.ahead ? early.at(source.at) : late.at(source.at));
            return readings;
        }

    private:
        std::unique_ptr<SentReads> m_ahead;
        std::unique_ptr<SentReads> m_after;
        QList<Source> m_sources;
    };

    QByteArray display;
    X11Connection connection;
    std::shared_ptr<const CurrentDesktopEntries> entries;
    ClientWindowReader reader;
    std::unique_ptr<QSocketNotifier> notifier;
    // Counts the server's word of a change that can end the trust: the root's properties
    // naming the window manager, or its check window changed or destroyed.
    void noteTrustChange(const xcb_generic_event_t& event)
    {
        const xcb_window_t check = lastCheckWindow.load();
        switch (event.response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            const xcb_atom_t checkAtom = connection.atom(X11Connection::NET_SUPPORTING_WM_CHECK);
            if ((change.window == connection.root()
                 && (change.atom == checkAtom || change.atom == connection.atom(X11Connection::NET_SUPPORTED)))
                || (change.window == check && change.atom == checkAtom))
                ++trustChanges;
            break;
        }
        case XCB_DESTROY_NOTIFY:
            if (reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == check)
                ++trustChanges;
            break;
        default:
            break;
        }
    }

    // Counts the server's word of a change that can alter what docks reserve: the work area or
    // the current desktop, a strut, a window shown, hidden, reparented or gone (at the top, or
    // a dock), the root's size.
    void noteReservationChange(const xcb_generic_event_t& event)
    {
        switch (event.response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            const xcb_atom_t atom = change.atom;
            if (atom == connection.atom(X11Connection::NET_WM_STRUT)
                || atom == connection.atom(X11Connection::NET_WM_STRUT_PARTIAL)
                || (change.window == connection.root()
                    && (atom == connection.atom(X11Connection::NET_WORKAREA)
                        || atom == connection.atom(X11Connection::NET_CURRENT_DESKTOP))))
                ++reservationChanges;
            break;
        }
        case XCB_MAP_NOTIFY:
        case XCB_UNMAP_NOTIFY:
        case XCB_REPARENT_NOTIFY:
        case XCB_DESTROY_NOTIFY:
            ++reservationChanges;
            break;
        case XCB_CONFIGURE_NOTIFY:
            if (reinterpret_cast<const xcb_configure_notify_event_t&>(event).window == connection.root())
                ++reservationChanges;
            break;
        default:
            break;
        }
    }

    std::mutex reservationsMutex;
    std::atomic<quint64> reservationChanges{0};
    // reservationChanges + 1 when lastReservations was read; 0 when it must be read again.
    quint64 reservationsReadAt = 0;
    std::optional<UsableArea::Reservations> lastReservations;
    QSet<xcb_window_t> watchedDocks;

    // The window manager's check window as the last trust check found it.
    std::atomic<xcb_window_t> lastCheckWindow{XCB_WINDOW_NONE};
    std::atomic<quint64> trustChanges{0};
    // trustChanges + 1 when the last check found the desktop trusted; 0 when it did not.
    std::atomic<quint64> trustedAtChange{0};
    std::once_flag rootWatched;

    struct PendingList {
        QSemaphore done;
        QPointer<QtScreenList> list;
        std::shared_ptr<QtScreenList::Snapshot> snapshot;
    };
    std::mutex screensMutex;
    std::shared_ptr<PendingList> pendingList;
    QPointer<QtScreenList> screenList;
    std::shared_ptr<QtScreenList::Snapshot> screenSnapshot;
};

X11Desktop::X11Desktop(const QByteArray& displayName, std::shared_ptr<const CurrentDesktopEntries> entries,
                       std::chrono::milliseconds requestTimeout)
    : d(std::make_unique<Impl>(displayName, std::move(entries), requestTimeout))
{
}

X11Desktop::~X11Desktop() = default;

std::chrono::milliseconds X11Desktop::requestTimeout() const
{
    return d->connection.timeout();
}

bool X11Desktop::trusted()
{
    const X11Connection& c = d->connection;
    if (!c.isOpen())
        return false;
    // A trust found stands until the server tells of a change that can end it, so that the
    // regular look at it costs no round trip. Word already sent is taken in first.
    c.readEvents();
    const quint64 changes = d->trustChanges.load();
    if (d->trustedAtChange.load() == changes + 1)
        return true;
    d->trustedAtChange = 0;
    std::call_once(d->rootWatched, [&c] { c.watchRoot(); });

    const auto deadline = c.deadline();
    const xcb_atom_t checkAtom = c.atom(X11Connection::NET_SUPPORTING_WM_CHECK);
    const auto checkCookie = c.requestProperty(c.root(), checkAtom, 1);
    const auto supportedCookie = c.requestProperty(c.root(), c.atom(X11Connection::NET_SUPPORTED), 4096);
    // A window manager that died leaves its root property behind: the check window must still
    // exist and point to itself. It is asked with the root's properties whenever the window
    // is the one of the last check (the usual case), which saves a round trip.
    const xcb_window_t lastCheck = d->lastCheckWindow.load();
    std::optional<xcb_get_property_cookie_t> selfCookie;
    if (lastCheck != XCB_WINDOW_NONE)
        selfCookie = c.requestProperty(lastCheck, checkAtom, 1);
    const auto check = c.propertyReply(checkCookie, deadline);
    const auto supported = c.propertyReply(supportedCookie, deadline);
    auto self = selfCookie ? c.propertyReply(*selfCookie, deadline) : X11Connection::ReplyPtr<xcb_get_property_reply_t>();
    const QList<uint32_t> checkWindow = X11Connection::cardinals(check.get());
    const QList<uint32_t> atoms = X11Connection::cardinals(supported.get());
    if (!check || check->type != XCB_ATOM_WINDOW || checkWindow.isEmpty() || checkWindow.first() == XCB_WINDOW_NONE)
        return false;
    if (!atoms.contains(c.atom(X11Connection::NET_CLIENT_LIST)) || !atoms.contains(c.atom(X11Connection::NET_ACTIVE_WINDOW)))
        return false;
    if (checkWindow.first() != lastCheck) {
        d->lastCheckWindow = checkWindow.first();
        // Its end and its changes are told from now on, before it is read.
        c.watchProperties(checkWindow.first(), X11Connection::AlsoDestruction::yes);
        self = c.propertyReply(c.requestProperty(checkWindow.first(), checkAtom, 1), deadline);
    }
    const QList<uint32_t> selfWindow = X11Connection::cardinals(self.get());
    const bool trusted = !selfWindow.isEmpty() && selfWindow.first() == checkWindow.first();
    if (trusted)
        d->trustedAtChange = changes + 1;
    return trusted;
}

std::optional<QString> X11Desktop::windowManagerName()
{
    const X11Connection& c = d->connection;
    if (!c.isOpen())
        return std::nullopt;
    const auto deadline = c.deadline();
    const auto checkCookie = c.requestProperty(c.root(), c.atom(X11Connection::NET_SUPPORTING_WM_CHECK), 1);
    const auto check = c.propertyReply(checkCookie, deadline);
    const QList<uint32_t> checkWindow = X11Connection::cardinals(check.get());
    if (!check || check->type != XCB_ATOM_WINDOW || checkWindow.isEmpty() || checkWindow.first() == XCB_WINDOW_NONE)
        return std::nullopt;
    return d->nameOf(checkWindow.first(), deadline);
}

std::optional<QString> X11Desktop::Impl::nameOf(xcb_window_t checkWindow, Clock::time_point deadline) const
{
    const X11Connection& c = connection;
    const auto name = c.propertyReply(c.requestProperty(checkWindow, c.atom(X11Connection::NET_WM_NAME)), deadline);
    if (!name || name->type != c.atom(X11Connection::UTF8_STRING) || name->format != 8)
        return std::nullopt;
    const QString text = QString::fromUtf8(X11Connection::bytes(name.get()));
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

std::optional<bool> X11Desktop::Impl::knownClientPlacement()
{
    const std::lock_guard lock(gravityMutex);
    return gravityCheckWindow == XCB_WINDOW_NONE ? std::nullopt : std::optional<bool>(clientPlacement);
}

bool X11Desktop::Impl::placesClientWindow(const xcb_get_property_reply_t* check, Clock::time_point deadline)
{
    const QList<uint32_t> window = X11Connection::cardinals(check);
    if (window.isEmpty() || window.first() == XCB_WINDOW_NONE)
        return false;
    const std::lock_guard lock(gravityMutex);
    if (window.first() != gravityCheckWindow) {
        const std::optional<QString> name = nameOf(window.first(), deadline);
        if (!name)
            return false; // read again next time
        gravityCheckWindow = window.first();
        clientPlacement = *name == QLatin1String("i3");
    }
    return clientPlacement;
}

QList<RunningApp> X11Desktop::runningApps()
{
    const auto deadline = d->connection.deadline();
    // The marks come with the list (Quorvant's own windows' too, which it leaves out below).
    // Only a window that carries the mark needs its minimised state, which is read after, and
    // only when there is one: most windows carry none, and every read costs the server time.
    // Windows that cannot be read are left out.
    auto read = d->reader.clientsWithStates(ClientWindowReader::Order::oldestFirst, ClientWindowReader::markPart,
                                            deadline);
    if (!read)
        return {};
    const QList<ClientWindow>& clients = read->clients;
    QHash<xcb_window_t, ClientWindowReader::State>& states = read->states;
    QList<xcb_window_t> carryingMark;
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        if (it->hiddenMark != 0)
            carryingMark.append(it.key());
    }
    if (!carryingMark.isEmpty()) {
        const QHash<xcb_window_t, ClientWindowReader::State> minimized =
            d->reader.states(carryingMark, ClientWindowReader::minimizedPart, deadline);
        for (xcb_window_t window : std::as_const(carryingMark)) {
            const auto it = minimized.constFind(window);
            if (it == minimized.constEnd())
                states.remove(window); // gone meanwhile: read no better than before
            else
                states[window].minimized = it->minimized;
        }
    }
    struct Group {
        RunningApp app;
        bool regular = false;
        QList<xcb_window_t> windows;
    };
    QList<Group> groups;
    QHash<AppHandle, qsizetype> index;
    const std::shared_ptr<const DesktopEntries> entries = d->entries->get();
    for (const ClientWindow& window : clients) {
        if (window.ownProcess)
            continue;
        const AppHandle handle{window.pid, window.identity};
        auto it = index.constFind(handle);
        if (it == index.constEnd()) {
            Group group;
            group.app.handle = handle;
            group.app.name = window.name;
            const auto entry = entries->entry(window.identity);
            group.regular = entry && entry->launchable;
            it = index.insert(handle, groups.size());
            groups.append(group);
        }
        Group& group = groups[*it];
        group.regular = group.regular || window.standard;
        group.windows.append(window.id);
    }
    groups.removeIf([](const Group& group) { return !group.regular; });

    // Hidden while every window still carries the mark and none has been brought back.
    for (Group& group : groups) {
        bool any = false;
        bool hidden = true;
        bool marked = false;
        for (xcb_window_t window : std::as_const(group.windows)) {
            const auto it = states.constFind(window);
            if (it == states.constEnd())
                continue;
            any = true;
            hidden = hidden && it->hiddenMark != 0 && it->minimized;
            marked = marked || it->hiddenMark != 0;
        }
        group.app.hidden = any && hidden;
        // Every window was read and none carries the mark.
        group.app.noneHidden = !marked
                            && std::all_of(group.windows.cbegin(), group.windows.cend(),
                                           [&states](xcb_window_t window) { return states.contains(window); });
    }

    QList<RunningApp> apps;
    for (const Group& group : groups)
        apps.append(group.app);
    return apps;
}

std::optional<AppHandle> X11Desktop::frontmostApp()
{
    return focusedApp();
}

bool X11Desktop::isTerminated(const AppHandle& app)
{
    const auto clients = d->reader.clients(ClientWindowReader::Order::oldestFirst, d->connection.deadline());
    return clients && Impl::windowsOf(*clients, app).isEmpty();
}

void X11Desktop::activate(const AppHandle& app)
{
    std::optional<WindowId> target;
    const QList<Impl::Stacked> standard = d->standardFromTop(app);
    for (const Impl::Stacked& window : standard) {
        if (!window.minimized) {
            target = window.id;
            break;
        }
    }
    // Every standard window is minimised: activating the top-most one restores it.
    if (!target && !standard.isEmpty())
        target = standard.first().id;
    if (!target) {
        const auto list = windows(app);
        if (list && !list->isEmpty())
            target = list->first();
    }
    if (!target)
        return;
    d->connection.sendToRoot(static_cast<xcb_window_t>(*target), d->connection.atom(X11Connection::NET_ACTIVE_WINDOW),
                             {sourcePager, XCB_CURRENT_TIME, 0, 0, 0});
}

void X11Desktop::hide(const AppHandle& app)
{
    const auto deadline = d->connection.deadline();
    const auto clients = d->reader.clients(ClientWindowReader::Order::oldestFirst, deadline);
    if (!clients)
        return;
    const QList<xcb_window_t> windows = Impl::idsOf(Impl::windowsOf(*clients, app));
    const auto states = d->reader.states(windows, ClientWindowReader::minimizedPart, deadline);
    const xcb_atom_t mark = d->connection.atom(X11Connection::QUORVANT_HIDDEN);
    for (xcb_window_t window : windows) {
        const auto state = states.constFind(window);
        if (state == states.constEnd() || state->elsewhere)
            continue; // gone meanwhile, or out of sight on another workspace, where the user keeps it
        // The mark lives on the window so that every connection (and a later run) knows which
        // windows hide minimised, and which the user had minimised before.
        if (state->minimized) {
            d->connection.setCardinal(window, mark, ClientWindowReader::alreadyMinimized);
        } else {
            d->connection.setCardinal(window, mark, ClientWindowReader::hiddenByUs);
            d->minimize(window);
        }
    }
}

void X11Desktop::unhide(const AppHandle& app)
{
    unhideAll({app});
}

void X11Desktop::unhideAll(const QList<AppHandle>& apps)
{
    if (apps.isEmpty())
        return;
    const auto deadline = d->connection.deadline();
    // Bottom to top, so that the windows come back in the order they were stacked.
    const auto stacking = d->reader.clients(ClientWindowReader::Order::bottomToTop, deadline);
    if (!stacking)
        return;
    const QList<xcb_window_t> windows = Impl::idsOf(Impl::windowsOf(*stacking, apps));
    const auto states = d->reader.states(windows, ClientWindowReader::markPart | ClientWindowReader::minimizedPart,
                                         deadline);
    const xcb_atom_t mark = d->connection.atom(X11Connection::QUORVANT_HIDDEN);
    for (xcb_window_t window : windows) {
        const auto state = states.constFind(window);
        if (state == states.constEnd() || state->hiddenMark == 0)
            continue;
        d->connection.deleteProperty(window, mark);
        if (state->hiddenMark == ClientWindowReader::hiddenByUs && state->minimized)
            d->restore(window);
    }
}

void X11Desktop::terminate(const AppHandle& app)
{
    const auto deadline = d->connection.deadline();
    const auto clients = d->reader.clients(ClientWindowReader::Order::oldestFirst, deadline);
    if (!clients)
        return;
    const QList<xcb_window_t> windows = Impl::idsOf(Impl::windowsOf(*clients, app));
    // Only a window that takes WM_DELETE_WINDOW can be asked: for any other, the window
    // manager answers _NET_CLOSE_WINDOW by cutting its client's connection, which kills the
    // application. A client that takes none is left running.
    const QSet<xcb_window_t> closable = d->reader.closable(windows, deadline);
    for (xcb_window_t window : windows) {
        if (closable.contains(window))
            d->connection.sendToRoot(window, d->connection.atom(X11Connection::NET_CLOSE_WINDOW),
                                     {XCB_CURRENT_TIME, sourcePager, 0, 0, 0});
    }
}

std::optional<QList<WindowId>> X11Desktop::windows(const AppHandle& app)
{
    return windowsOfEach({{app}}).front();
}

std::optional<QList<WindowId>> X11Desktop::pooledWindows(const QList<AppHandle>& apps)
{
    return windowsOfEach({apps}).front();
}

std::optional<bool> X11Desktop::isStandard(WindowId window)
{
    return readWindows({window}, standardPart).front().standard;
}

std::optional<QString> X11Desktop::title(WindowId window)
{
    return readWindows({window}, titlePart).front().title;
}

std::optional<bool> X11Desktop::isMinimized(WindowId window)
{
    return readWindows({window}, minimizedPart).front().minimized;
}

void X11Desktop::setMinimized(WindowId window, bool minimized)
{
    if (minimized)
        d->minimize(static_cast<xcb_window_t>(window));
    else
        d->restore(static_cast<xcb_window_t>(window));
}

std::optional<QRectF> X11Desktop::frame(WindowId window)
{
    return readWindows({window}, framePart).front().frame;
}

void X11Desktop::setFrame(WindowId window, const QRectF& frame)
{
    setFrames({{window, frame}});
}

QList<Desktop::WindowReading> X11Desktop::readWindows(const QList<WindowRead>& reads)
{
    return Impl::SentReads(*d, reads).take();
}

std::unique_ptr<Desktop::PendingReadings> X11Desktop::sendReads(const QList<WindowRead>& reads)
{
    return std::make_unique<Impl::SentReads>(*d, reads);
}

X11Desktop::Impl::SentReads::SentReads(const Impl& impl, const QList<WindowRead>& reads)
    : m_impl(impl)
    , m_reads(reads)
    , m_readings(reads.size())
    , m_batch(impl.connection)
{
    if (!impl.connection.isOpen() || reads.isEmpty())
        return;
    for (qsizetype i = 0; i < reads.size(); ++i) {
        const auto [window, parts] = reads.at(i);
        const auto id = static_cast<xcb_window_t>(window);
        unsigned fields = 0;
        // The kind of a window on the client list is known without a request.
        if (parts & standardPart) {
            m_readings[i].standard = impl.reader.knownStandard(id);
            if (!m_readings.at(i).standard)
                fields |= WindowBatch::kind;
        }
        if (parts & minimizedPart)
            fields |= WindowBatch::minimizedFields;
        if (parts & framePart)
            fields |= WindowBatch::frameFields;
        if (parts & titlePart)
            fields |= WindowBatch::names;
        if (parts & workspacePart)
            fields |= WindowBatch::desktop | WindowBatch::desktopNames;
        if (parts & movePart)
            fields |= moveFields;
        m_batch.add(id, fields);
    }
    m_sent = true;
}

QList<Desktop::WindowReading> X11Desktop::Impl::SentReads::take()
{
    if (!std::exchange(m_sent, false))
        return m_readings;
    std::vector<WindowBatch::Answers> answers = m_batch.collect(m_impl.connection.deadline());
    for (qsizetype i = 0; i < m_reads.size(); ++i) {
        WindowBatch::Answers& answer = answers[static_cast<size_t>(i)];
        if (!answer.complete)
            continue; // gone meanwhile, or the server did not answer in time
        const int parts = m_reads.at(i).parts;
        WindowReading& reading = m_readings[i];
        if (answer.fields & WindowBatch::kind)
            reading.standard = m_batch.standard(answer);
        if (parts & minimizedPart)
            reading.minimized = m_batch.minimized(answer);
        if (parts & framePart)
            reading.frame = WindowBatch::outerFrame(answer);
        if (parts & titlePart)
            reading.title = m_batch.title(answer);
        if (parts & workspacePart)
            reading.workspace = m_batch.workspace(answer);
        if (parts & movePart) {
            auto basis = std::make_shared<MoveAnswers>();
            basis->answers = std::move(answer);
            reading.moveBasis = std::move(basis);
        }
    }
    return m_readings;
}

Desktop::ListedReads X11Desktop::sendListedReads(const QList<QList<AppHandle>>& groups, const QList<int>& parts,
                                                 qsizetype split)
{
    const auto groupsOf = [&groups](const ClientWindow& window) {
        QList<qsizetype> within;
        if (window.ownProcess || !window.standard)
            return within;
        for (qsizetype g = 0; g < groups.size(); ++g) {
            if (groups.at(g).contains(AppHandle{window.pid, window.identity}))
                within.append(g);
        }
        return within;
    };
    const auto halfOf = [split](qsizetype group) { return group < split ? 0 : 1; };

    // The windows of these groups that the last lists held are asked for along with the list,
    // each with its group's parts, so that their answers come with it. The new list decides
    // which answers count; the windows it holds that were not asked for are read after it.
    struct Ahead {
        qsizetype group = 0;
        qsizetype at = 0;
    };
    QHash<xcb_window_t, Ahead> ahead;
    std::array<std::unique_ptr<Impl::SentReads>, 2> aheadSent;
    const auto askAhead = [&] {
        std::array<QList<WindowRead>, 2> reads;
        for (const ClientWindow& window : d->reader.knownClients()) {
            const QList<qsizetype> within = groupsOf(window);
            if (within.isEmpty() || window.pid == 0)
                continue;
            QList<WindowRead>& half = reads[halfOf(within.first())];
            ahead.insert(window.id, Ahead{within.first(), half.size()});
            half.append(WindowRead{window.id, parts.at(within.first())});
        }
        for (int half : {0, 1})
            aheadSent[half] = std::make_unique<Impl::SentReads>(*d, reads[half]);
    };
    const auto clients = d->reader.clients(ClientWindowReader::Order::oldestFirst, d->connection.deadline(), askAhead);

    ListedReads listed;
    listed.windows.resize(groups.size());
    for (const ClientWindow& window : clients.value_or(QList<ClientWindow>{})) {
        for (qsizetype g : groupsOf(window))
            listed.windows[g].append(window.id);
    }
    std::array<QList<WindowRead>, 2> after;
    std::array<QList<Impl::GatheredReads::Source>, 2> sources;
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const int half = halfOf(g);
        for (WindowId window : listed.windows.at(g)) {
            const auto known = ahead.constFind(static_cast<xcb_window_t>(window));
            if (known != ahead.constEnd() && known->group == g) {
                sources[half].append({true, known->at});
            } else {
                sources[half].append({false, after[half].size()});
                after[half].append(WindowRead{window, parts.at(g)});
            }
        }
    }
    std::array<std::unique_ptr<PendingReadings>, 2> gathered;
    for (int half : {0, 1}) {
        if (!aheadSent[half]) // the list was not asked for: no connection
            aheadSent[half] = std::make_unique<Impl::SentReads>(*d, QList<WindowRead>{});
        gathered[half] = std::make_unique<Impl::GatheredReads>(
            std::move(aheadSent[half]), std::make_unique<Impl::SentReads>(*d, after[half]), sources[half]);
    }
    listed.first = std::move(gathered[0]);
    listed.others = std::move(gathered[1]);
    return listed;
}

QList<std::optional<QList<WindowId>>> X11Desktop::windowsOfEach(const QList<QList<AppHandle>>& groups)
{
    QList<std::optional<QList<WindowId>>> lists(groups.size());
    if (groups.isEmpty())
        return lists;
    // One client list for all, so the windows of several processes keep the order they were
    // mapped in.
    const auto clients = d->reader.clients(ClientWindowReader::Order::oldestFirst, d->connection.deadline());
    if (!clients)
        return lists;
    for (qsizetype g = 0; g < groups.size(); ++g) {
        QList<WindowId> windows;
        for (const ClientWindow& window : *clients) {
            if (!window.ownProcess && groups.at(g).contains(AppHandle{window.pid, window.identity}))
                windows.append(window.id);
        }
        lists[g] = windows;
    }
    return lists;
}

bool X11Desktop::readsWaitOnApps() const
{
    // Every read is answered by the X server, never by the application.
    return false;
}

void X11Desktop::setFrames(const QList<std::pair<WindowId, QRectF>>& frames, const QList<WindowReading>& asRead)
{
    const X11Connection& c = d->connection;
    if (!c.isOpen() || frames.isEmpty())
        return;
    const auto deadline = c.deadline();
    const auto checkCookie = c.requestProperty(c.root(), c.atom(X11Connection::NET_SUPPORTING_WM_CHECK), 1);
    // What a reading brought is not read again; the other windows are read in one batch.
    std::vector<const WindowBatch::Answers*> known(static_cast<size_t>(frames.size()), nullptr);
    WindowBatch batch(c);
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const auto window = static_cast<xcb_window_t>(frames.at(i).first);
        const auto* read = i < asRead.size() ? dynamic_cast<const Impl::MoveAnswers*>(asRead.at(i).moveBasis.get()) : nullptr;
        if (read && read->answers.window == window)
            known[static_cast<size_t>(i)] = &read->answers;
        else
            batch.add(window, Impl::moveFields);
    }
    const std::vector<WindowBatch::Answers> answers = batch.collect(deadline);
    size_t next = 0;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        if (!known[static_cast<size_t>(i)])
            known[static_cast<size_t>(i)] = &answers[next++];
    }
    const auto request = [&](bool clientPlaced) {
        for (qsizetype i = 0; i < frames.size(); ++i) {
            const WindowBatch::Answers& answer = *known[static_cast<size_t>(i)];
            if (answer.complete) // else gone, or the server does not answer
                d->requestFrame(answer, frames.at(i).second, clientPlaced, deadline);
        }
    };
    // The moves go out at once as the window manager last known would take them; they are
    // asked again only where the window manager has changed since.
    const std::optional<bool> knownPlacement = d->knownClientPlacement();
    if (knownPlacement) {
        request(*knownPlacement);
        c.flush();
    }
    const bool clientPlaced = d->placesClientWindow(c.propertyReply(checkCookie, deadline).get(), deadline);
    if (knownPlacement != clientPlaced)
        request(clientPlaced);
    c.flush();
}

void X11Desktop::Impl::requestFrame(const WindowBatch::Answers& answers, const QRectF& frame, bool clientPlaced,
                                    Clock::time_point deadline) const
{
    const X11Connection& c = connection;
    const xcb_window_t id = answers.window;
    const xcb_atom_t stateAtom = c.atom(X11Connection::NET_WM_STATE);
    const xcb_atom_t vertical = c.atom(X11Connection::NET_WM_STATE_MAXIMIZED_VERT);
    const xcb_atom_t horizontal = c.atom(X11Connection::NET_WM_STATE_MAXIMIZED_HORZ);
    const xcb_atom_t fullscreen = c.atom(X11Connection::NET_WM_STATE_FULLSCREEN);
    const auto stretched = [&](const QList<uint32_t>& state) {
        return state.contains(vertical) || state.contains(horizontal) || state.contains(fullscreen);
    };

    // With north-west gravity the window manager puts the outer frame's top-left corner at
    // (x, y) but takes the size of the client area, so the decorations come off the size. One
    // that puts the client window at (x, y) whatever the gravity is asked for the client
    // window's place inside the decorations, with the gravity that means just that.
    using Extents = WindowBatch::Extents;
    const int border = answers.geometry->border_width;
    const auto request = [&](const Extents& wm, const Extents& gtk) {
        const int x = static_cast<int>(std::lround(frame.x())) - gtk.left + (clientPlaced ? wm.left : 0);
        const int y = static_cast<int>(std::lround(frame.y())) - gtk.top + (clientPlaced ? wm.top : 0);
        const int width = static_cast<int>(std::lround(frame.width())) - wm.left - wm.right + gtk.left + gtk.right - 2 * border;
        const int height = static_cast<int>(std::lround(frame.height())) - wm.top - wm.bottom + gtk.top + gtk.bottom - 2 * border;
        const uint32_t gravity = clientPlaced ? staticGravity : northWestGravity;
        c.queueToRoot(id, c.atom(X11Connection::NET_MOVERESIZE_WINDOW),
                      {gravity | moveResizeAll | (sourcePager << 12), static_cast<uint32_t>(x),
                       static_cast<uint32_t>(y), static_cast<uint32_t>(std::max(1, width)),
                       static_cast<uint32_t>(std::max(1, height))});
    };

    QList<uint32_t> state = X11Connection::cardinals(answers.netState.get());
    if (!stretched(state)) {
        request(WindowBatch::windowManagerExtents(answers), WindowBatch::clientExtents(answers));
        return;
    }

    // A maximised or full-screen window ignores moves and resizes, and it has other
    // decorations: drop the states and wait until the window manager has done so, so that
    // the extents read below are those of the window in its normal state.
    if (state.contains(vertical) || state.contains(horizontal))
        c.sendToRoot(id, stateAtom, {stateRemove, vertical, horizontal, sourcePager, 0});
    if (state.contains(fullscreen))
        c.sendToRoot(id, stateAtom, {stateRemove, fullscreen, 0, sourcePager, 0});
    while (stretched(state) && Clock::now() < deadline) {
        QThread::msleep(5);
        const auto stateReply = c.propertyReply(c.requestProperty(id, stateAtom), deadline);
        if (!stateReply)
            return;
        state = X11Connection::cardinals(stateReply.get());
    }

    // The window manager's decorations and the shadows a client-side decorated window draws.
    const auto readExtents = [&]() -> std::optional<std::pair<Extents, Extents>> {
        WindowBatch extentsBatch(c);
        extentsBatch.add(id, WindowBatch::extents);
        const std::vector<WindowBatch::Answers> read = extentsBatch.collect(deadline);
        if (!read.front().complete)
            return std::nullopt;
        return std::pair{WindowBatch::windowManagerExtents(read.front()), WindowBatch::clientExtents(read.front())};
    };
    std::optional<std::pair<Extents, Extents>> extents = readExtents();
    if (!extents)
        return;
    request(extents->first, extents->second);
    c.flush();
    // A window manager may put the normal decorations back a moment after it dropped the
    // state (a busy one does so visibly later): while the extents still change, ask again with
    // the new ones, so the outer frame still comes out at the size asked for.
    for (int settled = 0; settled < 3 && Clock::now() < deadline;) {
        QThread::msleep(20);
        const std::optional<std::pair<Extents, Extents>> now = readExtents();
        if (!now)
            return;
        if (*now == *extents) {
            ++settled;
            continue;
        }
        extents = now;
        settled = 0;
        request(extents->first, extents->second);
        c.flush();
    }
}

std::optional<Desktop::WorkspacePlace> X11Desktop::workspace(WindowId window)
{
    return readWindows({window}, workspacePart).front().workspace;
}

void X11Desktop::setWorkspace(WindowId window, qint64 workspace)
{
    setWorkspaces({{window, workspace}});
}

void X11Desktop::setWorkspaces(const QList<std::pair<WindowId, qint64>>& workspaces)
{
    const X11Connection& c = d->connection;
    if (!c.isOpen() || workspaces.isEmpty())
        return;
    for (const auto& [window, workspace] : workspaces) {
        const auto number = workspace == everyWorkspace ? uint32_t(0xFFFFFFFF) : static_cast<uint32_t>(workspace);
        c.queueToRoot(static_cast<xcb_window_t>(window), c.atom(X11Connection::NET_WM_DESKTOP),
                      {number, sourcePager, 0, 0, 0});
    }
    // Sent before the moves that follow on this connection, which the window manager then
    // applies to the window where it now is.
    c.flush();
}

std::optional<QSizeF> X11Desktop::sizeStep(WindowId window)
{
    const X11Connection& c = d->connection;
    if (!c.isOpen())
        return std::nullopt;
    // WM_NORMAL_HINTS: flags, four obsolete fields, minimum and maximum size, then the resize
    // increments, used only when their flag (PResizeInc) is set.
    constexpr uint32_t resizeIncrementFlag = 1u << 6;
    constexpr qsizetype widthStepAt = 9;
    constexpr qsizetype heightStepAt = 10;
    const auto reply = c.propertyReply(c.requestProperty(static_cast<xcb_window_t>(window), XCB_ATOM_WM_NORMAL_HINTS, 18),
                                       c.deadline());
    const QList<uint32_t> hints = X11Connection::cardinals(reply.get());
    if (hints.size() <= heightStepAt || (hints.first() & resizeIncrementFlag) == 0)
        return std::nullopt;
    const uint32_t width = hints.at(widthStepAt);
    const uint32_t height = hints.at(heightStepAt);
    if (width <= 1 && height <= 1)
        return std::nullopt;
    return QSizeF(std::max<uint32_t>(width, 1), std::max<uint32_t>(height, 1));
}

void X11Desktop::raise(WindowId window)
{
    d->connection.sendToRoot(static_cast<xcb_window_t>(window), d->connection.atom(X11Connection::NET_RESTACK_WINDOW),
                             {sourcePager, XCB_WINDOW_NONE, stackAbove, 0, 0});
}

std::optional<AppHandle> X11Desktop::focusedApp()
{
    const auto active = d->activeClient();
    if (!active)
        return std::nullopt;
    return AppHandle{active->pid, active->identity};
}

std::optional<WindowId> X11Desktop::focusedWindow(const AppHandle& app)
{
    const auto active = d->activeClient();
    if (!active || active->pid != app.pid || active->identity != app.bundleID)
        return std::nullopt;
    return active->id;
}

std::optional<WindowId> X11Desktop::mainWindow(const AppHandle& app)
{
    // A minimised window is nobody's main window: the top-most one still on screen.
    for (const Impl::Stacked& window : d->standardFromTop(app)) {
        if (!window.minimized)
            return window.id;
    }
    return std::nullopt;
}

ScreenList X11Desktop::screens()
{
    // Qt takes the work area alone, also where it is missing or spans several monitors.
    return withUsableAreas(d->screens());
}

ScreenList X11Desktop::withUsableAreas(ScreenList list)
{
    return d->withUsableAreas(std::move(list));
}
