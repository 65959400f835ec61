#pragma once

#include "common/ColorValue.h"

#include <QString>

#include <array>
#include <cstdint>
#include <variant>

namespace vernoa {

class SettingsStore;

// Every persisted setting, in the order of the table (and of the file).
enum class SettingKey
{
    WallDir,
    NowWallPaper,
    ChangeTimer,
    ChangeOnRun,
    ChangeOnExit,
    EnableTimer,
    ChangeMode,
    Align,
    SaveAspect,
    NewBackColor,
    BackColor,
    Size,
    LargeMode,
    SmallMode,
    Top,
    Left,
    Key,
    Ctrl,
    Alt,
    Shift,
    Enabled,
};

enum class SettingKind
{
    Text,  // used as read
    Int16, // 16-bit integer: flags, modes, the index, the threshold
    Color, // signed 32-bit colour value
    Real,  // the window position, not rounded
};

struct SettingEntry
{
    SettingKey key;
    const char* section;
    const char* name;
    SettingKind kind;
    // The text handed to the reader when the key is missing; nullptr where it depends on the
    // moment of reading (the program folder, the swatch's colour, the centring position).
    const char* defaultText;
    // Valid range of a number (inclusive); unused for texts.
    std::int32_t minValid;
    std::int32_t maxValid;
};

inline constexpr std::size_t kSettingCount = 21;
const std::array<SettingEntry, kSettingCount>& settingTable();
const SettingEntry& settingEntry(SettingKey key);

using SettingValue = std::variant<QString, std::int16_t, std::int32_t, double>;

// Reads a key and converts its text: numbers take the longest leading number of the text (0 when
// there is none), rounded half to even into 16 or 32 bits; the position stays a real number.
// A number too large for its type reads as the key's default.
SettingValue readSetting(SettingsStore& store, SettingKey key, const QString& defaultText);
// Writes a value as its standard text: plain signed decimal for integers and colours, the
// shortest text of a single-precision number for the position, texts unchanged.
bool writeSetting(SettingsStore& store, SettingKey key, const SettingValue& value);
QString settingText(SettingKey key, const SettingValue& value);
// The value a stored text stands for, by the rules of `readSetting`.
SettingValue convertSetting(SettingKey key, const QString& text);
// Whether a read value is one the program can use as it stands.
bool isValidSetting(SettingKey key, const SettingValue& value);

// The values that live in the window while the program runs.
struct AppSettings
{
    QString wallDir;
    std::int16_t nowWallPaper = -1;
    QString changeTimer = QStringLiteral("10");
    std::int16_t changeOnRun = 0;
    std::int16_t changeOnExit = 0;
    std::int16_t enableTimer = 0;
    std::int16_t changeMode = 1;
    std::int16_t align = 1;
    std::int16_t saveAspect = 1;
    std::int16_t newBackColor = 0;
    ColorValue backColor = kDefaultBackColor;
    std::int16_t size = 35;
    std::int16_t largeMode = 3;
    std::int16_t smallMode = 2;
    double top = 0;
    double left = 0;
    QString key = QStringLiteral("F12");
    std::int16_t ctrl = 1;
    std::int16_t alt = 0;
    std::int16_t shift = 0;
    std::int16_t enabled = 0;

    SettingValue get(SettingKey which) const;
    void set(SettingKey which, const SettingValue& value);

    // The defaults that depend on the moment of reading.
    struct Defaults
    {
        QString programFolder;
        ColorValue swatchColor = kDefaultBackColor;
        double centringTop = 0;
        double centringLeft = 0;
    };
    static QString defaultText(SettingKey key, const Defaults& defaults);

    // Every key read in table order, unvalidated.
    static AppSettings read(SettingsStore& store, const Defaults& defaults);
    // Every key written in table order; false when a value could not be stored.
    bool write(SettingsStore& store) const;
};

} // namespace vernoa
