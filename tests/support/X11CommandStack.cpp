/*
 * Assembles the command stack on a private display. The constructors build the platform and the
 * application, readScreens fills the screens, startServices takes pointers to the application's
 * services, and startActions builds the actions and dispatcher on them, so the calls must come in
 * that order. stop() takes down what startActions built.
 */
#include "support/X11CommandStack.h"

#include "platform/CurrentDesktopEntries.h"
#include "ui/HUDContent.h"

#include <QLabel>

namespace {

Application::Options dataOptions(const QTemporaryDir& folder, const QString& dataFolder)
{
    Application::Options options;
    options.dataFolder = dataFolder.isEmpty() ? folder.path() : folder.filePath(dataFolder);
    options.preferencesFile = folder.filePath(QStringLiteral("preferences.json"));
    // Reports success without opening anything, so a test never launches a browser.
    options.opener = [](const QUrl&) { return true; };
    options.shortcutLister = [](const QString&) { return QStringList(); };
    return options;
}

} // namespace

// Members are initialised in order of declaration: ownDisplay before the display reference bound
// to it, and folder before the application that keeps its data there.
X11CommandStack::X11CommandStack(const PrivateDesktop::Options& options, const QString& dataFolder)
    : ownDisplay(std::make_unique<PrivateDesktop>(options))
    , display(*ownDisplay)
    , platform(X11Platform::Options{display.displayName(), [this] { return screens; }})
    , application(platform, dataOptions(folder, dataFolder))
{
}

X11CommandStack::X11CommandStack(PrivateDesktop& sharedDisplay, const QString& dataFolder)
    : display(sharedDisplay)
    , platform(X11Platform::Options{display.displayName(), [this] { return screens; }})
    , application(platform, dataOptions(folder, dataFolder))
{
}

X11CommandStack::~X11CommandStack()
{
    stop();
}

bool X11CommandStack::readScreens(int timeoutMs)
{
    return pumpUntil(
        [this] {
            screens = screensFromOutside(display);
            return !screens.isEmpty();
        },
        timeoutMs);
}

void X11CommandStack::startServices()
{
    driver = std::make_unique<X11DesktopDriver>(display, std::make_shared<const CurrentDesktopEntries>(QStringList()));
    mainDesktop = &platform.desktop();
    queues = &platform.queues();
    engine = &application.engine();
    windows = &application.windows();
    store = &application.store();
    focus = &application.focus();
    autoSwitch = &application.autoSwitch();
    hud = &application.hud();
}

void X11CommandStack::startActions(AppActions::Hooks hooks)
{
    // The pointers dereferenced here are null until startServices() has run.
    actions = std::make_unique<AppActions>(
        AppActions::Services{*mainDesktop, *engine, *windows, *store, *focus, application.extras(), *autoSwitch, *hud,
                             host, log, application.problems(), preferences, *queues, application.installed()},
        std::move(hooks));
    actions->setOnboardingHook([this] { ++onboardingShown; });
    // toggleQuickSwitcher is looked up at each key press, so a test may set it after the start;
    // calling an empty std::function would throw.
    dispatcher = std::make_unique<HotKeyDispatcher>(*actions, *queues, [this] {
        if (toggleQuickSwitcher)
            toggleQuickSwitcher();
    });
}

void X11CommandStack::start(AppActions::Hooks hooks)
{
    startServices();
    startActions(std::move(hooks));
}

void X11CommandStack::stop()
{
    platform.queues().stopWorker();
    // The dispatcher was built on *actions, so it goes first.
    dispatcher.reset();
    actions.reset();
}

QStringList X11CommandStack::bannerTexts() const
{
    QStringList texts;
    // hud is null until startServices() has run.
    if (hud && hud->content()) {
        for (const QLabel* label : hud->content()->findChildren<QLabel*>())
            texts.append(label->text());
    }
    return texts;
}
