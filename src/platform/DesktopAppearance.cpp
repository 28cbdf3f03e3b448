#include "platform/DesktopAppearance.h"

#include "platform/GioLibrary.h"

namespace {

// One string key of a GSettings schema; empty when the schema or the key is not installed
// (asking GSettings for a missing schema would abort the process).
QString settingsText(const char* schemaId, const char* key)
{
    const GioFunctions* const g = gio();
    if (!g)
        return {};
    GSettingsSchemaSource* source = g->g_settings_schema_source_get_default();
    if (!source)
        return {};
    GSettingsSchema* schema = g->g_settings_schema_source_lookup(source, schemaId, TRUE);
    if (!schema)
        return {};
    QString result;
    if (g->g_settings_schema_has_key(schema, key)) {
        GSettings* settings = g->g_settings_new_full(schema, nullptr, nullptr);
        gchar* value = g->g_settings_get_string(settings, key);
        result = QString::fromUtf8(value);
        g_free(value);
        g->g_object_unref(settings);
    }
    g->g_settings_schema_unref(schema);
    return result;
}

bool endsWithDark(const QString& text)
{
    return text.endsWith(QLatin1String("-dark"), Qt::CaseInsensitive)
        || text.endsWith(QLatin1String(":dark"), Qt::CaseInsensitive);
}

} // namespace

std::optional<bool> DesktopAppearance::darkFrom(const QString& gtkThemeVariable, const QString& colorScheme,
                                                const QString& themeName)
{
    if (!gtkThemeVariable.isEmpty())
        return endsWithDark(gtkThemeVariable);
    if (colorScheme == QLatin1String("prefer-dark"))
        return true;
    if (colorScheme == QLatin1String("prefer-light"))
        return false;
    if (!themeName.isEmpty())
        return endsWithDark(themeName);
    return std::nullopt;
}

bool DesktopAppearance::prefersDark()
{
    const char* schema = "org.gnome.desktop.interface";
    return darkFrom(qEnvironmentVariable("GTK_THEME"), settingsText(schema, "color-scheme"),
                    settingsText(schema, "gtk-theme"))
        .value_or(false);
}
