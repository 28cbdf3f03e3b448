#include "support/X11CommandStack.h"

#include "platform/DesktopEntries.h"

namespace {

QString logPath(const QTemporaryDir& folder, const QString& logFolder)
{
    return logFolder.isEmpty() ? folder.path() : folder.filePath(logFolder);
}

} // namespace

X11CommandStack::X11CommandStack(const PrivateDesktop::Options& options, const QString& logFolder)
    : ownDisplay(std::make_unique<PrivateDesktop>(options))
    , display(*ownDisplay)
    , log(logPath(folder, logFolder), Clock::system())
{
}

X11CommandStack::X11CommandStack(PrivateDesktop& sharedDisplay, const QString& logFolder)
    : display(sharedDisplay)
    , log(logPath(folder, logFolder), Clock::system())
{
}

X11CommandStack::~X11CommandStack()
{
    stop();
}

void X11CommandStack::startServices()
{
    driver = std::make_unique<X11DesktopDriver>(display, std::make_shared<const DesktopEntries>(QStringList()));
    mainDesktop = std::make_unique<PrivateDisplayDesktop>(display.displayName(), screens);
    engineDesktop = std::make_unique<PrivateDisplayDesktop>(display.displayName(), screens);
    queues = std::make_unique<ThreadWorkQueues>();
    engine = std::make_unique<WindowEngine>(*mainDesktop, *engineDesktop, catalog, *queues, log, preferences,
                                            [](const QString&) {});
    windows = std::make_unique<WindowService>(*mainDesktop);
    store = std::make_unique<ModeStore>(folder.filePath(QStringLiteral("modes.json")), preferences, Clock::system(),
                                        *windows);
    focus = std::make_unique<Focus>(*mainDesktop, picture, preferences);
    autoSwitch = std::make_unique<AutoSwitch>(Clock::system(), *queues, 1);
    hud = std::make_unique<HUD>(*queues, Clock::system(), preferences, [this] { return screens; });
}

void X11CommandStack::startActions(AppActions::Hooks hooks)
{
    actions = std::make_unique<AppActions>(
        AppActions::Services{*mainDesktop, *engine, *windows, *store, *focus, extras, *autoSwitch, *hud, host, log,
                             problems, preferences, *queues, installed},
        std::move(hooks));
    actions->setOnboardingHook([this] { ++onboardingShown; });
}

void X11CommandStack::start(AppActions::Hooks hooks)
{
    startServices();
    startActions(std::move(hooks));
}

void X11CommandStack::stop()
{
    queues.reset();
    actions.reset();
    engine.reset();
}
