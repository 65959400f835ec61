#pragma once

#include "platform/LoginStart.h"

namespace vernoa {

// The freedesktop autostart entry: "autostart/io.github.vernoa.Vernoa.desktop" in the user's
// configuration folder (XDG_CONFIG_HOME, ~/.config by default), which every XDG desktop and
// most session starters read at sign-in.
class XdgAutostart : public LoginStart
{
public:
    static constexpr const char* kFileName = "io.github.vernoa.Vernoa.desktop";

    XdgAutostart(QString configFolder, QString executable);

    QString entryPath() const;

    bool isSupported() const override { return true; }
    // The entry exists and is not switched off (Hidden=true, or GNOME's
    // X-GNOME-Autostart-enabled=false, which the desktops' own settings write).
    bool isEnabled() const override;
    Result setEnabled(bool on) override;

    // Why `executable` cannot be written into an Exec line; empty when it can.
    static QString whyNotWritable(const QString& executable);
    // The entry's text for `executable`; empty when the path cannot be written into an Exec
    // line (see whyNotWritable).
    static QByteArray entryText(const QString& executable);
    // `argument` as one quoted argument of an Exec line, escaped for the Exec rules and then
    // for the string value rules of desktop entry files.
    static QString execArgument(const QString& argument);

private:
    QString m_configFolder;
    QString m_executable;
};

} // namespace vernoa
