// The desktop's colour scheme changing while the program runs, in a child process whose
// GSettings keep their values in memory: the watch hears each change and the preference read
// afterwards is the new one.

#include "platform/DesktopAppearance.h"

#include "support/ChildTest.h"
#include "support/TestApplication.h"

#include <QCoreApplication>

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

const char* const schemaId = "org.gnome.desktop.interface";

// Asked in the parent before the child is started, because creating a GSettings object for a
// missing schema aborts the process rather than returning null.
bool schemaInstalled()
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, schemaId, TRUE) : nullptr;
    if (schema)
        g_settings_schema_unref(schema);
    return schema != nullptr;
}

// Prints one line per scheme for the parent to check, with two independent facts in it: whether
// the callback ran and what the preference was afterwards.
TEST(DesktopSchemeWatchChild, DISABLED_HearsTheSchemeChange)
{
    ensureApplication();
    int changes = 0;
    // The watch exists before the first write, so no change can precede it. The counter is
    // declared first and therefore outlives the callback that refers to it.
    const DesktopSchemeWatch watch([&changes] { ++changes; });
    GSettings* settings = g_settings_new(schemaId);
    g_settings_set_string(settings, "gtk-theme", "Adwaita");
    for (const char* scheme : {"prefer-dark", "prefer-light"}) {
        // Taken before the write, so a notification that arrives during the write itself counts
        // too. Several notifications for one write also pass, since the test is for more than
        // before.
        const int before = changes;
        g_settings_set_string(settings, "color-scheme", scheme);
        // The wait runs the event loop, through which the change can be delivered, and ends early
        // once the count has risen.
        const bool heard = processEventsUntil([&] { return changes > before; }, 10000);
        const std::optional<bool> dark = DesktopAppearance::preference();
        std::printf("%s: %s %s\n", scheme, heard ? "heard" : "missed", dark ? (*dark ? "dark" : "light") : "none");
    }
    std::fflush(stdout);
    g_object_unref(settings);
}

TEST(DesktopSchemeWatch, HearsEachChangeOfTheColourScheme)
{
    if (!schemaInstalled())
        GTEST_SKIP() << "the GNOME interface settings are not installed";
    const ChildRun child = runChildTest(QStringLiteral("DesktopSchemeWatchChild.DISABLED_HearsTheSchemeChange"),
                                        {{QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory")},
                                         {QStringLiteral("GTK_THEME"), QString()}},
                                        false);
    ASSERT_TRUE(child.finished) << child.output.toStdString() << child.errors.toStdString();
    // A right preference with no notification would print "prefer-dark: missed dark", so this
    // match needs both.
    EXPECT_TRUE(child.output.contains("prefer-dark: heard dark\n")) << child.output.toStdString();
    EXPECT_TRUE(child.output.contains("prefer-light: heard light\n")) << child.output.toStdString();
}

} // namespace
