// GNOME, Cinnamon and MATE through real GSettings: the keyfile backend, dconf on a private
// bus, and schemas that are missing or old. Each case runs wallpaper_probe in a process of its
// own (GIO settles its backend and schemas once per process) and reads the result back with
// the gsettings tool, as another program of the session would.

#include "support/LiveTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace vernoa {
namespace {

using namespace vernoa::test;

struct ProcessRun
{
    int exitCode = -1;
    bool crashed = false;
    QString out;
};

ProcessRun run(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    ProcessRun r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
    }
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return r;
}

// A string as gsettings prints it: 'text' with \' and \\ escaped.
QString unquote(const QString& printed)
{
    if (printed.size() < 2 || printed.front() != QLatin1Char('\'') ||
        printed.back() != QLatin1Char('\''))
        return QStringLiteral("<not a string: %1>").arg(printed);
    QString out;
    const QString inner = printed.mid(1, printed.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner[i] == QLatin1Char('\\') && i + 1 < inner.size())
            ++i;
        out += inner[i];
    }
    return out;
}

class GSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_gsettings = findTool(QStringLiteral("gsettings"));
        m_compile = findTool(QStringLiteral("glib-compile-schemas"));
        if (m_gsettings.isEmpty() || m_compile.isEmpty())
            GTEST_SKIP() << "gsettings / glib-compile-schemas missing (Debian package "
                            "libglib2.0-bin)";
        ASSERT_TRUE(m_home.isValid());
        QDir home(m_home.path());
        for (const char* d : {"config", "data", "empty", "run"})
            ASSERT_TRUE(home.mkpath(QLatin1String(d)));
        QFile::setPermissions(home.filePath(QStringLiteral("run")), QFileDevice::ReadOwner |
                                                                        QFileDevice::WriteOwner |
                                                                        QFileDevice::ExeOwner);
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.remove(QStringLiteral("DISPLAY"));
        m_env.remove(QStringLiteral("GSETTINGS_SCHEMA_DIR"));
        m_env.insert(QStringLiteral("HOME"), m_home.path());
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
        m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                     QStringLiteral("unix:path=/nonexistent"));
        m_env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
        // A program folder no desktop may misread; Japanese becomes UTF-8 escapes in a URI.
        const QString folder = home.filePath(QStringLiteral("ヴェルノア \"壁紙\" #1"));
        ASSERT_TRUE(home.mkpath(folder));
        m_image = folder + QStringLiteral("/WallPaper.bmp");
    }

    // Compiles the given test schemas into a folder of their own.
    QString schemaDir(const QString& name, const QStringList& files)
    {
        const QString dir = m_home.filePath(QStringLiteral("schemas-") + name);
        QDir().mkpath(dir);
        for (const QString& f : files)
            QFile::copy(QStringLiteral(VERNOA_TEST_DATA_DIR_PLATFORM "/") + f,
                        dir + QLatin1Char('/') + f);
        const ProcessRun r = run(m_compile, {dir}, m_env);
        EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
        EXPECT_TRUE(QFile::exists(dir + QStringLiteral("/gschemas.compiled")));
        return dir;
    }

    ProcessRun probe(const QString& desktop, const QProcessEnvironment& env,
                     const QStringList& images = {})
    {
        return run(QStringLiteral(VERNOA_WALLPAPER_PROBE),
                   QStringList{desktop} + (images.isEmpty() ? QStringList{m_image} : images), env);
    }

    QString get(const QString& schema, const QString& key, const QProcessEnvironment& env,
                int* exitCode = nullptr)
    {
        const ProcessRun r = run(m_gsettings, {QStringLiteral("get"), schema, key}, env);
        if (exitCode)
            *exitCode = r.exitCode;
        return r.out;
    }

    // The keys each desktop reads, as the desktop would resolve them.
    void expectWritten(const QString& desktop, const QProcessEnvironment& env)
    {
        expectWritten(desktop, env, m_image, QStringLiteral("'zoom'"));
    }
    void expectWritten(const QString& desktop, const QProcessEnvironment& env, const QString& image,
                       const QString& option)
    {
        if (desktop == QLatin1String("mate")) {
            EXPECT_EQ(unquote(get(QStringLiteral("org.mate.background"),
                                  QStringLiteral("picture-filename"), env)),
                      image);
            EXPECT_EQ(
                get(QStringLiteral("org.mate.background"), QStringLiteral("picture-options"), env),
                option);
            return;
        }
        const QString schema = desktop == QLatin1String("gnome")
                                   ? QStringLiteral("org.gnome.desktop.background")
                                   : QStringLiteral("org.cinnamon.desktop.background");
        QStringList keys{QStringLiteral("picture-uri")};
        if (desktop == QLatin1String("gnome"))
            keys << QStringLiteral("picture-uri-dark");
        for (const QString& key : keys) {
            const QString uri = unquote(get(schema, key, env));
            SCOPED_TRACE(uri.toStdString());
            EXPECT_TRUE(uri.startsWith(QLatin1String("file:///")));
            // Fully escaped: plain ASCII, and it names exactly our file.
            for (const QChar c : uri)
                EXPECT_LT(c.unicode(), 0x80);
            EXPECT_EQ(QUrl(uri).toLocalFile(), image);
        }
        EXPECT_EQ(get(schema, QStringLiteral("picture-options"), env), option);
    }

    QTemporaryDir m_home;
    QString m_gsettings;
    QString m_compile;
    QProcessEnvironment m_env;
    QString m_image;
};

