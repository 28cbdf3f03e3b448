#include "platform/x11/X11Platform.h"

#include "platform/Clock.h"
#include "platform/CurrentDesktopEntries.h"
#include "platform/DesktopAppCatalog.h"
#include "platform/DesktopEntriesWatcher.h"
#include "platform/ProcessCommandRunner.h"
#include "platform/SessionDesktopPicture.h"
#include "platform/ThreadWorkQueues.h"
#include "platform/x11/QtScreenList.h"
#include "platform/x11/X11AppLaunchWatcher.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11DesktopPicture.h"
#include "platform/x11/X11HotKeyGrabber.h"
#include "platform/x11/X11IdleTime.h"
#include "platform/x11/X11OwnWindows.h"
#include "platform/x11/X11TrayAppearance.h"

#include <QGuiApplication>
#include <QMutexLocker>
#include <QStringList>

#include <xcb/xcb.h>

namespace {

// A desktop whose monitors come from elsewhere than Qt; what docks leave free of them is read
// from the display all the same.
class GivenScreensDesktop final : public X11Desktop {
public:
    GivenScreensDesktop(const QByteArray& displayName, std::shared_ptr<const CurrentDesktopEntries> entries,
                        std::function<ScreenList()> screens)
        : X11Desktop(displayName, std::move(entries))
        , m_screens(std::move(screens))
    {
    }
    ScreenList screens() override { return withUsableAreas(m_screens()); }

private:
    std::function<ScreenList()> m_screens;
};

// Qt's screens for the desktop picture's thread, which may not read Qt's screen list itself: a
// copy that the main thread keeps up to date. Nothing without a QGuiApplication.
OwnPictureScreens qtScreensForPictures()
{
    if (!qGuiApp)
        return {[] { return QList<QRect>(); }, [] { return QStringList(); }};
    const std::shared_ptr<QtScreenList::Snapshot> snapshot = (new QtScreenList)->snapshot();
    return {[snapshot] {
                const QMutexLocker lock(&snapshot->mutex);
                return snapshot->qtGeometries;
            },
            [snapshot] {
                const QMutexLocker lock(&snapshot->mutex);
                return snapshot->qtNames;
            }};
}

} // namespace

struct X11Platform::Parts {
    std::shared_ptr<CurrentDesktopEntries> entries;
    std::unique_ptr<DesktopEntriesWatcher> entriesWatcher;
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<Desktop> engineDesktop;
    std::unique_ptr<DesktopAppCatalog> catalog;
    std::unique_ptr<X11AppLaunchWatcher> launchWatcher;
    std::unique_ptr<X11HotKeyGrabber> hotKeyGrabber;
    std::unique_ptr<X11IdleTime> idleTime;
    ProcessCommandRunner runner;
    std::unique_ptr<DesktopPicture> picture;
    X11OwnWindows ownWindows;
    std::unique_ptr<X11TrayAppearance> trayAppearance;
    // Last in, first out: the worker thread stops before the parts its tasks use go away.
    std::unique_ptr<ThreadWorkQueues> queues;
};

std::unique_ptr<Platform> Platform::native()
{
    auto platform = std::make_unique<X11Platform>();
    // The tray is read on a thread of its own while the program builds itself, so that the
    // icon is drawn in the tray's colours without waiting for the display.
    platform->trayAppearance();
    return platform;
}

bool Platform::nativeDisplayOpens()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool opened = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return opened;
}

X11Platform::X11Platform(Options options)
    : m_options(std::move(options))
    , d(std::make_unique<Parts>())
{
}

X11Platform::~X11Platform() = default;

std::shared_ptr<CurrentDesktopEntries> X11Platform::desktopEntries()
{
    if (!d->entries) {
        d->entries = std::make_shared<CurrentDesktopEntries>(DesktopEntries::dataDirsFromEnvironment());
        d->entriesWatcher = std::make_unique<DesktopEntriesWatcher>(d->entries, queues());
    }
    return d->entries;
}

std::unique_ptr<Desktop> X11Platform::makeDesktop()
{
    if (m_options.screens)
        return std::make_unique<GivenScreensDesktop>(m_options.displayName, desktopEntries(), m_options.screens);
    return std::make_unique<X11Desktop>(m_options.displayName, desktopEntries());
}

Desktop& X11Platform::desktop()
{
    if (!d->desktop)
        d->desktop = makeDesktop();
    return *d->desktop;
}

Desktop& X11Platform::engineDesktop()
{
    if (!d->engineDesktop)
        d->engineDesktop = makeDesktop();
    return *d->engineDesktop;
}

AppCatalog& X11Platform::appCatalog()
{
    if (!d->catalog)
        d->catalog = std::make_unique<DesktopAppCatalog>(desktopEntries());
    return *d->catalog;
}

AppLaunchWatcher& X11Platform::launchWatcher()
{
    if (!d->launchWatcher)
        d->launchWatcher = std::make_unique<X11AppLaunchWatcher>(m_options.displayName, desktop());
    return *d->launchWatcher;
}

HotKeyGrabber& X11Platform::hotKeyGrabber()
{
    // The grabs are removed when its connection closes.
    if (!d->hotKeyGrabber)
        d->hotKeyGrabber = std::make_unique<X11HotKeyGrabber>(m_options.displayName);
    return *d->hotKeyGrabber;
}

IdleTime& X11Platform::idleTime()
{
    if (!d->idleTime)
        d->idleTime = std::make_unique<X11IdleTime>(m_options.displayName);
    return *d->idleTime;
}

DesktopPicture& X11Platform::desktopPicture()
{
    if (!d->picture) {
        // The desktop's own picture setting where it has one, otherwise the X root window.
        d->picture = std::make_unique<SessionDesktopPicture>(
            qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts), d->runner,
            std::make_unique<X11DesktopPicture>(m_options.displayName), qtScreensForPictures());
    }
    return *d->picture;
}

OwnWindows& X11Platform::ownWindows()
{
    return d->ownWindows;
}

TrayAppearance& X11Platform::trayAppearance()
{
    if (!d->trayAppearance)
        d->trayAppearance = std::make_unique<X11TrayAppearance>(m_options.displayName);
    return *d->trayAppearance;
}

Clock& X11Platform::clock()
{
    return Clock::system();
}

WorkQueues& X11Platform::queues()
{
    if (!d->queues)
        // A desktop tool that does not answer holds up a stop for a tenth of a second at most.
        d->queues = std::make_unique<ThreadWorkQueues>([&runner = d->runner] { runner.stop(); });
    return *d->queues;
}
