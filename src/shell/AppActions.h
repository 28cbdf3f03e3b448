#pragma once

#include "core/PreferenceKeys.h"
#include "core/SettingsTab.h"
#include "core/WindowIds.h"
#include "modes/Layout.h"
#include "modes/LayoutTemplate.h"
#include "modes/Mode.h"
#include "modes/SnapAction.h"
#include "modes/WindowService.h"
#include "modes/WindowSnapshot.h"
#include "platform/PlatformTypes.h"

#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AutoSwitch;
class Desktop;
class DiagnosticLog;
class Focus;
class Banner;
class InstalledAppCache;
class ModeExtras;
class ModeStore;
class Preferences;
class ProblemReport;
class QWidget;
class WindowEngine;
class WindowHost;
class WorkQueues;
struct ModeRecipe;

// The commands every surface uses: switch to a mode, save the current layout, undo a switch,
// snap a window, add a ready-made mode. Commands that move windows ask the desktop whether it
// can be driven at the moment they run (not a polled value) and open the welcome guide when
// it cannot. Each command confirms its outcome in the banner.
//
// The undo slot follows the commands, not the engine: a switch's capture of the windows
// arrives later, on the main queue, and only fills the slot while that switch is still the
// latest command. An undo that comes before that capture stops the switch, which has not
// moved a window yet, instead of putting back an older layout.
//
// Main thread only.
class AppActions {
public:
    // What the save window hands back: the name (trimmed), the selected windows in the user's
    // order and the chosen template.
    using SaveHandler = std::function<void(const QString& name, const QList<WindowSnapshot>& windows,
                                           const std::optional<LayoutTemplate>& layoutTemplate)>;
    // Builds the content of the save window for the captured windows.
    using SaveWindowFactory = std::function<std::unique_ptr<QWidget>(
        const QList<WindowSnapshot>& captured, SaveHandler onSave, std::function<void()> onCancel)>;
    // Shows a modal alert with a message and an informative text; returns once it is dismissed.
    using Alert = std::function<void(const QString& message, const QString& informativeText)>;

    // The services the commands drive.
    struct Services {
        Desktop& desktop;
        WindowEngine& engine;
        WindowService& windows;
        ModeStore& store;
        Focus& focus;
        ModeExtras& extras;
        AutoSwitch& autoSwitch;
        Banner& banner;
        WindowHost& host;
        DiagnosticLog& log;
        ProblemReport& problems;
        Preferences& preferences;
        WorkQueues& queues;
        InstalledAppCache& installed;
    };

    // What the commands do besides driving the services. An empty beep or alert does nothing;
    // without a save window factory the save window opens empty.
    struct Hooks {
        std::function<void()> beep;
        Alert alert;
        SaveWindowFactory saveWindow;
    };

    AppActions(const Services& services, Hooks hooks);
    ~AppActions();
    AppActions(const AppActions&) = delete;
    AppActions& operator=(const AppActions&) = delete;

    // How long after activating the application the popover's snap moves its window.
    static constexpr std::chrono::milliseconds popoverSnapDelay{150};
    // A snapped window is read back this often until it stands at its target, for snapChecks
    // times at most: a window the window manager keeps elsewhere (tiled, or at a size it can
    // take) did not snap.
    static constexpr std::chrono::milliseconds snapCheckDelay{100};
    static constexpr int snapChecks = 20;
    // The identifiers of the command windows in the window host.
    static inline const QString& saveWindowID = WindowIds::save;
    static inline const QString& welcomeWindowID = WindowIds::welcome;
    static inline const QString& templatesWindowID = WindowIds::templates;
    static inline const QString& settingsWindowID = WindowIds::settings;
    // The preference set once the welcome guide has been finished.
    static inline const QString& onboardedPreference = PreferenceKeys::onboarded.key;

    // Switches to `mode`; `viaShortcut` marks a switch by hot key. The banner follows once
    // the switch has read back where its windows stand.
    void apply(const Mode& mode, bool viaShortcut);
    // Switches to the mode at a 0-based position of the list; a banner when there is none.
    void apply(int index, bool viaShortcut);

    // Captures the visible windows and opens the save window for them.
    void saveNewMode();
    // The save window's handlers.
    void save(const QString& name, const QList<WindowSnapshot>& windows,
              const std::optional<LayoutTemplate>& layoutTemplate);
    void cancelSave();

    // Puts the windows back where they were before the last switch.
    void undoLastSwitch();

    // Snaps the focused window of the frontmost application (the snap hot keys).
    void snap(SnapAction action);
    // Activates lastFrontApp() and snaps its focused window a moment later (the popover).
    void snapFromPopover(SnapAction action);

    // Adds the ready-made mode that `recipe` makes here, unless it finds no application.
    void addRecipe(const ModeRecipe& recipe);

    // The application that was frontmost when the popover last opened.
    const std::optional<AppHandle>& lastFrontApp() const { return m_lastFrontApp; }
    void setLastFrontApp(const std::optional<AppHandle>& app) { m_lastFrontApp = app; }

    // The commands that open the program's own windows. Until their windows are installed
    // with the setters below they do nothing; the application object installs the real ones.
    void showOnboarding();
    void showTemplates();
    void openSettings(SettingsTab tab);
    void setOnboardingHook(std::function<void()> hook) { m_showOnboarding = std::move(hook); }
    void setTemplatesHook(std::function<void()> hook) { m_showTemplates = std::move(hook); }
    void setSettingsHook(std::function<void(SettingsTab)> hook) { m_openSettings = std::move(hook); }

    // The welcome guide's finish: remembers that the guide was finished, closes it and, when no
    // mode is stored yet, opens the ready-made modes.
    void finishOnboarding();

    // The case name of an action, as the diagnostic log writes it ("leftHalf").
    static QString caseName(SnapAction action);

private:
    void beep();
    // `announce`: show the switch's banner once its result is known.
    void switchTo(const Mode& mode, bool viaShortcut, bool announce);
    void showSwitched(const QString& title, const WindowService::ApplyResult& result);
    // The saved banner, or when the mode list could not be written, the banner that says so.
    void showSaved(const QString& label, bool written);
    // What the snapped window read back at last.
    enum class SnapOutcome {
        moved, // it stands at its target
        kept,  // the window manager keeps it elsewhere: tiled, or at a size it can take
        gone,  // it can no longer be read (closed meanwhile)
    };
    // Reads the snapped window back, now and then again after snapCheckDelay while `checksLeft`
    // lasts, and tells `done` what it shows (on the main thread, maybe later).
    void confirmSnap(const Layout::SnapMove& move, int checksLeft, std::function<void(SnapOutcome outcome)> done);
    // A hot-key snap that found no window to move: it counts towards offering a problem report.
    void snapFailed(SnapAction action);
    // A hot-key snap whose window the window manager keeps elsewhere: nothing is broken, so it
    // counts towards nothing.
    void snapKept();
    void showUndone(const WindowService::ApplyResult& result);
    void captured(quint64 command, const QList<WindowSnapshot>& windows);

    Services m_services;
    Hooks m_hooks;
    std::optional<AppHandle> m_lastFrontApp;
    std::function<void()> m_showOnboarding;
    std::function<void()> m_showTemplates;
    std::function<void(SettingsTab)> m_openSettings;

    // Numbers every switch and undo; a capture counts only for the latest one.
    quint64 m_command = 0;
    // The switch whose capture has not arrived yet, while it is the latest command.
    std::optional<quint64> m_awaitingCapture;
    // Cleared on destruction, so late callbacks from the queues find nobody to call.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