TEST_F(GSettingsTest, KeyfileBackendHoldsEachDesktopsKeys)
{
    QProcessEnvironment env = m_env;
    // Cinnamon's and MATE's schemas are not on a plain Debian: ours join the system's.
    env.insert(QStringLiteral("GSETTINGS_SCHEMA_DIR"),
               schemaDir(QStringLiteral("desktops"),
                         {QStringLiteral("org.cinnamon.desktop.background.gschema.xml"),
                          QStringLiteral("org.mate.background.gschema.xml")}));
    for (const QString& desktop :
         {QStringLiteral("gnome"), QStringLiteral("cinnamon"), QStringLiteral("mate")}) {
        SCOPED_TRACE(desktop.toStdString());
        const ProcessRun r = probe(desktop, env);
        ASSERT_EQ(r.exitCode, 0) << r.out.toStdString();
        EXPECT_EQ(r.out, QStringLiteral("applied"));
        expectWritten(desktop, env);
    }
    EXPECT_TRUE(QFile::exists(m_home.filePath(QStringLiteral("config/glib-2.0/settings/keyfile"))));
}

// With several monitors the desk's one picture is the spanned canvas, laid over every monitor;
// back to one monitor, the primary's canvas fills it as before.
TEST_F(GSettingsTest, SeveralMonitorsGetTheSpannedCanvasSpanned)
{
    QProcessEnvironment env = m_env;
    env.insert(QStringLiteral("GSETTINGS_SCHEMA_DIR"),
               schemaDir(QStringLiteral("desktops"),
                         {QStringLiteral("org.cinnamon.desktop.background.gschema.xml"),
                          QStringLiteral("org.mate.background.gschema.xml")}));
    const QString folder = QFileInfo(m_image).path();
    const QString other = folder + QStringLiteral("/WallPaper@HDMI-1.bmp");
    const QString spanned = folder + QStringLiteral("/WallPaper-spanned.bmp");
    const QStringList several{
        QStringLiteral("--monitor"), QStringLiteral("DP-1:0,0,1024x768:") + m_image,
        QStringLiteral("--monitor"), QStringLiteral("HDMI-1:1024,0,800x600:") + other,
        QStringLiteral("--spanned"), spanned};
    const QStringList one{QStringLiteral("--monitor"),
                          QStringLiteral("DP-1:0,0,1024x768:") + m_image};
    for (const QString& desktop :
         {QStringLiteral("gnome"), QStringLiteral("cinnamon"), QStringLiteral("mate")}) {
        SCOPED_TRACE(desktop.toStdString());
        ProcessRun r = probe(desktop, env, several);
        ASSERT_EQ(r.exitCode, 0) << r.out.toStdString();
        EXPECT_EQ(r.out, QStringLiteral("applied"));
        expectWritten(desktop, env, spanned, QStringLiteral("'spanned'"));
        r = probe(desktop, env, one);
        ASSERT_EQ(r.exitCode, 0) << r.out.toStdString();
        expectWritten(desktop, env);
    }
}

