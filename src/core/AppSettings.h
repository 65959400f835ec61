#pragma once

#include "LayoutOptions.h"
#include "common/ColorValue.h"
#include "wallpaper/LayoutChoice.h"
#include "wallpaper/Rotation.h"

#include <QString>

#include <array>
#include <cstdint>
#include <variant>

namespace vernoa {

class SettingsStore;
struct AppSettings;

// How a setting is stored as text, and so how its text is read.
enum class SettingKind
{
    Text,   // used as read
    Folder, // a path, stored as a file URI where its name is not text (NativeFiles::pathText)
    Int16,  // 16-bit integer: flags, modes, the index, the threshold
    Color,  // signed 32-bit colour value
    Real,   // the window position, not rounded
};

// The defaults that depend on the moment of reading.
struct SettingDefaults
{
    QString programFolder;
    ColorValue swatchColor = kDefaultBackColor;
    double centringTop = 0;
    double centringLeft = 0;
};

// The member of AppSettings that holds a setting while the program runs.
using SettingMember =
    std::variant<QString AppSettings::*, bool AppSettings::*, std::int16_t AppSettings::*,
                 ChangeOrder AppSettings::*, LayoutMode AppSettings::*, SizeMode AppSettings::*,
                 ColorValue AppSettings::*, double AppSettings::*>;

// One persisted setting: where it is in the file, where it is in memory, what it is when the
// file does not have it, and which values the program can use.
struct SettingRow
{
    const char* section;
    const char* name;
    SettingKind kind;
    SettingMember member;
    // The text handed to the reader when the key is missing; nullptr where it depends on the
    // moment of reading, which `momentDefault` gives.
    const char* defaultText;
    QString (*momentDefault)(const SettingDefaults&);
    // Valid range of a number (inclusive); for a text, its least length.
    std::int32_t minValid;
    std::int32_t maxValid;
};

inline constexpr std::size_t kSettingCount = 21;
// Every setting, in the order it is read at start-up and written at the end.
const std::array<SettingRow, kSettingCount>& settingTable();
// The row of the setting held in `member`.
const SettingRow& settingRow(const SettingMember& member);

// A setting's value as the file has it: a text, a 16- or 32-bit integer or a real number.
using SettingValue = std::variant<QString, std::int16_t, std::int32_t, double>;

// Reads a key and converts its text: numbers take the longest leading number of the text (0 when
// there is none), rounded half to even into 16 or 32 bits; the position stays a real number.
// A number too large for its type reads as the key's default.
SettingValue readSetting(SettingsStore& store, const SettingRow& row, const QString& defaultText);
// Writes a value as its standard text: plain signed decimal for integers and colours, the
// shortest text of a single-precision number for the position, texts unchanged.
bool writeSetting(SettingsStore& store, const SettingRow& row, const SettingValue& value);
QString settingText(const SettingRow& row, const SettingValue& value);
// The value a stored text stands for, by the rules of `readSetting`.
SettingValue convertSetting(const SettingRow& row, const QString& text);
// Whether a read value is one the program can use as it stands.
bool isValidSetting(const SettingRow& row, const SettingValue& value);

// Every persisted setting as the program holds it: flags as flags, modes as their choices.
// The values and their defaults come from the settings table.
struct AppSettings
{
    using Defaults = SettingDefaults;

    // Every setting at its default; those that depend on the moment as for no program folder,
    // the desktop colour and the top-left corner.
    AppSettings();
    explicit AppSettings(const Defaults& defaults);
    // The defaults as `AppSettings()` has them, for the owners' states before a start-up.
    static const AppSettings& byDefault();

    QString wallDir;
    std::int16_t nowWallPaper;
    QString changeTimer;
    bool changeOnRun;
    bool changeOnExit;
    bool enableTimer;
    ChangeOrder changeMode;
    LayoutMode align;
    bool saveAspect;
    bool newBackColor;
    ColorValue backColor;
    std::int16_t size;
    SizeMode largeMode;
    SizeMode smallMode;
    double top;
    double left;
    QString key;
    bool ctrl;
    bool alt;
    bool shift;
    bool enabled;

    // A row's value as the file has it, and back.
    SettingValue storedValue(const SettingRow& row) const;
    void setStoredValue(const SettingRow& row, const SettingValue& value);

    static QString defaultText(const SettingRow& row, const Defaults& defaults);

    // Every key read in table order; a value the program cannot use reads as its default.
    static AppSettings read(SettingsStore& store, const Defaults& defaults);
    // Every key written in table order; false when a value could not be stored.
    bool write(SettingsStore& store) const;
};

} // namespace vernoa
