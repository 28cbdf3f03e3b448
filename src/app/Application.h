#pragma once

#include "core/SettingsTab.h"
#include "modes/ModeExtras.h"
#include "platform/ShortcutsFolder.h"
#include "platform/StoredFile.h"
#include "settings/ModeDetail.h"
#include "ui/PopoverView.h"

#include <QString>

#include <functional>
#include <memory>

class AccessWatcher;
class AppActions;
class AppDelegate;
class AppIcons;
class AutoSwitch;
class DiagnosticLog;
class Focus;
class HandedFiles;
class HotKeyDispatcher;
class HotKeys;
class HUD;
class InstalledAppCache;
class LoginItem;
class ModeStore;
class ModeTransfer;
class Palette;
class Platform;
class Preferences;
class ProblemReport;
class QNetworkAccessManager;
class QUrl;
class SettingsPages;
class SettingsState;
class TimeLog;
class TrayIcon;
class WeeklyReport;
class Updates;
class WidgetDialogs;
class WindowEngine;
class WindowHost;
class WindowService;
struct SelfTestSources;
struct SnapshotSources;

// The composition root: the one place where the program's services are built and wired
// together, over one platform. main() builds it over the native platform; tests build it over
// the simulated one or a private display and take the parts they need.
//
// Each service is built at its first use, together with what it needs, and kept until the
// application object goes; what holds the mode list is first reached after the launch's
// developer switches, which must find it unread. Only one application object exists at a time:
// the few classes the design reaches by name (ModeStore::shared() and the like) find theirs
// through instance(). Main thread only.
class Application {
public:
    struct Options {
        // The data folder ("modes.json", "usage.json", "hotkeys.log", "Shortcuts") and the
        // preference file; empty: the user's (DataPaths).
        QString dataFolder;
        QString preferencesFile;
        // How links and files are opened and the Shortcuts folder listed; empty: the desktop's.
        ModeExtras::Opener opener;
        ShortcutsFolder::Lister shortcutLister;
        // The autostart entry that starts the program at log-in; empty: the user's (DataPaths).
        QString autostartEntry;
    };

    Application(Platform& platform, Options options = {});
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application object that exists now; it must exist.
    static Application& instance();

    Platform& platform() { return m_platform; }
    Preferences& preferences();
    DiagnosticLog& log();
    WindowHost& host();
    ShortcutsFolder& shortcuts();
    InstalledAppCache& installed();
    AppIcons& icons();
    // The one network access of the program: problem reports and updates.
    QNetworkAccessManager& network();
    // Problem reports, with the report window.
    ProblemReport& problems();
    WidgetDialogs& dialogs();
    HUD& hud();
    WindowService& windows();
    ModeStore& store();
    WindowEngine& engine();
    Focus& focus();
    ModeExtras& extras();
    AccessWatcher& access();
    AutoSwitch& autoSwitch();
    // The time log over "usage.json"; outside the screenshot run it loads the file and ticks
    // every minute.
    TimeLog& timeLog();
    // The weekly report's schedule, asked at every tick of the time log; it opens the window
    // "weekly".
    WeeklyReport& weeklyReport();
    HotKeys& hotKeys();
    // Starting at log-in, for this program's executable.
    LoginItem& loginItem();
    SettingsState& settings();
    // The settings window's pages on the program's services.
    SettingsPages settingsPages();
    // The mode editor's sections that have classes of their own, on the program's services.
    ModeDetail::SectionBuilders modeEditorSections();
    ModeTransfer& transfer();
    // The commands, with the program's windows, alerts and beep.
    AppActions& actions();
    // Runs the commands of pressed hot keys.
    HotKeyDispatcher& hotKeyDispatcher();
    Palette& palette();
    // The launch sequence.
    AppDelegate& delegate();
    // The tray icon and its popover.
    TrayIcon& tray();
    // The files handed to the program, imported in turn.
    HandedFiles& handedFiles();
    // The update checks and installation, with the update window.
    Updates& updates();

    // The popover's commands and what it reads when it is drawn.
    PopoverView::Actions popoverActions();
    PopoverView::Sources popoverSources();

    // What the launch self-tests work on.
    SelfTestSources selfTestSources();
    // What the screenshot run draws from.
    SnapshotSources snapshotSources();
    // Rewrites "diagnostics.txt" in the data folder; failures are silent.
    void writeDiagnostics();

private:
    struct Parts;

    // Which failed saves of a stored file the banner shows.
    enum class SaveFailures {
        every,       // the file changes at the user's word: each change that is lost is said
        firstInARow, // the file changes by itself every minute: the first failure, and again
                     // the first after a save that worked (a banner every minute would cover
                     // the commands' own)
    };
    // What happens to a stored file goes to the diagnostic log; a failed save is also shown
    // in the banner as `shown` says.
    void storedFileEvent(const StoredFile::Event& event, SaveFailures shown);
    StoredFile::Reporter storedFileReporter(SaveFailures shown = SaveFailures::every);
    // Opens a web address or a file through the options' opener, else the desktop's handler.
    void openLink(const QUrl& url);

    Platform& m_platform;
    Options m_options;
    std::unique_ptr<Parts> d;
};
