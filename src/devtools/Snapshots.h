#pragma once

#include "modes/Mode.h"
#include "platform/PlatformTypes.h"
#include "services/UpdateRelease.h"
#include "settings/SettingsPages.h"
#include "timelog/WeeklyReport.h"
#include "ui/Appearance.h"

#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class AccessWatcher;
class AppCatalog;
class AppIcons;
class Desktop;
class HotKeys;
class InstalledAppCache;
class ModeStore;
class Platform;
class Preferences;
class ProblemReport;
class QTemporaryFile;
class QWidget;
class SettingsState;
class TimeLog;
class Updates;

// The program's services the screenshot run draws from.
struct SnapshotSources {
    ModeStore& store;
    TimeLog& timeLog;
    AccessWatcher& access;
    Desktop& desktop;
    Preferences& preferences;
    InstalledAppCache& installed;
    AppCatalog& catalog;
    AppIcons& icons;
    const HotKeys& hotKeys;
    SettingsState& settings;
    SettingsPages settingsPages;
    WeeklyReport& weeklyReport;
    const Updates& updates;
    ProblemReport& problems;
};

// The screenshot run. With QUORVANT_SNAPSHOT_DIR in the environment (any value, the empty one
// included) the launch renders the program's main screens with sample data into PNG files in
// that folder, each in the light and then in the dark look, and ends instead of starting.
// The pictures do not depend on the machine's displays or applications: the program runs
// offscreen on the simulated desktop with one 1440 x 900 screen (useFixedScreen(), platform()).
// Nothing of the user's is written: the mode list is only read, and the time log, the access
// watcher and the hot-key clash check quiet themselves when they see the variable. Main
// thread only.
class Snapshots {
public:
    // False at once, having touched nothing (`sources` is not called), without the variable;
    // otherwise performs the run on what `sources` gives and returns true, and the caller ends
    // the application.
    static bool runIfRequested(const std::function<SnapshotSources()>& sources);
    // Whether the run is asked for (the variable is present, whatever its value).
    static bool requested();

    // Before the application object exists: makes the toolkit draw offscreen on one screen of
    // screenSize at 96 dots per inch and scale 1, whatever the environment asked for. The
    // screen's description lives in the returned file, which must stay until the application
    // object has been made; nothing when it could not be written (the offscreen screen then
    // has the toolkit's default size).
    static std::unique_ptr<QTemporaryFile> useFixedScreen();
    // The desktop the run draws on: the simulated one, with its one screen of screenSize below
    // a 25-point panel, no application installed and its clock at the real time.
    static std::unique_ptr<Platform> platform();
    static constexpr QSize screenSize{1440, 900};

    // "Coding", "Meeting" and "Desain" with fresh identifiers at every call; the windows'
    // frames are fractions of the area `screens` cover (ScreenSpace::bounds()).
    static QList<Mode> sampleModes(const ScreenList& screens);
    // The week from `start` with sample hours: the first three of `modes` with 14.5, 6 and
    // 4.2 hours, 24.7 hours over the days and 21.2 the week before.
    static WeeklyReport::Week sampleWeek(const QList<Mode>& modes, const QDateTime& start);
    // Release 1.0.1 on the maker's site, its notes saying "You have version 1.0.0."
    static UpdateRelease sampleRelease();

    // Draws `view` at its fitting size on the window colour of `scheme`, off screen, and
    // writes it as "<fileName>.png" into `folder`, replacing an earlier image. Writes nothing
    // when no picture can be made; a failed write is ignored. The view stays the caller's.
    static void render(QWidget& view, const QString& fileName, const QString& folder, Appearance::Scheme scheme);
};
