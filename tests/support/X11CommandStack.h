#pragma once

// The program's command stack (AppActions and the services behind it) on a private X display,
// for the end-to-end tests of the commands: the windows live on that display, the data in a
// temporary folder. A test fixture derives from it and reaches the services by their names.

#include "support/DesktopTestKit.h"
#include "support/PrivateDesktop.h"
#include "support/X11DesktopDriver.h"

#include "modes/Focus.h"
#include "modes/ModeExtras.h"
#include "modes/ModeStore.h"
#include "modes/WindowEngine.h"
#include "modes/WindowService.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "platform/ShortcutsFolder.h"
#include "platform/ThreadWorkQueues.h"
#include "services/ProblemReport.h"
#include "shell/AppActions.h"
#include "shell/AutoSwitch.h"
#include "core/DiagnosticLog.h"
#include "ui/HUD.h"
#include "shell/WindowHost.h"
#include "modes/InstalledAppCache.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

struct X11CommandStack {
    // On a display of the stack's own, started with `options`. The log is written into
    // `logFolder` inside the temporary folder (empty: the folder itself).
    explicit X11CommandStack(const PrivateDesktop::Options& options, const QString& logFolder = QString());
    // On a display that outlives the stack, such as PrivateDesktop::shared().
    explicit X11CommandStack(PrivateDesktop& sharedDisplay, const QString& logFolder = QString());
    ~X11CommandStack();
    X11CommandStack(const X11CommandStack&) = delete;
    X11CommandStack& operator=(const X11CommandStack&) = delete;

    // Builds the services up to the HUD on the display's `screens`, which must be set.
    void startServices();
    // Builds the actions on the services; onboarding counts in `onboardingShown`.
    void startActions(AppActions::Hooks hooks);
    void start(AppActions::Hooks hooks);
    // Stops the worker before the engine its tasks refer to goes away, then drops the actions
    // and the engine. The destructor does it as well.
    void stop();

    std::unique_ptr<PrivateDesktop> ownDisplay; // empty on a shared display
    PrivateDesktop& display;
    ScreenList screens;
    QTemporaryDir folder;
    DiagnosticLog log;
    Preferences preferences{folder.filePath(QStringLiteral("preferences.json"))};
    NothingInstalled catalog;
    NoPicture picture;
    ShortcutsFolder shortcuts{folder.filePath(QStringLiteral("Shortcuts")), [](const QString&) { return QStringList(); }};
    ModeExtras extras{shortcuts, [](const QUrl&) { return true; }};
    WindowHost host;
    ProblemReport problems{Clock::system(), preferences};
    InstalledAppCache installed{catalog};
    int onboardingShown = 0;

    std::unique_ptr<X11DesktopDriver> driver;
    std::unique_ptr<PrivateDisplayDesktop> mainDesktop;
    std::unique_ptr<PrivateDisplayDesktop> engineDesktop;
    std::unique_ptr<ThreadWorkQueues> queues;
    std::unique_ptr<WindowEngine> engine;
    std::unique_ptr<WindowService> windows;
    std::unique_ptr<ModeStore> store;
    std::unique_ptr<Focus> focus;
    std::unique_ptr<AutoSwitch> autoSwitch;
    std::unique_ptr<HUD> hud;
    std::unique_ptr<AppActions> actions;
};
