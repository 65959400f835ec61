// GIO first: its headers use "signals" as a name, which Qt's headers turn into a keyword.
#include "platform/linux/Gio.h"

#include "CustomShortcutHotkey.h"

#include "GlobalHotkeyFactory.h"
#include "KeysymTable.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <memory>

namespace vernoa {

Q_LOGGING_CATEGORY(lcCustomShortcut, "vernoa.platform.hotkey.custom", QtWarningMsg)

namespace {

struct SchemaDeleter
{
    void operator()(GSettingsSchema* s) const { gio().settings_schema_unref(s); }
};
struct SchemaKeyDeleter
{
    void operator()(GSettingsSchemaKey* k) const { gio().settings_schema_key_unref(k); }
};
struct ObjectDeleter
{
    void operator()(gpointer p) const { gio().object_unref(p); }
};
struct VariantDeleter
{
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
struct StringDeleter
{
    void operator()(gchar* p) const { g_free(p); }
};
struct StrvDeleter
{
    void operator()(gchar** p) const { g_strfreev(p); }
};
using SchemaPtr = std::unique_ptr<GSettingsSchema, SchemaDeleter>;
using SettingsPtr = std::unique_ptr<GSettings, ObjectDeleter>;

// How one desktop keeps its custom shortcuts.
struct Layout
{
    const char* listSchema;  // the list of shortcuts
    const char* listKey;     // … and its key ("as")
    const char* entrySchema; // relocatable: name, command, binding at each entry's path
    const char* entryFolder; // where the entries' paths are, with the closing "/"
    bool listHoldsPaths;     // GNOME: whole paths; Cinnamon: names below entryFolder
    bool bindingIsList;      // Cinnamon's binding is "as", GNOME's "s"
    const char* ownName;     // the entry of Vernoa's own; null: the first free "customN"
    const char* dummy;       // an entry that only makes the list change; null: none
    std::vector<const char*> systemSchemas; // keys of the desktop itself
};

const Layout& layoutOf(CustomShortcutHotkey::Desktop desktop)
{
    static const Layout gnome{"org.gnome.settings-daemon.plugins.media-keys",
                              "custom-keybindings",
                              "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding",
                              "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/",
                              true,
                              false,
                              "vernoa",
                              nullptr,
                              {"org.gnome.desktop.wm.keybindings", "org.gnome.mutter.keybindings",
                               "org.gnome.mutter.wayland.keybindings",
                               "org.gnome.shell.keybindings",
                               "org.gnome.settings-daemon.plugins.media-keys"}};
    // Cinnamon's settings read each entry's name as "custom" and a number (and fail on any
    // other), and Cinnamon rebuilds its shortcuts only when the list changes: its settings
    // add or remove "__dummy__" to make it change, and skip that entry when reading.
    static const Layout cinnamon{"org.cinnamon.desktop.keybindings",
                                 "custom-list",
                                 "org.cinnamon.desktop.keybindings.custom-keybinding",
                                 "/org/cinnamon/desktop/keybindings/custom-keybindings/",
                                 false,
                                 true,
                                 nullptr,
                                 "__dummy__",
                                 {"org.cinnamon.desktop.keybindings",
                                  "org.cinnamon.desktop.keybindings.wm",
                                  "org.cinnamon.desktop.keybindings.media-keys"}};
    return desktop == CustomShortcutHotkey::Desktop::Cinnamon ? cinnamon : gnome;
}

GSettingsSchemaSource* sourceOr(GSettingsSchemaSource* schemas)
{
    return schemas ? schemas : gio().settings_schema_source_get_default();
}

// Looked up first: g_settings_new() on a schema that is not installed aborts the process.
SchemaPtr lookup(GSettingsSchemaSource* schemas, const char* id)
{
    // Without GIO no schema is there for the program.
    if (!gio().loaded)
        return nullptr;
    GSettingsSchemaSource* source = sourceOr(schemas);
    return SchemaPtr(source ? gio().settings_schema_source_lookup(source, id, TRUE) : nullptr);
}

SettingsPtr open(GSettingsSchemaSource* schemas, GSettingsBackend* backend, const char* id,
                 const QString& path = {})
{
    SchemaPtr schema = lookup(schemas, id);
    if (!schema)
        return nullptr;
    const QByteArray p = path.toUtf8();
    return SettingsPtr(
        gio().settings_new_full(schema.get(), backend, path.isEmpty() ? nullptr : p.constData()));
}

// The strings of a key typed "s" or "as"; empty for any other type.
QStringList stringsOf(GSettings* settings, const char* key)
{
    std::unique_ptr<GVariant, VariantDeleter> value(gio().settings_get_value(settings, key));
    QStringList out;
    if (g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING)) {
        out << QString::fromUtf8(g_variant_get_string(value.get(), nullptr));
    } else if (g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING_ARRAY)) {
        std::unique_ptr<const gchar*, decltype(&g_free)> strv(
            g_variant_get_strv(value.get(), nullptr), &g_free);
        for (const gchar* const* s = strv.get(); s && *s; ++s)
            out << QString::fromUtf8(*s);
    }
    return out;
}

// A path GSettings accepts for a relocatable schema: g_settings_new_full() aborts the process
// on any other, and the list is the user's, who may have written anything there.
bool isSettingsPath(const QString& path)
{
    return path.startsWith(QLatin1Char('/')) && path.endsWith(QLatin1Char('/')) &&
           !path.contains(QLatin1String("//"));
}

// The modifiers of the accelerator syntax by their normal name, in the order the normal form
// lists them. Spellings GTK also reads lead to the same name.
struct ModifierName
{
    const char* spelling;
    const char* name;
};
constexpr ModifierName kModifierNames[] = {
    {"control", "Control"}, {"ctrl", "Control"}, {"ctl", "Control"}, {"primary", "Control"},
    {"alt", "Alt"},         {"mod1", "Alt"},     {"shift", "Shift"}, {"shft", "Shift"},
    {"super", "Super"},     {"mod4", "Super"},   {"hyper", "Hyper"}, {"meta", "Meta"},
    {"mod2", "Mod2"},       {"mod3", "Mod3"},    {"mod5", "Mod5"},   {"release", "Release"},
};
constexpr const char* kModifierOrder[] = {"Control", "Alt",  "Shift", "Super", "Hyper",
                                          "Meta",    "Mod2", "Mod3",  "Mod5",  "Release"};

// Keysyms with two names; the key table knows the second.
constexpr std::pair<const char*, const char*> kKeyAliases[] = {{"prior", "page_up"},
                                                               {"next", "page_down"},
                                                               {"kp_prior", "kp_page_up"},
                                                               {"kp_next", "kp_page_down"}};

struct ParsedAccelerator
{
    QStringList modifiers; // normal names, without repeats
    QString key;           // as written
};

std::optional<ParsedAccelerator> parseAccelerator(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.compare(QLatin1String("disabled"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    ParsedAccelerator parsed;
    qsizetype i = 0;
    while (i < t.size() && t[i] == QLatin1Char('<')) {
        const qsizetype close = t.indexOf(QLatin1Char('>'), i);
        if (close < 0)
            return std::nullopt;
        const QString spelling = t.mid(i + 1, close - i - 1).toLower();
        QString name = spelling; // an unknown modifier still tells combinations apart
        for (const ModifierName& m : kModifierNames) {
            if (spelling == QLatin1String(m.spelling))
                name = QLatin1String(m.name);
        }
        if (!parsed.modifiers.contains(name))
            parsed.modifiers << name;
        i = close + 1;
    }
    parsed.key = t.mid(i);
    if (parsed.key.isEmpty())
        return std::nullopt;
    return parsed;
}

QString normalKeyName(const QString& key)
{
    // GTK lower-cases the key of an accelerator, so "<Control>W" is "<Control>w".
    const QString lower = key.toLower();
    for (const auto& [alias, name] : kKeyAliases) {
        if (lower == QLatin1String(alias))
            return QLatin1String(name);
    }
    return lower;
}

} // namespace

CustomShortcutHotkey::CustomShortcutHotkey(Desktop desktop, QString command, Store store,
                                           QObject* parent)
    : GlobalHotkey(parent), m_desktop(desktop),
      m_command(command.isEmpty() ? changeCommand(QCoreApplication::applicationFilePath())
                                  : std::move(command)),
      m_backend(store.backend), m_schemas(store.schemas)
{
    // A store of the caller's own comes from GIO, which is then loaded.
    if (m_backend)
        gio().object_ref(m_backend);
    if (m_schemas)
        gio().settings_schema_source_ref(m_schemas);
}

CustomShortcutHotkey::~CustomShortcutHotkey()
{
    // The desktop would go on running the command of a program that is gone.
    if (m_registered)
        unregisterHotkey();
    stopListening();
    if (m_backend)
        gio().object_unref(m_backend);
    if (m_schemas)
        gio().settings_schema_source_unref(m_schemas);
}

std::optional<CustomShortcutHotkey::Desktop>
CustomShortcutHotkey::sessionDesktop(const QProcessEnvironment& env, GSettingsSchemaSource* schemas)
{
    std::optional<Desktop> desktop;
    if (currentDesktopIsOneOf(env, {"X-Cinnamon", "Cinnamon"}))
        desktop = Desktop::Cinnamon;
    // GNOME and the desktops that run its settings daemon, which runs the custom shortcuts.
    else if (currentDesktopIsOneOf(
                 env, {"GNOME", "GNOME-Classic", "GNOME-Flashback", "ubuntu", "Unity", "Budgie"}))
        desktop = Desktop::Gnome;
    if (!desktop)
        return std::nullopt;
    const Layout& l = layoutOf(*desktop);
    if (!lookup(schemas, l.listSchema) || !lookup(schemas, l.entrySchema))
        return std::nullopt;
    return desktop;
}

QString CustomShortcutHotkey::shortcutName()
{
    return QStringLiteral("ヴェルノア: 壁紙を変更");
}

QString CustomShortcutHotkey::changeCommand(const QString& programPath)
{
    // The desktops split the command with g_shell_parse_argv(), so it is quoted for that.
    std::unique_ptr<gchar, StringDeleter> quoted(g_shell_quote(programPath.toUtf8().constData()));
    return QString::fromUtf8(quoted.get()) + QStringLiteral(" --change");
}

QString CustomShortcutHotkey::accelerator(int virtualKey, HotkeyModifiers modifiers)
{
    const QString key = keysymNameForVirtualKey(virtualKey);
    if (key.isEmpty())
        return {};
    QString text;
    if (modifiers.testFlag(HotkeyModifier::Control))
        text += QStringLiteral("<Control>");
    if (modifiers.testFlag(HotkeyModifier::Alt))
        text += QStringLiteral("<Alt>");
    if (modifiers.testFlag(HotkeyModifier::Shift))
        text += QStringLiteral("<Shift>");
    return text + key;
}

QString CustomShortcutHotkey::normalizedAccelerator(const QString& accelerator)
{
    const std::optional<ParsedAccelerator> parsed = parseAccelerator(accelerator);
    if (!parsed)
        return {};
    QString text;
    for (const char* name : kModifierOrder) {
        if (parsed->modifiers.contains(QLatin1String(name)))
            text += QLatin1Char('<') + QLatin1String(name) + QLatin1Char('>');
    }
    // Modifiers without a usual name keep theirs, after the others.
    QStringList others;
    for (const QString& m : parsed->modifiers) {
        if (std::none_of(std::begin(kModifierOrder), std::end(kModifierOrder),
                         [&](const char* n) { return m == QLatin1String(n); }))
            others << m;
    }
    others.sort();
    for (const QString& m : std::as_const(others))
        text += QLatin1Char('<') + m + QLatin1Char('>');
    return text + normalKeyName(parsed->key);
}

std::optional<std::pair<int, HotkeyModifiers>>
CustomShortcutHotkey::combinationOfAccelerator(const QString& accelerator)
{
    const std::optional<ParsedAccelerator> parsed = parseAccelerator(accelerator);
    if (!parsed)
        return std::nullopt;
    HotkeyModifiers modifiers;
    for (const QString& m : parsed->modifiers) {
        if (m == QLatin1String("Control"))
            modifiers |= HotkeyModifier::Control;
        else if (m == QLatin1String("Alt"))
            modifiers |= HotkeyModifier::Alt;
        else if (m == QLatin1String("Shift"))
            modifiers |= HotkeyModifier::Shift;
        else
            return std::nullopt; // Super, Hyper…: the window has no box for them
    }
    const QString key = normalKeyName(parsed->key);
    for (const KeysymEntry& e : keysymTable()) {
        if (key == QString::fromLatin1(e.name).toLower()) {
            if (const std::optional<int> vk = virtualKeyForKeysym(e.keysym))
                return std::pair{*vk, modifiers};
        }
    }
    return std::nullopt;
}

QString CustomShortcutHotkey::backendName() const
{
    return m_desktop == Desktop::Cinnamon ? QStringLiteral("Cinnamon (custom shortcut)")
                                          : QStringLiteral("GNOME (custom shortcut)");
}

bool CustomShortcutHotkey::isSupported() const
{
    const Layout& l = layoutOf(m_desktop);
    return lookup(m_schemas, l.listSchema) && lookup(m_schemas, l.entrySchema);
}

HotkeyResult CustomShortcutHotkey::unsupported() const
{
    const Layout& l = layoutOf(m_desktop);
    if (!gio().loaded)
        return HotkeyResult::refused(HotkeyOutcome::Unsupported, backendName(),
                                     HotkeyReason::GioMissing, {}, gio().error);
    const char* missing = !lookup(m_schemas, l.listSchema) ? l.listSchema : l.entrySchema;
    return HotkeyResult::refused(HotkeyOutcome::Unsupported, backendName(),
                                 HotkeyReason::SchemaMissing, {}, QLatin1String(missing));
}

QStringList CustomShortcutHotkey::readList() const
{
    const Layout& l = layoutOf(m_desktop);
    const SettingsPtr settings = open(m_schemas, m_backend, l.listSchema);
    return settings ? stringsOf(settings.get(), l.listKey) : QStringList();
}

void CustomShortcutHotkey::writeList(const QStringList& list)
{
    const Layout& l = layoutOf(m_desktop);
    const SettingsPtr settings = open(m_schemas, m_backend, l.listSchema);
    if (!settings)
        return;
    std::vector<QByteArray> bytes;
    std::vector<const gchar*> strv;
    for (const QString& s : list)
        bytes.push_back(s.toUtf8());
    for (const QByteArray& b : bytes)
        strv.push_back(b.constData());
    strv.push_back(nullptr);
    gio().settings_set_strv(settings.get(), l.listKey, strv.data());
}

QString CustomShortcutHotkey::pathOf(const QString& id) const
{
    const Layout& l = layoutOf(m_desktop);
    if (l.listHoldsPaths)
        return id;
    return QLatin1String(l.entryFolder) + id + QLatin1Char('/');
}

QString CustomShortcutHotkey::stringAt(const QString& path, const char* key) const
{
    if (!isSettingsPath(path))
        return {};
    const SettingsPtr settings = open(m_schemas, m_backend, layoutOf(m_desktop).entrySchema, path);
    if (!settings)
        return {};
    const QStringList values = stringsOf(settings.get(), key);
    return values.isEmpty() ? QString() : values.first();
}

QStringList CustomShortcutHotkey::bindingsAt(const QString& path) const
{
    if (!isSettingsPath(path))
        return {};
    const SettingsPtr settings = open(m_schemas, m_backend, layoutOf(m_desktop).entrySchema, path);
    return settings ? stringsOf(settings.get(), "binding") : QStringList();
}

std::optional<CustomShortcutHotkey::Entry>
CustomShortcutHotkey::findOwnEntry(const QStringList& list) const
{
    const Layout& l = layoutOf(m_desktop);
    if (l.ownName) {
        const QString own =
            QLatin1String(l.entryFolder) + QLatin1String(l.ownName) + QLatin1Char('/');
        if (list.contains(own))
            return Entry{own, own};
    }
    for (const QString& id : list) {
        if (l.dummy && id == QLatin1String(l.dummy))
            continue;
        if (stringAt(pathOf(id), "command") == m_command)
            return Entry{id, pathOf(id)};
    }
    return std::nullopt;
}

CustomShortcutHotkey::Entry CustomShortcutHotkey::newEntry(const QStringList& list) const
{
    const Layout& l = layoutOf(m_desktop);
    if (l.ownName) {
        const QString own =
            QLatin1String(l.entryFolder) + QLatin1String(l.ownName) + QLatin1Char('/');
        return Entry{own, own};
    }
    for (int n = 0;; ++n) {
        const QString name = QStringLiteral("custom%1").arg(n);
        if (!list.contains(name))
            return Entry{name, pathOf(name)};
    }
}

std::optional<QString> CustomShortcutHotkey::holderOf(const QString& normalized,
                                                      const QStringList& list,
                                                      const QString& ownId) const
{
    const Layout& l = layoutOf(m_desktop);
    // The desktop's own keys, every one typed "s" or "as"; schemas this desktop does not have
    // installed are skipped.
    for (const char* id : l.systemSchemas) {
        const SchemaPtr schema = lookup(m_schemas, id);
        if (!schema)
            continue;
        const SettingsPtr settings(gio().settings_new_full(schema.get(), m_backend, nullptr));
        std::unique_ptr<gchar*, StrvDeleter> keys(gio().settings_schema_list_keys(schema.get()));
        for (gchar** k = keys.get(); k && *k; ++k) {
            if (qstrcmp(id, l.listSchema) == 0 && qstrcmp(*k, l.listKey) == 0)
                continue; // the list of custom shortcuts, not a key
            std::unique_ptr<GSettingsSchemaKey, SchemaKeyDeleter> key(
                gio().settings_schema_get_key(schema.get(), *k));
            const GVariantType* type = gio().settings_schema_key_get_value_type(key.get());
            if (!g_variant_type_equal(type, G_VARIANT_TYPE_STRING) &&
                !g_variant_type_equal(type, G_VARIANT_TYPE_STRING_ARRAY))
                continue;
            for (const QString& a : stringsOf(settings.get(), *k)) {
                if (normalizedAccelerator(a) != normalized)
                    continue;
                const char* summary = gio().settings_schema_key_get_summary(key.get());
                return QString::fromUtf8(summary && *summary ? summary : *k);
            }
        }
    }
    // The user's other custom shortcuts. One that runs Vernoa's command is Vernoa's too.
    for (const QString& id : list) {
        if (id == ownId || (l.dummy && id == QLatin1String(l.dummy)))
            continue;
        const QString path = pathOf(id);
        if (stringAt(path, "command") == m_command)
            continue;
        for (const QString& a : bindingsAt(path)) {
            if (normalizedAccelerator(a) != normalized)
                continue;
            const QString name = stringAt(path, "name");
            return name.isEmpty() ? id : name;
        }
    }
    return std::nullopt;
}

std::optional<HotkeyResult> CustomShortcutHotkey::refusalToWrite(const QString& path) const
{
    const Layout& l = layoutOf(m_desktop);
    const SettingsPtr list = open(m_schemas, m_backend, l.listSchema);
    const SettingsPtr entry = open(m_schemas, m_backend, l.entrySchema, path);
    const auto locked = [&](const char* schema, const char* key) {
        HotkeyResult result =
            HotkeyResult::refused(HotkeyOutcome::Failed, backendName(), HotkeyReason::SettingLocked,
                                  {}, QLatin1String(schema));
        result.settingKey = QLatin1String(key);
        return result;
    };
    if (!list || !entry)
        return unsupported();
    if (!gio().settings_is_writable(list.get(), l.listKey))
        return locked(l.listSchema, l.listKey);
    for (const char* key : {"name", "command", "binding"}) {
        if (!gio().settings_is_writable(entry.get(), key))
            return locked(l.entrySchema, key);
    }
    return std::nullopt;
}

bool CustomShortcutHotkey::storedAsWritten(const QString& path, const QString& accelerator) const
{
    // dconf accepts a write without a bus and drops it later, with only a warning on the
    // terminal: read it back through a backend of its own, which opens the stored settings
    // afresh (as the wallpaper's GSettings setter does). A backend that keeps nothing beyond
    // this process (memory, or one a test gave) has nothing to read back from.
    if (m_backend)
        return true;
    std::unique_ptr<GSettingsBackend, ObjectDeleter> shared(gio().settings_backend_get_default());
    const char* type = gio().type_name(G_OBJECT_TYPE(shared.get()));
    if (qstrcmp(type, "GMemorySettingsBackend") == 0 || qstrcmp(type, "GNullSettingsBackend") == 0)
        return true;
    std::unique_ptr<GSettingsBackend, ObjectDeleter> own(
        static_cast<GSettingsBackend*>(gio().object_new(G_OBJECT_TYPE(shared.get()), nullptr)));
    const Layout& l = layoutOf(m_desktop);
    const SettingsPtr list = open(m_schemas, own.get(), l.listSchema);
    const SettingsPtr entry = open(m_schemas, own.get(), l.entrySchema, path);
    if (!list || !entry)
        return false;
    const QString id = l.listHoldsPaths ? path : path.section(QLatin1Char('/'), -2, -2);
    const QStringList bindings = stringsOf(entry.get(), "binding");
    return stringsOf(list.get(), l.listKey).contains(id) &&
           stringsOf(entry.get(), "command").value(0) == m_command &&
           bindings.contains(accelerator);
}

void CustomShortcutHotkey::resetEntry(const QString& path)
{
    const SettingsPtr entry = open(m_schemas, m_backend, layoutOf(m_desktop).entrySchema, path);
    if (!entry)
        return;
    for (const char* key : {"name", "command", "binding"})
        gio().settings_reset(entry.get(), key);
}

HotkeyResult CustomShortcutHotkey::registerHotkey(int virtualKey, HotkeyModifiers modifiers)
{
    if (std::optional<HotkeyResult> refusal = refusalBeforeRegistering(virtualKey, modifiers)) {
        unregisterHotkey();
        return *refusal;
    }
    const Layout& l = layoutOf(m_desktop);
    const QString combination = hotkeyDisplayText(virtualKey, modifiers);
    const QString accel = accelerator(virtualKey, modifiers);
    if (accel.isEmpty()) {
        unregisterHotkey();
        return HotkeyResult::refused(HotkeyOutcome::NoSuchKey, backendName(),
                                     HotkeyReason::NoCustomShortcutKey, combination);
    }
    const QString normalized = normalizedAccelerator(accel);

    // What follows writes the entry: those changes are not the user's.
    stopListening();
    m_registered = false;
    const QStringList list = readList();
    const std::optional<Entry> own = findOwnEntry(list);
    const Entry entry = own ? *own : newEntry(list);

    // Leaves nothing of Vernoa's in the list, an entry left by an earlier run included.
    const auto refuse = [&](const HotkeyResult& result) {
        if (own) {
            QStringList rest = list;
            rest.removeAll(own->id);
            writeList(rest);
            resetEntry(own->path);
            gio().settings_sync();
        }
        return result;
    };

    if (const std::optional<QString> holder = holderOf(normalized, list, entry.id)) {
        qCInfo(lcCustomShortcut) << combination << "is held by" << *holder;
        HotkeyResult taken = HotkeyResult::refused(
            HotkeyOutcome::Taken, backendName(), HotkeyReason::HeldByDesktopShortcut, combination);
        taken.holder = *holder;
        return refuse(taken);
    }
    if (std::optional<HotkeyResult> refusal = refusalToWrite(entry.path))
        return refuse(*refusal);

    {
        const SettingsPtr settings = open(m_schemas, m_backend, l.entrySchema, entry.path);
        gio().settings_set_string(settings.get(), "name", shortcutName().toUtf8().constData());
        gio().settings_set_string(settings.get(), "command", m_command.toUtf8().constData());
        const QByteArray a = accel.toUtf8();
        if (l.bindingIsList) {
            const gchar* const strv[] = {a.constData(), nullptr};
            gio().settings_set_strv(settings.get(), "binding", strv);
        } else {
            gio().settings_set_string(settings.get(), "binding", a.constData());
        }
    }
    QStringList next = list;
    if (!next.contains(entry.id)) {
        next << entry.id;
        if (l.dummy)
            m_dummyBefore = list.contains(QLatin1String(l.dummy));
    }
    if (l.dummy) {
        // Cinnamon takes in a changed binding only when the list changes.
        if (next.contains(QLatin1String(l.dummy)))
            next.removeAll(QLatin1String(l.dummy));
        else
            next << QLatin1String(l.dummy);
    }
    if (next != list)
        writeList(next);
    gio().settings_sync();

    if (!storedAsWritten(entry.path, accel)) {
        qCWarning(lcCustomShortcut) << "the shortcut at" << entry.path << "was not stored";
        return HotkeyResult::refused(HotkeyOutcome::Failed, backendName(), HotkeyReason::NotStored,
                                     combination);
    }
    qCDebug(lcCustomShortcut) << "shortcut" << accel << "at" << entry.path << "runs" << m_command;
    m_entryId = entry.id;
    m_entryPath = entry.path;
    m_accelerator = normalized;
    m_registered = true;
    listen();
    return HotkeyResult::registered(backendName());
}

void CustomShortcutHotkey::unregisterHotkey()
{
    if (!m_registered)
        return;
    stopListening();
    m_registered = false;
    const Layout& l = layoutOf(m_desktop);
    const QStringList list = readList();
    QStringList rest = list;
    rest.removeAll(m_entryId);
    if (l.dummy && rest != list && m_dummyBefore) {
        // Cinnamon's list as it was before Vernoa's entry came, "__dummy__" included.
        rest.removeAll(QLatin1String(l.dummy));
        if (*m_dummyBefore)
            rest << QLatin1String(l.dummy);
    }
    m_dummyBefore.reset();
    if (rest != list)
        writeList(rest);
    resetEntry(m_entryPath);
    gio().settings_sync();
    qCDebug(lcCustomShortcut) << "shortcut at" << m_entryPath << "removed";
}

void CustomShortcutHotkey::listen()
{
    const Layout& l = layoutOf(m_desktop);
    m_listSettings = open(m_schemas, m_backend, l.listSchema).release();
    m_entrySettings = open(m_schemas, m_backend, l.entrySchema, m_entryPath).release();
    if (m_listSettings) {
        m_listHandler = gio().signal_connect_data(m_listSettings, "changed",
                                                  G_CALLBACK(&CustomShortcutHotkey::settingChanged),
                                                  this, nullptr, GConnectFlags(0));
        // GSettings reports a key's changes only once it has been read with a handler on.
        stringsOf(m_listSettings, l.listKey);
    }
    if (m_entrySettings) {
        m_entryHandler = gio().signal_connect_data(
            m_entrySettings, "changed", G_CALLBACK(&CustomShortcutHotkey::settingChanged), this,
            nullptr, GConnectFlags(0));
        stringsOf(m_entrySettings, "binding");
    }
}

void CustomShortcutHotkey::stopListening()
{
    if (m_listSettings) {
        gio().signal_handler_disconnect(m_listSettings, m_listHandler);
        gio().object_unref(m_listSettings);
    }
    if (m_entrySettings) {
        gio().signal_handler_disconnect(m_entrySettings, m_entryHandler);
        gio().object_unref(m_entrySettings);
    }
    m_listSettings = nullptr;
    m_entrySettings = nullptr;
    m_listHandler = 0;
    m_entryHandler = 0;
}

void CustomShortcutHotkey::settingChanged(GSettings* settings, const char* key, void* self)
{
    auto* hotkey = static_cast<CustomShortcutHotkey*>(self);
    if (!hotkey->m_registered)
        return;
    if (settings == hotkey->m_listSettings &&
        qstrcmp(key, layoutOf(hotkey->m_desktop).listKey) == 0)
        hotkey->onListChanged();
    else if (settings == hotkey->m_entrySettings && qstrcmp(key, "binding") == 0)
        hotkey->onBindingChanged();
}

void CustomShortcutHotkey::onListChanged()
{
    if (readList().contains(m_entryId))
        return;
    qCInfo(lcCustomShortcut) << "the shortcut at" << m_entryPath << "was removed from the list";
    loseRemoved();
}

void CustomShortcutHotkey::loseRemoved()
{
    lose(HotkeyReason::ShortcutRemoved);
}

void CustomShortcutHotkey::onBindingChanged()
{
    const QStringList bindings = bindingsAt(m_entryPath);
    QStringList normalized;
    QString first;
    for (const QString& b : bindings) {
        const QString n = normalizedAccelerator(b);
        if (n.isEmpty())
            continue;
        if (first.isEmpty())
            first = b;
        normalized << n;
    }
    if (normalized.contains(m_accelerator))
        return; // ours still, or written by this object
    if (normalized.isEmpty()) {
        // Removing a shortcut, GNOME's and Cinnamon's settings first reset all its keys, then
        // take it off the list: without its command it is gone, not just without a key.
        if (stringAt(m_entryPath, "command") != m_command) {
            qCInfo(lcCustomShortcut) << "the shortcut at" << m_entryPath << "was reset";
            loseRemoved();
            return;
        }
        lose(HotkeyReason::ShortcutKeyRemoved);
        return;
    }
    m_accelerator = normalized.first();
    const auto combination = combinationOfAccelerator(first);
    if (!combination) {
        // The desktop runs the command on that key all the same; the field keeps its text.
        qCDebug(lcCustomShortcut) << "the desktop's key" << first << "has no name in Vernoa";
        return;
    }
    qCDebug(lcCustomShortcut) << "the user assigned" << first << "to the shortcut";
    emit combinationChanged(combination->first, combination->second);
}

void CustomShortcutHotkey::lose(HotkeyReason reason)
{
    // The desktop's settings changed it: nothing of Vernoa's stays in the list, and the box
    // goes off with the reason, which names the shortcut as the desktop's settings list it.
    unregisterHotkey();
    HotkeyResult lost = HotkeyResult::refused(HotkeyOutcome::Failed, backendName(), reason);
    lost.holder = shortcutName();
    emit registrationChanged(lost);
}

} // namespace vernoa
