#pragma once

// The services the commands drive, on the simulated desktop with a fake clock and manual work
// queues, over a temporary folder: what command tests and benchmarks build their AppActions on.

#include "modes/Focus.h"
#include "modes/ModeExtras.h"
#include "modes/ModeStore.h"
#include "modes/WindowEngine.h"
#include "modes/WindowService.h"
#include "platform/Preferences.h"
#include "platform/ShortcutsFolder.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/ManualWorkQueues.h"
#include "platform/sim/SimAppCatalog.h"
#include "platform/sim/SimDesktop.h"
#include "services/ProblemReport.h"
#include "shell/AppActions.h"
#include "shell/AutoSwitch.h"
#include "core/DiagnosticLog.h"
#include "ui/HUD.h"
#include "shell/WindowHost.h"
#include "support/DesktopTestKit.h"
#include "modes/InstalledAppCache.h"

#include <QList>
#include <QTemporaryDir>
#include <QUrl>

struct SimCommandServices {
    SimCommandServices();

    // Everything AppActions needs, in its constructor's order.
    AppActions::Services services();

    QTemporaryDir folder;
    FakeClock clock;
    SimDesktop sim{clock};
    ManualWorkQueues queues{clock};
    SimAppCatalog catalog{&sim};
    DiagnosticLog log{folder.path(), clock};
    Preferences preferences{folder.filePath(QStringLiteral("preferences.json"))};
    WindowEngine engine{sim, sim, catalog, queues, log, preferences, [](const QString&) {}};
    WindowService windows{sim};
    ModeStore store{folder.filePath(QStringLiteral("modes.json")), preferences, clock, windows};
    NoPicture picture;
    Focus focus{sim, picture, preferences};
    ShortcutsFolder shortcuts{folder.filePath(QStringLiteral("Shortcuts")),
                              [](const QString&) { return QStringList(); }};
    // Every link or file a switch opened, in order; opening always succeeds.
    QList<QUrl> opened;
    ModeExtras extras{shortcuts, [this](const QUrl& url) {
                          opened.append(url);
                          return true;
                      }};
    AutoSwitch autoSwitch{clock, queues, 1};
    HUD hud{queues, clock, preferences, [] { return SimDesktop::defaultScreens(); }};
    WindowHost host;
    ProblemReport problems{clock, preferences};
    InstalledAppCache installed{catalog};
};
