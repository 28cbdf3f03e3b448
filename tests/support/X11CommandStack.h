#pragma once

// The program's command stack (AppActions and the services behind it) on a private X display,
// for the end-to-end tests of the commands: the program's own application object over the X11
// platform of that display, with the data in a temporary folder. A test fixture derives from it
// and reaches the services by their names.

#include "support/DesktopTestKit.h"
#include "support/PrivateDesktop.h"
#include "support/X11DesktopDriver.h"

#include "app/Application.h"
#include "core/DiagnosticLog.h"
#include "modes/Focus.h"
#include "modes/InstalledAppCache.h"
#include "modes/ModeExtras.h"
#include "modes/ModeStore.h"
#include "modes/WindowEngine.h"
#include "modes/WindowService.h"
#include "platform/Preferences.h"
#include "platform/WorkQueues.h"
#include "platform/x11/X11Platform.h"
#include "services/ProblemReport.h"
#include "shell/AppActions.h"
#include "shell/AutoSwitch.h"
#include "shell/HotKeyDispatcher.h"
#include "shell/WindowHost.h"
#include "ui/HUD.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

struct X11CommandStack {
    // On a display of the stack's own, started with `options`. The data folder (the log, the
    // mode list) is `dataFolder` inside the temporary folder (empty: the folder itself).
    explicit X11CommandStack(const PrivateDesktop::Options& options, const QString& dataFolder = QString());
    // On a display that outlives the stack, such as PrivateDesktop::shared().
    explicit X11CommandStack(PrivateDesktop& sharedDisplay, const QString& dataFolder = QString());
    ~X11CommandStack();
    X11CommandStack(const X11CommandStack&) = delete;
    X11CommandStack& operator=(const X11CommandStack&) = delete;

    // Reads the display's screens into `screens`, as another client sees them, until there are
    // some; false when there are none within `timeoutMs`.
    bool readScreens(int timeoutMs = 10000);
    // Builds the services up to the banner on the display's `screens`, which must be set.
    void startServices();
    // Builds the actions on the services with `hooks` and a hot-key dispatcher for them;
    // onboarding counts in `onboardingShown`, the quick switcher key calls toggleQuickSwitcher.
    void startActions(AppActions::Hooks hooks);
    void start(AppActions::Hooks hooks);
    // The banner's title and subtitle as last shown; empty before the first banner.
    QStringList bannerTexts() const;
    // Stops the worker before the engine its tasks refer to goes away, then drops the actions.
    // The destructor does it as well.
    void stop();

    std::unique_ptr<PrivateDesktop> ownDisplay; // empty on a shared display
    PrivateDesktop& display;
    // The screens the program sees; read whenever it asks.
    ScreenList screens;
    QTemporaryDir folder;
    X11Platform platform;
    Application application;
    DiagnosticLog& log = application.log();
    Preferences& preferences = application.preferences();
    WindowHost& host = application.host();
    int onboardingShown = 0;
    std::function<void()> toggleQuickSwitcher;

    std::unique_ptr<X11DesktopDriver> driver;
    Desktop* mainDesktop = nullptr;
    WorkQueues* queues = nullptr;
    WindowEngine* engine = nullptr;
    WindowService* windows = nullptr;
    ModeStore* store = nullptr;
    Focus* focus = nullptr;
    AutoSwitch* autoSwitch = nullptr;
    HUD* hud = nullptr;
    std::unique_ptr<AppActions> actions;
    std::unique_ptr<HotKeyDispatcher> dispatcher;
};
