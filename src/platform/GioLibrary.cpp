/*
 * Hands out one table of GIO entry points, filled on the first call and shared by all later ones.
 * The table is published only if each lookup succeeds, so callers test a single pointer.
 */
#include "platform/GioLibrary.h"

#include "platform/LazyLibrary.h"

namespace {

// Stops at the first missing symbol; the loader then drops the partly filled table.
bool resolveAll(QLibrary& library, GioFunctions& table)
{
    // A library's handle finds the functions of the libraries it depends on as well.
    return QUORVANT_LAZY_RESOLVE(library, table, g_settings_schema_source_get_default)
        && QUORVANT_LAZY_RESOLVE(library, table, g_settings_schema_source_lookup)
        && QUORVANT_LAZY_RESOLVE(library, table, g_settings_schema_has_key)
        && QUORVANT_LAZY_RESOLVE(library, table, g_settings_schema_unref)
        && QUORVANT_LAZY_RESOLVE(library, table, g_settings_new_full)
        && QUORVANT_LAZY_RESOLVE(library, table, g_settings_get_string)
        && QUORVANT_LAZY_RESOLVE(library, table, g_desktop_app_info_new_from_filename)
        && QUORVANT_LAZY_RESOLVE(library, table, g_app_launch_context_new)
        && QUORVANT_LAZY_RESOLVE(library, table, g_app_info_launch)
        && QUORVANT_LAZY_RESOLVE(library, table, g_object_unref);
}

} // namespace

const GioFunctions* gio()
{
    // A failed opening is not retried: later calls return null too.
    static LazyLibrary<GioFunctions> library(QStringLiteral("gio-2.0"), 0, resolveAll);
    return library.functions();
}
