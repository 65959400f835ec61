#pragma once

// The program as the benchmarks run it: the real change command in a folder of its own, with
// quiet stand-ins for what a user or the desktop would answer.
#include "browser/Volumes.h"
#include "core/AppController.h"
#include "core/Clock.h"
#include "core/HotkeyPort.h"
#include "core/IniSettingsFile.h"
#include "core/UserPrompts.h"
#include "platform/AnsiCodePage.h"
#include "platform/DisplayQuery.h"
#include "platform/SystemColors.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <memory>
#include <optional>

namespace vernoa::bench {

class BlackColors : public SystemColors
{
public:
    QColor systemColor(int) const override { return Qt::black; }
};
class Silent : public UserPrompts
{
public:
    bool askYesNo(const QString&, const QString&) override { return true; }
    Recovery askAbortRetryIgnore(const QString&, const QString&) override
    {
        return Recovery::Abort;
    }
    std::optional<QColor> pickColor(const QColor&) override { return std::nullopt; }
    void showError(const QString&, const QString&) override {}
};
class OneVolume : public VolumeSource
{
public:
    QList<Volume> volumes() const override { return {{"/", "/"}}; }
    bool isReady(const QString&) const override { return true; }
};
class NoHotkey : public HotkeyPort
{
public:
    HotkeySettings s;
    HotkeySettings hotkeySettings() const override { return s; }
    bool setKeyText(const QString&) override { return true; }
    bool setModifiers(bool, bool, bool) override { return true; }
    bool setEnabled(bool) override { return false; }
};

// Everything around the program but its display: they must outlive the controller.
struct Surroundings
{
    BlackColors colors;
    SystemClock clock;
    Silent prompts;
    OneVolume volumes;
    NoHotkey hotkey;

    // The services of a program in `folder` whose Vernoa.ini holds `settings`, on `display`,
    // composing on the worker thread when `inBackground` is set.
    AppController::Services services(const QString& folder, const QString& settings,
                                     DisplayQuery* display, bool inBackground)
    {
        const QString ini = QDir(folder).filePath(QStringLiteral("Vernoa.ini"));
        {
            QFile f(ini);
            f.open(QIODevice::WriteOnly);
            f.write(settings.toUtf8());
        }
        AppController::Services s;
        s.folder = ProgramFolder{folder, true, {}};
        s.display = display;
        s.colors = &colors;
        s.clock = &clock;
        s.prompts = &prompts;
        s.volumes = &volumes;
        s.hotkey = &hotkey;
        s.composeInBackground = inBackground;
        s.openSettings = [ini] {
            return std::make_unique<IniSettingsFile>(ini, &ansiCodePage());
        };
        return s;
    }
};

} // namespace vernoa::bench
