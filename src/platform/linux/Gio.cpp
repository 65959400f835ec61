/*
 * Loads GIO and GObject at run time and fills a Gio table of function pointers, one per symbol,
 * built once on the first call to gio() and cached after that. Callers get one of two results: a
 * complete table with loaded set, or an empty table whose error names the cause. The cause is
 * either the library that would not load or the first symbol that could not be found. A failure is
 * cached like a success, so it is not retried later in the run.
 */
#include "Gio.h"

#include <QLibrary>

namespace vernoa {

namespace {

// Casts the resolved address to the exact pointer type of the table's field, and returns false
// when the symbol is absent, leaving the field null.
template <typename Function> bool take(QLibrary& library, Function& function, const char* name)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

Gio load()
{
    Gio g;
    // Loaded for the rest of the run: the settings objects made from it live on.
    QLibrary gioLibrary(QStringLiteral("gio-2.0"), 0);
    QLibrary gobjectLibrary(QStringLiteral("gobject-2.0"), 0);
    if (!gioLibrary.load() || !gobjectLibrary.load()) {
        // With short-circuit evaluation, a failed GIO load means GObject was never tried, so the
        // error is GIO's; otherwise GIO loaded, and the failure must be GObject's.
        g.error = gioLibrary.isLoaded() ? gobjectLibrary.errorString() : gioLibrary.errorString();
        return g;
    }
    QString missing;
    // Keeps only the first missing name for the message, but every later symbol is still looked
    // up.
    const auto from = [&missing](QLibrary& library, auto& function, const char* name) {
        if (!take(library, function, name) && missing.isEmpty())
            missing = QString::fromLatin1(name);
    };
    from(gioLibrary, g.settings_schema_unref, "g_settings_schema_unref");
    from(gioLibrary, g.settings_schema_key_unref, "g_settings_schema_key_unref");
    from(gioLibrary, g.settings_schema_source_get_default, "g_settings_schema_source_get_default");
    from(gioLibrary, g.settings_schema_source_lookup, "g_settings_schema_source_lookup");
    from(gioLibrary, g.settings_schema_source_ref, "g_settings_schema_source_ref");
    from(gioLibrary, g.settings_schema_source_unref, "g_settings_schema_source_unref");
    from(gioLibrary, g.settings_schema_has_key, "g_settings_schema_has_key");
    from(gioLibrary, g.settings_schema_list_keys, "g_settings_schema_list_keys");
    from(gioLibrary, g.settings_schema_get_key, "g_settings_schema_get_key");
    from(gioLibrary, g.settings_schema_key_get_value_type, "g_settings_schema_key_get_value_type");
    from(gioLibrary, g.settings_schema_key_get_summary, "g_settings_schema_key_get_summary");
    from(gioLibrary, g.settings_new_full, "g_settings_new_full");
    from(gioLibrary, g.settings_get_value, "g_settings_get_value");
    from(gioLibrary, g.settings_get_string, "g_settings_get_string");
    from(gioLibrary, g.settings_set_string, "g_settings_set_string");
    from(gioLibrary, g.settings_set_strv, "g_settings_set_strv");
    from(gioLibrary, g.settings_is_writable, "g_settings_is_writable");
    from(gioLibrary, g.settings_reset, "g_settings_reset");
    from(gioLibrary, g.settings_sync, "g_settings_sync");
    from(gioLibrary, g.settings_backend_get_default, "g_settings_backend_get_default");
    from(gobjectLibrary, g.object_ref, "g_object_ref");
    from(gobjectLibrary, g.object_unref, "g_object_unref");
    from(gobjectLibrary, g.object_new, "g_object_new");
    from(gobjectLibrary, g.signal_connect_data, "g_signal_connect_data");
    from(gobjectLibrary, g.signal_handler_disconnect, "g_signal_handler_disconnect");
    from(gobjectLibrary, g.type_name, "g_type_name");
    if (!missing.isEmpty()) {
        // Resets the whole table so that no caller can find some pointers set while loaded is
        // false.
        g = Gio{};
        g.error = gioLibrary.fileName() + QStringLiteral(": ") + missing;
        return g;
    }
    g.loaded = true;
    return g;
}

} // namespace

const Gio& gio()
{
    // A function-local static is initialised once, even when several threads make the first call
    // together.
    static const Gio loaded = load();
    return loaded;
}

} // namespace vernoa
