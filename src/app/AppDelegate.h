#pragma once

#include "platform/PlatformTypes.h"
#include "core/SettingsTab.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class Desktop;
class DiagnosticLog;
class ModeStore;
class Preferences;
class QSystemTrayIcon;
class QWidget;
class StatusPopover;
class WindowHost;
struct Mode;

// The program's one permanent surface and its launch: the tray icon, the popover it opens,
// and the order in which the launch brings up everything else (developer checks first, then
// the offer to move into the Applications folder, the diagnostics file, the tray icon, hot
// keys, automatic switching, the time log, the update check and, when needed, the welcome
// guide). The tray cannot show text beside its icon, so the active mode's title goes into
// the icon's tooltip.
//
// Main thread only.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    // A shown title has at most this many user-perceived characters ("…" included).
    static constexpr int titleLimit = 18;
    static const QString showModeInMenuBarPreference;

    // What importing the files handed to the program uses. An empty member does nothing; an
    // empty import imports nothing.
    struct FileImport {
        // The number of modes added from the file; nothing when it cannot be imported.
        std::function<std::optional<int>(const QString& path)> importFile;
        // A modal alert; returns once it is dismissed.
        std::function<void(const QString& message, const QString& informativeText)> alert;
        std::function<void(const QString& title, const QString& subtitle)> banner;
        std::function<void(SettingsTab tab)> openSettings;
    };

    // The launch steps that other parts of the program provide, in launch order. An empty
    // step does nothing (and answers false where it answers).
    struct Launch {
        std::function<bool()> selfTests;   // true: the launch stops there
        std::function<bool()> snapshots;   // true: the files are written; the program ends
        std::function<bool()> relocate;    // true: the moved copy is starting; the launch stops
        std::function<void()> writeDiagnostics;
        std::function<void()> registerHotKeys;
        std::function<void()> startAutoSwitch;
        std::function<void()> startTimeLog;
        std::function<void()> checkForUpdates; // started, never waited for
        std::function<bool()> trusted;
        std::function<void()> showOnboarding;
        std::function<void()> terminate;
        // Not a launch step: used whenever files are handed over.
        FileImport fileImport;
    };

    // The popover's content, built once at launch with the action that closes the popover,
    // and brought up to date each time before it opens.
    struct PopoverContent {
        std::function<std::unique_ptr<QWidget>(std::function<void()> close)> build;
        std::function<void(QWidget& content)> refresh;
    };

    struct Services {
        // Reached only once the launch has passed the developer switches, which must find the
        // mode list unread (a snapshot run turns its saving off before it is loaded).
        std::function<ModeStore&()> store;
        Preferences& preferences;
        WindowHost& host;
        Desktop& desktop;
        DiagnosticLog& log;
        // Remembers the application that was frontmost when the popover opened.
        std::function<void(const AppHandle& app)> setLastFrontApp;
    };

    AppDelegate(const Services& services, Launch launch, PopoverContent content);
    ~AppDelegate() override;

    // The launch sequence; runs once, when the event loop has started.
    void applicationDidFinishLaunching();
    // The tray icon's action: opens the popover next to the icon, or closes it.
    void togglePopover();
    // Brings the title in step with the active mode (also called when the setting changes).
    void updateMenuBarTitle();
    // Files the desktop hands to the program. Returns at once; in a later turn each transfer
    // file among them (extension "quorvant" in any letter case) is imported, in order, and
    // confirmed by the banner and the settings window's Modes page, or by an alert when it
    // cannot be imported. Other files are skipped without a word.
    void openFiles(const QStringList& paths);
    // The files among the program's arguments (its name first): every later argument that is
    // not an option. Qt has taken out the options it handles; whatever else starts with "-"
    // is an option meant for someone else.
    static QStringList fileArguments(const QStringList& arguments);

    // Whether the active mode is named in the title; missing or not a Boolean reads as true.
    static bool showsModeInMenuBar(const Preferences& preferences);
    // The title text for `mode`: its symbol, a blank and its name (or the name alone), cut to
    // 17 characters and "…" when longer than the limit.
    static QString menuBarLabel(const Mode& mode);

    // The title as the icon would show it beside itself: a blank and the label, or empty.
    const QString& title() const { return m_title; }
    // The tray icon; nothing before the launch created it.
    QSystemTrayIcon* statusItem() const;
    StatusPopover* popover() const;

private:
    void createStatusItem();
    void showPopover();
    void importPendingFiles();

    Services m_services;
    Launch m_launch;
    PopoverContent m_content;
    std::unique_ptr<QSystemTrayIcon> m_statusItem;
    std::unique_ptr<StatusPopover> m_popover;
    QString m_title;
    bool m_titleUpdatePosted = false;
    // Handed-over files waiting for their import, in the order they came.
    std::deque<QString> m_pendingFiles;
    // The import is under way (its alert may be pumping events): files that arrive meanwhile
    // join the queue instead of starting a second import inside the first.
    bool m_importing = false;
};
