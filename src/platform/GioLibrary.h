#pragma once

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

// The functions of GIO the program uses: the desktop's settings (the colour scheme) and the
// launching of installed applications. GIO, with the libraries it brings, is opened at its
// first use, which comes after the tray icon shows; the program links only GLib, which the
// toolkit loads anyway. Any thread.
struct GioFunctions {
    decltype(&::g_settings_schema_source_get_default) g_settings_schema_source_get_default = nullptr;
    decltype(&::g_settings_schema_source_lookup) g_settings_schema_source_lookup = nullptr;
    decltype(&::g_settings_schema_has_key) g_settings_schema_has_key = nullptr;
    decltype(&::g_settings_schema_unref) g_settings_schema_unref = nullptr;
    decltype(&::g_settings_new_full) g_settings_new_full = nullptr;
    decltype(&::g_settings_get_string) g_settings_get_string = nullptr;
    decltype(&::g_desktop_app_info_new_from_filename) g_desktop_app_info_new_from_filename = nullptr;
    decltype(&::g_app_launch_context_new) g_app_launch_context_new = nullptr;
    decltype(&::g_app_info_launch) g_app_info_launch = nullptr;
    decltype(&::g_object_unref) g_object_unref = nullptr; // GObject's, which GIO brings
};

// Null when GIO or one of its functions is missing.
const GioFunctions* gio();
