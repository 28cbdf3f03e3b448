// The desktop's colour scheme read from the GNOME interface settings, in a child process whose
// GSettings keep their values in memory: each scheme set is the preference read afterwards.

#include "platform/DesktopAppearance.h"

#include "support/ChildTest.h"
#include "support/TestApplication.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

const char* const schemaId = "org.gnome.desktop.interface";

// Lets the parent test skip instead of failing where the schema is absent: g_settings_new ends the
// process when it is asked for a schema that is not installed.
bool schemaInstalled()
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    // The default source is null when no schemas are found at all. TRUE searches the parent
    // sources too, and a schema that is found comes with a reference to release.
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, schemaId, TRUE) : nullptr;
    if (schema)
        g_settings_schema_unref(schema);
    return schema != nullptr;
}

// Runs through the test below, which asks for it by name; the DISABLED_ prefix keeps it out of an
// ordinary run, where the settings backend might be the user's own.
TEST(DesktopSchemePreferenceChild, DISABLED_ReadsTheScheme)
{
    ensureApplication();
    GSettings* settings = g_settings_new(schemaId);
    // The theme stays the same for both schemes, so a difference between the two printed lines
    // comes from color-scheme.
    g_settings_set_string(settings, "gtk-theme", "Adwaita");
    for (const char* scheme : {"prefer-dark", "prefer-light"}) {
        g_settings_set_string(settings, "color-scheme", scheme);
        const std::optional<bool> dark = DesktopAppearance::preference();
        std::printf("%s: %s\n", scheme, dark ? (*dark ? "dark" : "light") : "none");
    }
    std::fflush(stdout);
    g_object_unref(settings);
}

TEST(DesktopSchemePreference, ReadsEachColourScheme)
{
    if (!schemaInstalled())
        GTEST_SKIP() << "the GNOME interface settings are not installed";
    const ChildRun child = runChildTest(QStringLiteral("DesktopSchemePreferenceChild.DISABLED_ReadsTheScheme"),
                                        {{QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory")},
                                         {QStringLiteral("GTK_THEME"), QString()}},
                                        false);
    ASSERT_TRUE(child.finished) << child.output.toStdString() << child.errors.toStdString();
    // The newline closes the match: a preference without a value would print "prefer-dark: none"
    // and fail here.
    EXPECT_TRUE(child.output.contains("prefer-dark: dark\n")) << child.output.toStdString();
    EXPECT_TRUE(child.output.contains("prefer-light: light\n")) << child.output.toStdString();
}

} // namespace
