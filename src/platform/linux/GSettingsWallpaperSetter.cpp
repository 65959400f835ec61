// GIO first: its headers use "signals" as a name, which Qt's headers turn into a keyword.
#include "platform/linux/Gio.h"

#include "GSettingsWallpaperSetter.h"

#include <QFile>
#include <QList>
#include <QLoggingCategory>
#include <QUrl>

#include <memory>

namespace vernoa {

Q_LOGGING_CATEGORY(lcGnome, "vernoa.platform.gnome", QtWarningMsg)

namespace {
struct SchemaDeleter
{
    void operator()(GSettingsSchema* s) const { gio().settings_schema_unref(s); }
};
struct ObjectDeleter
{
    void operator()(gpointer p) const { gio().object_unref(p); }
};
struct StringDeleter
{
    void operator()(gchar* p) const { g_free(p); }
};
} // namespace

GSettingsWallpaperSetter::GSettingsWallpaperSetter(Desktop desktop) : m_desktop(desktop) {}

QString GSettingsWallpaperSetter::backendName() const
{
    switch (m_desktop) {
    case Desktop::Gnome:
        return QStringLiteral("GNOME (GSettings)");
    case Desktop::Cinnamon:
        return QStringLiteral("Cinnamon (GSettings)");
    case Desktop::Mate:
        return QStringLiteral("MATE (GSettings)");
    }
    return {};
}

const char* GSettingsWallpaperSetter::schemaId(Desktop desktop)
{
    switch (desktop) {
    case Desktop::Gnome:
        return "org.gnome.desktop.background";
    case Desktop::Cinnamon:
        return "org.cinnamon.desktop.background";
    case Desktop::Mate:
        return "org.mate.background";
    }
    return "";
}

QList<GSettingsWallpaperSetter::Write>
GSettingsWallpaperSetter::writesFor(Desktop desktop, const QString& imagePath, Placement placement)
{
    // A percent-encoded file URI: Japanese folder names become UTF-8 escapes, which the shell
    // turns back into the same file.
    const QByteArray uri = QUrl::fromLocalFile(imagePath).toEncoded();
    // The canvas already has the screen's size; "zoom" shows it 1:1 and, should the sizes
    // differ by a pixel, still fills the screen without a border. The spanned canvas has the
    // desk's size; "spanned" shows it 1:1 over every monitor.
    const QByteArray zoom =
        placement == Placement::Spanned ? QByteArrayLiteral("spanned") : QByteArrayLiteral("zoom");
    switch (desktop) {
    case Desktop::Gnome:
        // GNOME 42 and later show picture-uri-dark in the dark style: set both, or dark-style
        // users keep the old picture.
        return {{"picture-uri", uri, false},
                {"picture-uri-dark", uri, true},
                {"picture-options", zoom, false}};
    case Desktop::Cinnamon:
        return {{"picture-uri", uri, false}, {"picture-options", zoom, false}};
    case Desktop::Mate:
        return {{"picture-filename", QFile::encodeName(imagePath), false},
                {"picture-options", zoom, false}};
    }
    return {};
}

void GSettingsWallpaperSetter::apply(const QString& imagePath, Completion done)
{
    write(imagePath, Placement::OneMonitor, std::move(done));
}

void GSettingsWallpaperSetter::applyFiles(const WallpaperFiles& files, Completion done)
{
    if (files.severalMonitors() && !files.spanned.isEmpty())
        return write(files.spanned, Placement::Spanned, std::move(done));
    write(files.primary, Placement::OneMonitor, std::move(done));
}

void GSettingsWallpaperSetter::write(const QString& imagePath, Placement placement, Completion done)
{
    const QString name = backendName();
    const char* id = schemaId(m_desktop);

    if (!gio().loaded) {
        return done(
            WallpaperResult::unsupported(name, WallpaperFailure::GioMissing, {}, gio().error));
    }
    // g_settings_new() on a schema that is not installed aborts the whole process, so look it
    // up first.
    GSettingsSchemaSource* source = gio().settings_schema_source_get_default();
    std::unique_ptr<GSettingsSchema, SchemaDeleter> schema(
        source ? gio().settings_schema_source_lookup(source, id, TRUE) : nullptr);
    if (!schema) {
        return done(WallpaperResult::unsupported(name, WallpaperFailure::SchemaMissing,
                                                 {QLatin1String(id)}));
    }

    QList<Write> writes = writesFor(m_desktop, imagePath, placement);
    for (qsizetype i = writes.size() - 1; i >= 0; --i) {
        if (gio().settings_schema_has_key(schema.get(), writes[i].key))
            continue;
        if (writes[i].optional) {
            writes.removeAt(i);
            continue;
        }
        return done(WallpaperResult::unsupported(
            name, WallpaperFailure::KeyMissing, {QLatin1String(id), QLatin1String(writes[i].key)}));
    }

    std::unique_ptr<GSettings, ObjectDeleter> settings(
        gio().settings_new_full(schema.get(), nullptr, nullptr));
    for (const Write& w : std::as_const(writes)) {
        if (!gio().settings_is_writable(settings.get(), w.key)) {
            return done(WallpaperResult::failed(name, WallpaperFailure::KeyLocked,
                                                {QLatin1String(id), QLatin1String(w.key)}));
        }
        if (!gio().settings_set_string(settings.get(), w.key, w.value.constData())) {
            return done(WallpaperResult::failed(name, WallpaperFailure::KeyNotWritten,
                                                {QLatin1String(id), QLatin1String(w.key)}));
        }
    }
    gio().settings_sync();

    // dconf accepts a write without a bus and drops it later, with only a warning on the
    // terminal: read it back so a lost write is never reported as success. The read goes
    // through a backend of its own, which opens the stored settings afresh. The backend that
    // wrote may still show the old value after g_settings_sync(): dconf's client learns that
    // its database file was replaced only through a flag file in the runtime folder, and when
    // its runtime folder is not the dconf service's, it goes on reading the old file although
    // the service has stored the new value.
    std::unique_ptr<GSettingsBackend, ObjectDeleter> shared(gio().settings_backend_get_default());
    std::unique_ptr<GSettingsBackend, ObjectDeleter> own(
        static_cast<GSettingsBackend*>(gio().object_new(G_OBJECT_TYPE(shared.get()), nullptr)));
    std::unique_ptr<GSettings, ObjectDeleter> stored(
        gio().settings_new_full(schema.get(), own.get(), nullptr));
    for (const Write& w : std::as_const(writes)) {
        std::unique_ptr<gchar, StringDeleter> value(gio().settings_get_string(stored.get(), w.key));
        if (!value || w.value != QByteArray(value.get())) {
            qCWarning(lcGnome) << id << w.key << "reads back as" << (value ? value.get() : "")
                               << "instead of" << w.value;
            return done(WallpaperResult::failed(name, WallpaperFailure::KeyNotStored,
                                                {QLatin1String(id), QLatin1String(w.key)}));
        }
    }
    qCDebug(lcGnome) << "set" << id << "to" << imagePath;
    done(WallpaperResult::applied(name, true));
}

} // namespace vernoa
