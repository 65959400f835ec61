#include "AppSettings.h"

#include "SettingsStore.h"
#include "common/NumberText.h"
#include "platform/NativeFiles.h"

#include <limits>

namespace vernoa {

namespace {

using K = SettingKey;
using T = SettingKind;
constexpr std::int32_t kAny16Max = std::numeric_limits<std::int16_t>::max();
constexpr std::int32_t kAny32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kAny32Max = std::numeric_limits<std::int32_t>::max();

constexpr std::array<SettingEntry, kSettingCount> kTable{{
    {K::WallDir, "Main", "WallDir", T::Text, nullptr, 0, 0},
    {K::NowWallPaper, "Main", "NowWallPaper", T::Int16, "-1", -1, kAny16Max},
    {K::ChangeTimer, "Main", "ChangeTimer", T::Text, "10", 0, 0},
    {K::ChangeOnRun, "Main", "ChangeOnRun", T::Int16, "0", 0, 1},
    {K::ChangeOnExit, "Main", "ChangeOnExit", T::Int16, "0", 0, 1},
    {K::EnableTimer, "Main", "EnableTimer", T::Int16, "0", 0, 1},
    {K::ChangeMode, "Main", "ChangeMode", T::Int16, "1", 1, 3},
    {K::Align, "Main", "Align", T::Int16, "1", 1, 4},
    {K::SaveAspect, "Main", "SaveAspect", T::Int16, "1", 0, 1},
    {K::NewBackColor, "Main", "NewBackColor", T::Int16, "0", 0, 1},
    {K::BackColor, "Main", "BackColor", T::Color, nullptr, kAny32Min, kAny32Max},
    {K::Size, "Auto", "Size", T::Int16, "35", 0, 100},
    {K::LargeMode, "Auto", "LargeMode", T::Int16, "3", 1, 3},
    {K::SmallMode, "Auto", "SmallMode", T::Int16, "2", 1, 3},
    {K::Top, "Position", "Top", T::Real, nullptr, kAny32Min, kAny32Max},
    {K::Left, "Position", "Left", T::Real, nullptr, kAny32Min, kAny32Max},
    {K::Key, "HotKey", "Key", T::Text, "F12", 0, 0},
    {K::Ctrl, "HotKey", "Ctrl", T::Int16, "1", 0, 1},
    {K::Alt, "HotKey", "Alt", T::Int16, "0", 0, 1},
    {K::Shift, "HotKey", "Shift", T::Int16, "0", 0, 1},
    {K::Enabled, "HotKey", "Enabled", T::Int16, "0", 0, 1},
}};

template <std::size_t... I> constexpr bool tableInKeyOrder(std::index_sequence<I...>)
{
    return ((static_cast<std::size_t>(kTable[I].key) == I) && ...);
}
static_assert(tableInKeyOrder(std::make_index_sequence<kSettingCount>{}),
              "the settings table must list the keys in SettingKey order");

SettingValue convert(const SettingEntry& entry, const QString& text)
{
    switch (entry.kind) {
    case T::Text:
        // A folder whose name is not text is stored as a file URI (see NativeFiles::pathText).
        return entry.key == K::WallDir ? NativeFiles::pathFromText(text) : text;
    case T::Int16:
        if (const auto v = toInt16(leadingNumber(text.toStdString())))
            return *v;
        return std::int16_t{0};
    case T::Color:
        if (const auto v = toInt32(leadingNumber(text.toStdString())))
            return *v;
        return std::int32_t{0};
    case T::Real:
        return leadingNumber(text.toStdString());
    }
    return text;
}

bool fitsType(const SettingEntry& entry, const QString& text)
{
    const double number = leadingNumber(text.toStdString());
    switch (entry.kind) {
    case T::Int16:
        return toInt16(number).has_value();
    case T::Color:
        return toInt32(number).has_value();
    case T::Real:
        // The window position is a single-precision number.
        return std::abs(number) <= static_cast<double>(std::numeric_limits<float>::max());
    case T::Text:
        return true;
    }
    return true;
}

} // namespace

const std::array<SettingEntry, kSettingCount>& settingTable()
{
    return kTable;
}

const SettingEntry& settingEntry(SettingKey key)
{
    return kTable[static_cast<std::size_t>(key)];
}

SettingValue readSetting(SettingsStore& store, SettingKey key, const QString& defaultText)
{
    const SettingEntry& entry = settingEntry(key);
    const QString text =
        store.readSetting(QLatin1String(entry.section), QLatin1String(entry.name), defaultText);
    // A number too large for its type would not even fit the variable that holds it.
    if (!fitsType(entry, text))
        return convert(entry, defaultText);
    return convert(entry, text);
}

SettingValue convertSetting(SettingKey key, const QString& text)
{
    return convert(settingEntry(key), text);
}

QString settingText(SettingKey key, const SettingValue& value)
{
    if (key == K::WallDir)
        return NativeFiles::pathText(std::get<QString>(value));
    return std::visit(
        [](const auto& v) -> QString {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, QString>)
                return v;
            else if constexpr (std::is_same_v<V, double>)
                return QString::fromStdString(formatSingle(v));
            else
                return QString::number(v);
        },
        value);
}

