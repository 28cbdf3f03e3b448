/*
 * Keeps the settings in members that mirror the stored preferences. A setter updates its member
 * first, then the preference, then runs the effect if its callback is set, and signals last. The
 * login item is the exception: there the member takes what the system reports after the attempt.
 */
#include "settings/SettingsState.h"

#include "core/Localized.h"
#include "core/PreferenceKeys.h"
#include "modes/Layout.h"
#include "platform/LoginItem.h"
#include "platform/Preferences.h"
#include "ui/HUD.h"
#include "ui/TrayIcon.h"

#include <cmath>

SettingsState::SettingsState(Services services)
    : m_services(std::move(services))
{
    // The members are assigned directly, since the setters would write each preference back and
    // register the hot keys.
    Preferences& preferences = m_services.preferences;
    m_showHUD = HUD::isEnabled(preferences);
    m_launchAtLogin = m_services.loginItem.isEnabled();
    m_showModeInMenuBar = TrayIcon::showsModeInMenuBar(preferences);
    m_modifier = ShortcutModifier::current(preferences);
    m_gap = gapFromStored(Layout::gap(preferences));
    m_snapEnabled = Layout::snapEnabled(preferences);
}

qint64 SettingsState::gapFromStored(double points)
{
    // This has to come first: NaN compares false with everything, so it would pass the range test
    // below and reach the cast.
    if (!std::isfinite(points))
        return defaultGap;
    const double whole = std::trunc(points);
    // 2^63 is exact as a double; the cast below is defined only strictly inside the range.
    constexpr double limit = 9223372036854775808.0;
    // The two ends differ because -2^63 fits a qint64 and 2^63 does not.
    if (whole >= limit || whole < -limit)
        return defaultGap;
    return static_cast<qint64>(whole);
}

void SettingsState::setTab(SettingsTab tab)
{
    m_tab = tab;
    Q_EMIT changed();
}

void SettingsState::setSelection(const std::optional<QUuid>& selection)
{
    m_selection = selection;
    Q_EMIT changed();
}

void SettingsState::setShowHUD(bool on)
{
    m_showHUD = on;
    PreferenceKeys::showHUD.write(m_services.preferences, on);
    Q_EMIT changed();
}

void SettingsState::setShowModeInMenuBar(bool on)
{
    m_showModeInMenuBar = on;
    PreferenceKeys::showModeInMenuBar.write(m_services.preferences, on);
    if (m_services.updateMenuBarTitle)
        m_services.updateMenuBarTitle();
    Q_EMIT changed();
}

void SettingsState::setModifier(ShortcutModifier modifier)
{
    m_modifier = modifier;
    // Registration reads the modifier set from the preference: written first.
    ShortcutModifier::setCurrent(modifier, m_services.preferences);
    // The snap flag is read from the preference and not from m_snapEnabled, so the registration
    // follows what is stored.
    if (m_services.registerHotKeys)
        m_services.registerHotKeys(Layout::snapEnabled(m_services.preferences));
    Q_EMIT changed();
}

void SettingsState::setGap(qint64 points)
{
    m_gap = points;
    PreferenceKeys::layoutGap.write(m_services.preferences, double(points));
    Q_EMIT changed();
}

void SettingsState::setSnapEnabled(bool on)
{
    m_snapEnabled = on;
    PreferenceKeys::snapEnabled.write(m_services.preferences, on);
    if (m_services.registerHotKeys)
        m_services.registerHotKeys(on);
    Q_EMIT changed();
}

void SettingsState::setLaunchAtLogin(bool on)
{
    // Why a change failed is not shown: the message says what to do about it.
    if (m_services.loginItem.setEnabled(on))
        m_loginError.reset();
    else
        m_loginError = localized(QStringLiteral(
            "Couldn't change this setting. Make sure your autostart folder can be written to and try again."));
    // Read back after a failure too: if turning it on fails and the item is still disabled, this
    // stays false while loginError() holds the message.
    m_launchAtLogin = m_services.loginItem.isEnabled();
    Q_EMIT changed();
}