TEST_F(GSettingsTest, DconfOnAPrivateBusStoresTheKeys)
{
    PrivateBus bus({QStringLiteral("ca.desrt.dconf")}, m_env); // dconf-service, with our folders
    if (!bus.start())
        GTEST_SKIP() << bus.error().toStdString();
    QProcessEnvironment env = m_env;
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("dconf"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    const ProcessRun r = probe(QStringLiteral("gnome"), env);
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString();
    expectWritten(QStringLiteral("gnome"), env);
    EXPECT_TRUE(QFile::exists(m_home.filePath(QStringLiteral("config/dconf/user"))));
}

// Each desktop's own schema as Debian installs it, through the real dconf service: one running
// program changes the wallpaper several times, and every change to a new value is stored and
// reported applied. dconf's client learns that the service replaced its database only through
// a flag file in the runtime folder; a program whose runtime folder is not the service's (Qt
// picks one of its own when XDG_RUNTIME_DIR is unset) must still see that its change was
// stored.
TEST_F(GSettingsTest, DconfReportsEveryStoredChangeAsApplied)
{
    const QString schemas = run(m_gsettings, {QStringLiteral("list-schemas")}, m_env).out;
    for (const auto& [schema, package] :
         {std::pair{"org.cinnamon.desktop.background", "cinnamon-desktop-data"},
          std::pair{"org.mate.background", "mate-desktop-common"}}) {
        if (!schemas.split(QLatin1Char('\n')).contains(QLatin1String(schema)))
            GTEST_SKIP() << schema << " is not installed (Debian package " << package << ")";
    }
    PrivateBus bus({QStringLiteral("ca.desrt.dconf")}, m_env); // dconf-service, with our folders
    if (!bus.start())
        GTEST_SKIP() << bus.error().toStdString();
    QDir home(m_home.path());
    ASSERT_TRUE(home.mkpath(QStringLiteral("run-own")));
    QFile::setPermissions(home.filePath(QStringLiteral("run-own")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QStringList images = {home.filePath(QStringLiteral("壁紙 1/WallPaper.bmp")),
                                home.filePath(QStringLiteral("壁紙 2/WallPaper.bmp")),
                                home.filePath(QStringLiteral("壁紙 3/WallPaper.bmp"))};

    for (const char* runtime : {"run", "run-own"}) {
        QProcessEnvironment env = m_env;
        env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("dconf"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QLatin1String(runtime)));
        for (const QString& desktop :
             {QStringLiteral("gnome"), QStringLiteral("cinnamon"), QStringLiteral("mate")}) {
            SCOPED_TRACE((QLatin1String(runtime) + QLatin1Char(' ') + desktop).toStdString());
            const ProcessRun r = probe(desktop, env, images);
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_EQ(r.out, QStringLiteral("applied\napplied\napplied")) << r.out.toStdString();
            m_image = images.last();
            expectWritten(desktop, env);
        }
    }
}

TEST_F(GSettingsTest, DconfWithoutABusIsAFailureNotASuccess)
{
    QProcessEnvironment env = m_env;
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("dconf"));
    const ProcessRun r = probe(QStringLiteral("gnome"), env);
    EXPECT_FALSE(r.crashed);
    EXPECT_EQ(r.exitCode, 3) << r.out.toStdString();
    EXPECT_TRUE(r.out.startsWith(QLatin1String("failed "))) << r.out.toStdString();
}

TEST_F(GSettingsTest, MissingSchemaIsReportedInsteadOfAborting)
{
    QProcessEnvironment env = m_env;
    // No system schemas, and a compiled folder that has none of the desktops' schemas.
    env.insert(QStringLiteral("XDG_DATA_DIRS"), m_home.filePath(QStringLiteral("empty")));
    env.insert(QStringLiteral("GSETTINGS_SCHEMA_DIR"),
               schemaDir(QStringLiteral("unrelated"), {QStringLiteral("unrelated.gschema.xml")}));
    const struct
    {
        const char* desktop;
        const char* schema;
    } rows[] = {{"gnome", "org.gnome.desktop.background"},
                {"cinnamon", "org.cinnamon.desktop.background"},
                {"mate", "org.mate.background"}};
    for (const auto& row : rows) {
        const ProcessRun r = probe(QLatin1String(row.desktop), env);
        EXPECT_FALSE(r.crashed) << row.desktop;
        EXPECT_EQ(r.exitCode, 2) << r.out.toStdString();
        EXPECT_TRUE(r.out.startsWith(QLatin1String("unsupported ")));
        EXPECT_TRUE(r.out.contains(QLatin1String(row.schema))) << r.out.toStdString();
    }
}

TEST_F(GSettingsTest, GnomeBeforeDarkStyleGetsPictureUriOnly)
{
    QProcessEnvironment env = m_env;
    env.insert(QStringLiteral("XDG_DATA_DIRS"), m_home.filePath(QStringLiteral("empty")));
    env.insert(QStringLiteral("GSETTINGS_SCHEMA_DIR"),
               schemaDir(QStringLiteral("gnome41"), {QStringLiteral("gnome41.gschema.xml")}));
    const ProcessRun r = probe(QStringLiteral("gnome"), env);
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString();
    const QString uri = unquote(
        get(QStringLiteral("org.gnome.desktop.background"), QStringLiteral("picture-uri"), env));
    EXPECT_EQ(QUrl(uri).toLocalFile(), m_image);
    int exitCode = 0;
    get(QStringLiteral("org.gnome.desktop.background"), QStringLiteral("picture-uri-dark"), env,
        &exitCode);
    EXPECT_NE(exitCode, 0); // no such key in this GNOME
}

} // namespace
} // namespace vernoa