bool writeSetting(SettingsStore& store, SettingKey key, const SettingValue& value)
{
    const SettingEntry& entry = settingEntry(key);
    return store.writeSetting(QLatin1String(entry.section), QLatin1String(entry.name),
                              settingText(key, value));
}

bool isValidSetting(SettingKey key, const SettingValue& value)
{
    const SettingEntry& entry = settingEntry(key);
    if (const auto* text = std::get_if<QString>(&value)) {
        // A hotkey needs a key; a folder and an interval are checked where they are used.
        return key != SettingKey::Key || !text->isEmpty();
    }
    double number = 0;
    std::visit(
        [&number](const auto& v) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, QString>)
                number = static_cast<double>(v);
        },
        value);
    return number >= entry.minValid && number <= entry.maxValid;
}

SettingValue AppSettings::get(SettingKey which) const
{
    switch (which) {
    case K::WallDir:
        return wallDir;
    case K::NowWallPaper:
        return nowWallPaper;
    case K::ChangeTimer:
        return changeTimer;
    case K::ChangeOnRun:
        return changeOnRun;
    case K::ChangeOnExit:
        return changeOnExit;
    case K::EnableTimer:
        return enableTimer;
    case K::ChangeMode:
        return changeMode;
    case K::Align:
        return align;
    case K::SaveAspect:
        return saveAspect;
    case K::NewBackColor:
        return newBackColor;
    case K::BackColor:
        return backColor.toSigned();
    case K::Size:
        return size;
    case K::LargeMode:
        return largeMode;
    case K::SmallMode:
        return smallMode;
    case K::Top:
        return top;
    case K::Left:
        return left;
    case K::Key:
        return this->key;
    case K::Ctrl:
        return ctrl;
    case K::Alt:
        return alt;
    case K::Shift:
        return shift;
    case K::Enabled:
        return enabled;
    }
    return {};
}

void AppSettings::set(SettingKey k, const SettingValue& value)
{
    auto i16 = [&value] {
        return std::get<std::int16_t>(value);
    };
    switch (k) {
    case K::WallDir:
        wallDir = std::get<QString>(value);
        break;
    case K::NowWallPaper:
        nowWallPaper = i16();
        break;
    case K::ChangeTimer:
        changeTimer = std::get<QString>(value);
        break;
    case K::ChangeOnRun:
        changeOnRun = i16();
        break;
    case K::ChangeOnExit:
        changeOnExit = i16();
        break;
    case K::EnableTimer:
        enableTimer = i16();
        break;
    case K::ChangeMode:
        changeMode = i16();
        break;
    case K::Align:
        align = i16();
        break;
    case K::SaveAspect:
        saveAspect = i16();
        break;
    case K::NewBackColor:
        newBackColor = i16();
        break;
    case K::BackColor:
        backColor = ColorValue::fromSigned(std::get<std::int32_t>(value));
        break;
    case K::Size:
        size = i16();
        break;
    case K::LargeMode:
        largeMode = i16();
        break;
    case K::SmallMode:
        smallMode = i16();
        break;
    case K::Top:
        top = std::get<double>(value);
        break;
    case K::Left:
        left = std::get<double>(value);
        break;
    case K::Key:
        key = std::get<QString>(value);
        break;
    case K::Ctrl:
        ctrl = i16();
        break;
    case K::Alt:
        alt = i16();
        break;
    case K::Shift:
        shift = i16();
        break;
    case K::Enabled:
        enabled = i16();
        break;
    }
}

QString AppSettings::defaultText(SettingKey key, const Defaults& defaults)
{
    switch (key) {
    case K::WallDir:
        return defaults.programFolder;
    case K::BackColor:
        return QString::fromStdString(defaults.swatchColor.toText());
    case K::Top:
        return QString::fromStdString(formatSingle(defaults.centringTop));
    case K::Left:
        return QString::fromStdString(formatSingle(defaults.centringLeft));
    default:
        return QLatin1String(settingEntry(key).defaultText);
    }
}

AppSettings AppSettings::read(SettingsStore& store, const Defaults& defaults)
{
    AppSettings settings;
    for (const SettingEntry& entry : kTable)
        settings.set(entry.key, readSetting(store, entry.key, defaultText(entry.key, defaults)));
    return settings;
}

bool AppSettings::write(SettingsStore& store) const
{
    bool ok = true;
    for (const SettingEntry& entry : kTable)
        ok = writeSetting(store, entry.key, get(entry.key)) && ok;
    return ok;
}

} // namespace vernoa
