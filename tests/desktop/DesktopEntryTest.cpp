// The files a desktop needs to list Vernoa in its menus: the .desktop entry and the scalable
// application icon it names.
#include "QtPrinters.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

const QString kResources = QStringLiteral(VERNOA_RESOURCES_DIR);

// Only keys of the "[Desktop Entry]" group are kept. The key is the text before the first '=' and
// the value all that follows, so a value holding '=' survives. A missing file gives an empty map,
// so each expectation fails instead of the test crashing.
QMap<QString, QString> desktopEntry()
{
    QMap<QString, QString> keys;
    QFile file(kResources + QStringLiteral("/io.github.vernoa.Vernoa.desktop"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    QString group;
    for (const QString& raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // Any trimmed line starting with '[' opens a new group, so keys of later groups are
        // ignored.
        if (line.startsWith(QLatin1Char('[')))
            group = line;
        else if (group == QLatin1String("[Desktop Entry]") && line.contains(QLatin1Char('=')))
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return keys;
}

} // namespace

TEST(DesktopEntry, NamesTheProgramInEnglishAndJapanese)
{
    const QMap<QString, QString> keys = desktopEntry();
    const struct
    {
        const char* key;
        const char* value;
    } cases[] = {
        {"Type", "Application"}, {"Name", "Vernoa"}, {"Name[ja]", "ヴェルノア"},
        {"Icon", "vernoa"},      {"Exec", "vernoa"}, {"Terminal", "false"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keys.value(QString::fromUtf8(c.key)), QString::fromUtf8(c.value)) << c.key;
}

TEST(DesktopEntry, PassesTheDesktopFileValidator)
{
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // Without the validator installed the test is skipped, not failed.
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    QProcess run;
    run.start(validator, {kResources + QStringLiteral("/io.github.vernoa.Vernoa.desktop")});
    ASSERT_TRUE(run.waitForFinished(30000));
    const QByteArray said = run.readAllStandardOutput() + run.readAllStandardError();
    EXPECT_EQ(run.exitCode(), 0) << said.toStdString();
    // The validator must print nothing at all, so warnings and hints fail the test too, not only
    // errors.
    EXPECT_TRUE(said.trimmed().isEmpty()) << said.toStdString();
}

TEST(DesktopEntry, TheIconItNamesIsAScalablePicture)
{
    QFile file(kResources + QStringLiteral("/vernoa.svg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    // The first element must be the svg root, with a 32 by 32 view box.
    ASSERT_TRUE(xml.readNextStartElement());
    EXPECT_EQ(xml.name(), QLatin1String("svg"));
    EXPECT_EQ(xml.attributes().value(QLatin1String("viewBox")), QLatin1String("0 0 32 32"));
    int shapes = 0;
    // Every start element after the root counts, nested ones included.
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement)
            ++shapes;
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_GE(shapes, 5);
}
