#include "XdgAutostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vernoa {

XdgAutostart::XdgAutostart(QString configFolder, QString executable)
    : m_configFolder(std::move(configFolder)), m_executable(std::move(executable))
{
}

QString XdgAutostart::entryPath() const
{
    return QDir(m_configFolder).filePath(QStringLiteral("autostart/") + QLatin1String(kFileName));
}

bool XdgAutostart::isEnabled() const
{
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('[')) {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry)
            continue;
        const int equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if ((key == "Hidden" && value == "true") ||
            (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return false;
    }
    return true;
}

LoginStart::Result XdgAutostart::setEnabled(bool on)
{
    const QString path = entryPath();
    if (!on) {
        QFile file(path);
        if (!file.exists() || file.remove())
            return {Status::Done, path, {}};
        return {Status::Failed, path, file.errorString()};
    }
    const QString why = whyNotWritable(m_executable);
    if (!why.isEmpty())
        return {Status::Failed, path, why};
    const QByteArray text = entryText(m_executable);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return {Status::Failed, path, QStringLiteral("cannot create the folder")};
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return {Status::Failed, path, file.errorString()};
    return {Status::Done, path, {}};
}

QString XdgAutostart::execArgument(const QString& argument)
{
    // Inside double quotes the Exec rules escape ", `, $ and \ with a backslash; a literal
    // percent sign is doubled so it is not read as a field code. The string value rules then
    // double every backslash once more.
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString XdgAutostart::whyNotWritable(const QString& executable)
{
    // A file name that is not UTF-8 has no text of its own: Qt reads its bytes as replacement
    // characters, or gives up on the program's own path altogether. A desktop entry holds only
    // UTF-8 text, and an Exec line with either would start nothing.
    if (executable.isEmpty())
        return QStringLiteral("the program's own path cannot be read as text; is the name of "
                              "its folder UTF-8?");
    if (executable.contains(QChar::ReplacementCharacter))
        return QStringLiteral("the program's path %1 is not UTF-8 text, which a desktop entry "
                              "cannot hold; move Vernoa to a folder whose name is")
            .arg(executable);
    for (const QChar c : executable) {
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("the program's path holds a control character");
    }
    return {};
}

QByteArray XdgAutostart::entryText(const QString& executable)
{
    if (!whyNotWritable(executable).isEmpty())
        return {};
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Vernoa\n"
                                  "Name[ja]=ヴェルノア\n"
                                  "Comment=Starts the wallpaper changer at sign-in\n"
                                  "Comment[ja]=ログイン時に壁紙チェンジャーを起動します\n"
                                  "Icon=io.github.vernoa.Vernoa\n"
                                  "Exec=");
    text += execArgument(executable);
    text += QStringLiteral("\nTerminal=false\n"
                           "X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

} // namespace vernoa
