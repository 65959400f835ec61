#pragma once

#include "core/AppController.h"
#include "core/IniSettingsFile.h"
#include "platform/AnsiCodePage.h"
#include "support/FakeVolumes.h"
#include "support/FakeWallpaperSetter.h"
#include "support/Fakes.h"
#include "support/RecordingSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace vernoa::test {

// A program folder in a temporary directory, with fakes for everything around it. The settings
// go through the real file, or through a recording store when `recording` is set.
struct Rig
{
    QTemporaryDir dir;
    FakeDisplay display;
    FakeClock clock;
    FakePrompts prompts;
    FixedSystemColors colors;
    FakeVolumes volumes;
    FakeWallpaperSetter desktop;
    FakeHotkeyPort hotkey;
    RecordingSettingsStore* recording = nullptr; // owned by the test when set
    bool inBackground = false;                   // compose on the worker, as the program does
    std::unique_ptr<AppController> controller;

    Rig() { rebuild(); }

    void rebuild()
    {
        AppController::Services s;
        s.folder = ProgramFolder{dir.path(), true, {}};
        s.display = &display;
        s.colors = &colors;
        s.clock = &clock;
        s.prompts = &prompts;
        s.volumes = &volumes;
        s.wallpaper = &desktop;
        s.hotkey = &hotkey;
        s.composeInBackground = inBackground;
        s.openSettings = [this]() -> std::unique_ptr<SettingsStore> {
            if (recording) {
                // Hand out a view on the shared recording store.
                struct Forward : SettingsStore
                {
                    RecordingSettingsStore* target;
                    QString readSetting(const QString& a, const QString& b,
                                        const QString& c) override
                    {
                        return target->readSetting(a, b, c);
                    }
                    bool writeSetting(const QString& a, const QString& b, const QString& c) override
                    {
                        return target->writeSetting(a, b, c);
                    }
                };
                auto f = std::make_unique<Forward>();
                f->target = recording;
                return f;
            }
            return std::make_unique<IniSettingsFile>(settingsPath(), &ansiCodePage());
        };
        controller = std::make_unique<AppController>(s);
    }

    QString settingsPath() const { return dir.filePath("Vernoa.ini"); }
    QString wallpaperPath() const { return dir.filePath("WallPaper.bmp"); }

    void writeSettings(const QByteArray& bytes)
    {
        QFile f(settingsPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Two small pictures, a.bmp and b.bmp, in a folder "pics" of the program folder; its path.
    QString makePictures()
    {
        const QString pics = dir.filePath("pics");
        QDir().mkpath(pics);
        for (const char* name : {"a.bmp", "b.bmp"}) {
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(Qt::blue);
            image.save(pics + "/" + name, "BMP");
        }
        return pics;
    }
        QString stored(const QString& section, const QString& key)
    {
        IniSettingsFile file(settingsPath(), &ansiCodePage());
        return file.readSetting(section, key, "<missing>");
    }
};

} // namespace vernoa::test
