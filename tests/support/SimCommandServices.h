#pragma once

// The program's services on the simulated platform (a fake clock, manual work queues) over a
// temporary folder, built by the program's own application object: what command tests and
// benchmarks build their AppActions on. The parts keep the names the tests use.

#include "app/Application.h"
#include "core/DiagnosticLog.h"
#include "modes/Focus.h"
#include "modes/InstalledAppCache.h"
#include "modes/ModeExtras.h"
#include "modes/ModeStore.h"
#include "modes/WindowEngine.h"
#include "modes/WindowService.h"
#include "platform/Preferences.h"
#include "platform/ShortcutsFolder.h"
#include "platform/sim/SimPlatform.h"
#include "services/ProblemReport.h"
#include "shell/AppActions.h"
#include "shell/AutoSwitch.h"
#include "shell/WindowHost.h"
#include "ui/HUD.h"

#include <QList>
#include <QTemporaryDir>
#include <QUrl>

struct SimCommandServices {
    SimCommandServices();

    // Everything AppActions needs, in its constructor's order.
    AppActions::Services services();

    QTemporaryDir folder;
    SimPlatform platform;
    FakeClock& clock = platform.fakeClock;
    SimDesktop& sim = platform.sim;
    ManualWorkQueues& queues = platform.manualQueues;
    SimAppCatalog& catalog = platform.catalog;
    // Every link or file a switch opened, in order; opening always succeeds.
    QList<QUrl> opened;
    Application application;
    DiagnosticLog& log = application.log();
    Preferences& preferences = application.preferences();
    WindowEngine& engine = application.engine();
    WindowService& windows = application.windows();
    ModeStore& store = application.store();
    Focus& focus = application.focus();
    ShortcutsFolder& shortcuts = application.shortcuts();
    ModeExtras& extras = application.extras();
    AutoSwitch& autoSwitch = application.autoSwitch();
    HUD& hud = application.hud();
    WindowHost& host = application.host();
    ProblemReport& problems = application.problems();
    InstalledAppCache& installed = application.installed();
};
