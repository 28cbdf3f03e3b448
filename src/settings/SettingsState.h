#pragma once

#include "core/SettingsTab.h"
#include "core/ShortcutModifier.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class LoginItem;
class Preferences;

// The settings window's model: the page shown, the mode the Modes page has selected, and the
// user settings the General page edits. Each setting is read once, when the model is made;
// from then on every assignment writes through at once (to its preference, or to the login
// item) and runs its effect in the same step, so nothing is ever saved later. Assigning the
// value a setting already has still writes it and runs the effect again.
//
// Every assignment ends with changed(), after the value is stored and its effect has run, so
// whoever redraws then sees the hot keys as they were registered anew. Main thread only.
class SettingsState final : public QObject {
    Q_OBJECT

public:
    struct Services {
        Preferences& preferences;
        LoginItem& loginItem;
        // Replaces the hot keys' registration under the modifier set in force, with the seven
        // snap keys or without them.
        std::function<void(bool snap)> registerHotKeys;
        // Brings the tray icon's title in step with the "showModeInMenuBar" preference.
        std::function<void()> updateMenuBarTitle;
    };

    // The gap when "layoutGap" holds nothing usable.
    static constexpr qint64 defaultGap = 8;

    // Reads the settings; writes nothing and runs no effect.
    explicit SettingsState(Services services);

    // The program's model (the application object's).
    static SettingsState& shared();

    // The page shown; the Modes page at first.
    SettingsTab tab() const { return m_tab; }
    void setTab(SettingsTab tab);

    // The mode whose editor the Modes page shows; one that names no current mode shows none.
    const std::optional<QUuid>& selection() const { return m_selection; }
    void setSelection(const std::optional<QUuid>& selection);

    // The banner confirms commands ("showHUD"; the banner reads it at every show).
    bool showHUD() const { return m_showHUD; }
    void setShowHUD(bool on);

    // The tray icon's title names the active mode ("showModeInMenuBar"); redrawn at once.
    bool showModeInMenuBar() const { return m_showModeInMenuBar; }
    void setShowModeInMenuBar(bool on);

    // The hot keys' modifier set ("shortcutModifier"); the keys are registered anew with it.
    ShortcutModifier modifier() const { return m_modifier; }
    void setModifier(ShortcutModifier modifier);

    // Points between arranged windows ("layoutGap", stored as a number); nothing moves now,
    // the next switch or snap uses it.
    qint64 gap() const { return m_gap; }
    void setGap(qint64 points);

    // The snap hot keys are registered ("snapEnabled"); the keys are registered anew.
    bool snapEnabled() const { return m_snapEnabled; }
    void setSnapEnabled(bool on);

    // Whether the login item is enabled, as last read: at creation and after each
    // setLaunchAtLogin(). Never the wish, always what the login item says.
    bool launchAtLogin() const { return m_launchAtLogin; }
    // The message of the last failed login-item change; nothing after a successful one.
    const std::optional<QString>& loginError() const { return m_loginError; }
    // Asks for the program to start at log-in or not, then reads the login item back.
    void setLaunchAtLogin(bool on);

    // The gap of a "layoutGap" as read (Layout::gap): truncated toward zero (12.7 gives 12,
    // -3.5 gives -3); not finite or beyond a 64-bit whole number, the default.
    static qint64 gapFromStored(double points);

Q_SIGNALS:
    // After every assignment, once its effect has run.
    void changed();

private:
    Services m_services;
    SettingsTab m_tab = SettingsTab::modes;
    std::optional<QUuid> m_selection;
    bool m_showHUD = true;
    bool m_launchAtLogin = false;
    std::optional<QString> m_loginError;
    bool m_showModeInMenuBar = true;
    ShortcutModifier m_modifier;
    qint64 m_gap = defaultGap;
    bool m_snapEnabled = true;
};
