#pragma once

// GIO's declarations come first: its headers name a member "signals", which Qt's keywords
// would turn into a macro.
#include <gio/gio.h>
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gsettingsbackend.h>

#include <QString>

namespace vernoa {

// The GSettings calls the GNOME, Cinnamon and MATE backends make, taken from GIO when one of
// them first needs it rather than linked into the program: GIO and the libraries it brings
// (GObject, libmount, libblkid, libselinux, libffi) hold over a megabyte of every running
// program's memory, and most desktops never use them. GLib itself is loaded with Qt, and its
// calls (g_free, g_variant_*, g_shell_*) are made directly.
struct Gio
{
    bool loaded = false;
    QString error; // why GIO could not be loaded, for the user

    void (*settings_schema_unref)(GSettingsSchema*) = nullptr;
    void (*settings_schema_key_unref)(GSettingsSchemaKey*) = nullptr;
    GSettingsSchemaSource* (*settings_schema_source_get_default)() = nullptr;
    GSettingsSchema* (*settings_schema_source_lookup)(GSettingsSchemaSource*, const gchar*,
                                                      gboolean) = nullptr;
    GSettingsSchemaSource* (*settings_schema_source_ref)(GSettingsSchemaSource*) = nullptr;
    void (*settings_schema_source_unref)(GSettingsSchemaSource*) = nullptr;
    gboolean (*settings_schema_has_key)(GSettingsSchema*, const gchar*) = nullptr;
    gchar** (*settings_schema_list_keys)(GSettingsSchema*) = nullptr;
    GSettingsSchemaKey* (*settings_schema_get_key)(GSettingsSchema*, const gchar*) = nullptr;
    const GVariantType* (*settings_schema_key_get_value_type)(GSettingsSchemaKey*) = nullptr;
    const gchar* (*settings_schema_key_get_summary)(GSettingsSchemaKey*) = nullptr;
    GSettings* (*settings_new_full)(GSettingsSchema*, GSettingsBackend*, const gchar*) = nullptr;
    GVariant* (*settings_get_value)(GSettings*, const gchar*) = nullptr;
    gchar* (*settings_get_string)(GSettings*, const gchar*) = nullptr;
    gboolean (*settings_set_string)(GSettings*, const gchar*, const gchar*) = nullptr;
    gboolean (*settings_set_strv)(GSettings*, const gchar*, const gchar* const*) = nullptr;
    gboolean (*settings_is_writable)(GSettings*, const gchar*) = nullptr;
    void (*settings_reset)(GSettings*, const gchar*) = nullptr;
    void (*settings_sync)() = nullptr;
    GSettingsBackend* (*settings_backend_get_default)() = nullptr;
    gpointer (*object_ref)(gpointer) = nullptr;
    void (*object_unref)(gpointer) = nullptr;
    gpointer (*object_new)(GType, const gchar*, ...) = nullptr;
    gulong (*signal_connect_data)(gpointer, const gchar*, GCallback, gpointer, GClosureNotify,
                                  GConnectFlags) = nullptr;
    void (*signal_handler_disconnect)(gpointer, gulong) = nullptr;
    const gchar* (*type_name)(GType) = nullptr;
};

// GIO, loaded at the first call; `loaded` is false (and every call null) where it cannot be.
const Gio& gio();

} // namespace vernoa
