/*
 * Works out whether the desktop prefers dark. preference() gathers the theme variable and the
 * GNOME settings, leaving a text empty when the library, the schema or the key is missing, and
 * darkFrom() ranks those texts without reading anything itself. prefersDark() turns a missing
 * answer into light.
 */
#include "platform/DesktopAppearance.h"

#include "platform/GioLibrary.h"

namespace {

const char* const interfaceSchema = "org.gnome.desktop.interface";
const char* const colorSchemeKey = "color-scheme";
const char* const themeKey = "gtk-theme";

// The interface settings, with the keys of them this program reads; null settings when GIO or
// the schema is missing (asking GSettings for a missing schema would abort the process).
struct InterfaceSettings {
    GSettings* settings = nullptr; // the caller unrefs it
    bool hasColorScheme = false;
    bool hasTheme = false;
};

InterfaceSettings interfaceSettings(const GioFunctions& g)
{
    GSettingsSchemaSource* source = g.g_settings_schema_source_get_default();
    if (!source)
        return {};
    // TRUE searches the parent sources too, not just the default one.
    GSettingsSchema* schema = g.g_settings_schema_source_lookup(source, interfaceSchema, TRUE);
    if (!schema)
        return {};
    // The keys are checked here because GSettings also aborts when asked for a key its schema
    // lacks.
    const InterfaceSettings found{g.g_settings_new_full(schema, nullptr, nullptr),
                                  g.g_settings_schema_has_key(schema, colorSchemeKey) != FALSE,
                                  g.g_settings_schema_has_key(schema, themeKey) != FALSE};
    // The settings object holds its own reference to the schema, so the one from the lookup can
    // go.
    g.g_settings_schema_unref(schema);
    return found;
}

// One string key; empty when it is not installed.
QString settingsText(const GioFunctions& g, GSettings* settings, bool installed, const char* key)
{
    if (!installed)
        return {};
    // GSettings returns a newly allocated string, which is freed once Qt has its copy.
    gchar* value = g.g_settings_get_string(settings, key);
    QString result = QString::fromUtf8(value);
    g_free(value);
    return result;
}

bool endsWithDark(const QString& text)
{
    // "Adwaita:dark" and "Adwaita-Dark" match; "Darkly" does not.
    return text.endsWith(QLatin1String("-dark"), Qt::CaseInsensitive)
        || text.endsWith(QLatin1String(":dark"), Qt::CaseInsensitive);
}

} // namespace

std::optional<bool> DesktopAppearance::darkFrom(const QString& gtkThemeVariable, const QString& colorScheme,
                                                const QString& themeName)
{
    // A set variable decides both ways: "Adwaita" gives light even when the colour scheme is
    // "prefer-dark".
    if (!gtkThemeVariable.isEmpty())
        return endsWithDark(gtkThemeVariable);
    if (colorScheme == QLatin1String("prefer-dark"))
        return true;
    if (colorScheme == QLatin1String("prefer-light"))
        return false;
    // Reached for any other scheme, such as "default"; a theme name without the dark ending then
    // counts as a preference for light, not as no answer.
    if (!themeName.isEmpty())
        return endsWithDark(themeName);
    return std::nullopt;
}

std::optional<bool> DesktopAppearance::preference()
{
    QString colorScheme;
    QString theme;
    if (const GioFunctions* const g = gio()) {
        if (const InterfaceSettings found = interfaceSettings(*g); found.settings) {
            colorScheme = settingsText(*g, found.settings, found.hasColorScheme, colorSchemeKey);
            theme = settingsText(*g, found.settings, found.hasTheme, themeKey);
            g->g_object_unref(found.settings);
        }
    }
    return darkFrom(qEnvironmentVariable("GTK_THEME"), colorScheme, theme);
}

bool DesktopAppearance::prefersDark()
{
    return preference().value_or(false);
}
