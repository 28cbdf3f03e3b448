#pragma once

#include <QString>

#include <functional>
#include <optional>

// The desktop's light or dark preference, where it can be read: $GTK_THEME, then the GNOME
// interface settings (the colour scheme, else a theme name ending in "-dark"). Desktops that
// publish neither read as light.
class DesktopAppearance {
public:
    static bool prefersDark();
    // The same, nothing when the desktop publishes no preference.
    static std::optional<bool> preference();

    // The rule on the values read: `gtkThemeVariable` is $GTK_THEME ("Adwaita:dark"),
    // `colorScheme` the GNOME "color-scheme" ("prefer-dark"), `themeName` the GNOME
    // "gtk-theme" ("Adwaita-dark"). Nothing when none of them says anything.
    static std::optional<bool> darkFrom(const QString& gtkThemeVariable, const QString& colorScheme,
                                        const QString& themeName);
};

// Calls `changed` whenever the GNOME interface settings' colour scheme or theme changes; never on
// desktops without them. The calls come on the main thread from GLib's main context, which the
// toolkit's event loop runs on this platform. Opens GIO. Main thread only.
class DesktopSchemeWatch {
public:
    explicit DesktopSchemeWatch(std::function<void()> changed);
    ~DesktopSchemeWatch();
    DesktopSchemeWatch(const DesktopSchemeWatch&) = delete;
    DesktopSchemeWatch& operator=(const DesktopSchemeWatch&) = delete;

private:
    static void onChanged(void* settings, char* key, void* self);

    std::function<void()> m_changed;
    void* m_settings = nullptr; // the interface settings' GSettings object, while watched
};
