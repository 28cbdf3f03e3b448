#pragma once

#include <QString>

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
