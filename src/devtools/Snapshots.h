#pragma once

#include "modes/Mode.h"
#include "platform/PlatformTypes.h"
#include "services/UpdateRelease.h"
#include "settings/SettingsPages.h"
#include "timelog/WeeklyReport.h"
#include "ui/Appearance.h"

#include <QList>
#include <QString>

#include <functional>

class AccessWatcher;
class AppCatalog;
class AppIcons;
class Desktop;
class HotKeys;
class InstalledAppCache;
class ModeStore;
class Preferences;
class ProblemReport;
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
// Nothing of the user's is written: the run switches saving of the mode list off, and the time
// log, the access watcher and the hot-key clash check quiet themselves when they see the
// variable. Main thread only.
class Snapshots {
public:
    // False at once, having touched nothing (`sources` is not called), without the variable;
    // otherwise performs the run on what `sources` gives and returns true, and the caller ends
    // the application.
    static bool runIfRequested(const std::function<SnapshotSources()>& sources);
    // Whether the run is asked for (the variable is present, whatever its value).
    static bool requested();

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
