/*
 * Declares every stored setting once, as a row giving its file section and key, its kind, its
 * AppSettings member, its default and its valid range. It reads and writes a whole AppSettings by
 * walking that table. Reading takes each key's text from the SettingsStore and falls back to the
 * row's default when the number would not fit its type or lies outside the row's range. The result
 * becomes a SettingValue variant that setStoredValue casts into the member's type. Writing goes
 * the other way: storedValue gives each member's file form, settingText turns that into text and
 * the store writes it.
 */
#include "AppSettings.h"

#include "SettingsStore.h"
#include "common/NumberText.h"
#include "platform/NativeFiles.h"

#include <QLoggingCategory>

#include <limits>

namespace vernoa {

Q_LOGGING_CATEGORY(lcSettings, "vernoa.core.settings", QtWarningMsg)

namespace {

using T = SettingKind;
using S = AppSettings;
using D = SettingDefaults;
// Bounds for rows limited only by their type: NowWallPaper runs from -1 up to the int16 maximum,
// and the colour and the window position take any 32-bit number.
constexpr std::int32_t kAny16Max = std::numeric_limits<std::int16_t>::max();
constexpr std::int32_t kAny32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kAny32Max = std::numeric_limits<std::int32_t>::max();

// Defaults known only at run time, taken from the Defaults the caller built; each row without a
// fixed default text names one of these.
QString programFolder(const D& d)
{
    return d.programFolder;
}
QString swatchColor(const D& d)
{
    return QString::fromStdString(d.swatchColor.toText());
}
QString centringTop(const D& d)
{
    return QString::fromStdString(formatSingle(d.centringTop));
}
QString centringLeft(const D& d)
{
    return QString::fromStdString(formatSingle(d.centringLeft));
}

// The one place each setting is declared. Adding one takes a row here, its member in
// AppSettings and the part that owns it while the program runs.
constexpr std::array<SettingRow, kSettingCount> kTable{{
    {"Main", "WallDir", T::Folder, &S::wallDir, nullptr, programFolder, 0, 0},
    {"Main", "NowWallPaper", T::Int16, &S::nowWallPaper, "-1", nullptr, -1, kAny16Max},
    {"Main", "ChangeTimer", T::Text, &S::changeTimer, "10", nullptr, 0, 0},
    {"Main", "ChangeOnRun", T::Int16, &S::changeOnRun, "0", nullptr, 0, 1},
    {"Main", "ChangeOnExit", T::Int16, &S::changeOnExit, "0", nullptr, 0, 1},
    {"Main", "EnableTimer", T::Int16, &S::enableTimer, "0", nullptr, 0, 1},
    {"Main", "ChangeMode", T::Int16, &S::changeMode, "1", nullptr, 1, 3},
    {"Main", "Align", T::Int16, &S::align, "1", nullptr, 1, 4},
    {"Main", "SaveAspect", T::Int16, &S::saveAspect, "1", nullptr, 0, 1},
    {"Main", "NewBackColor", T::Int16, &S::newBackColor, "0", nullptr, 0, 1},
    {"Main", "BackColor", T::Color, &S::backColor, nullptr, swatchColor, kAny32Min, kAny32Max},
    {"Auto", "Size", T::Int16, &S::size, "35", nullptr, 0, 100},
    {"Auto", "LargeMode", T::Int16, &S::largeMode, "3", nullptr, 1, 3},
    {"Auto", "SmallMode", T::Int16, &S::smallMode, "2", nullptr, 1, 3},
    {"Position", "Top", T::Real, &S::top, nullptr, centringTop, kAny32Min, kAny32Max},
    {"Position", "Left", T::Real, &S::left, nullptr, centringLeft, kAny32Min, kAny32Max},
    // A hotkey needs a key.
    {"HotKey", "Key", T::Text, &S::key, "F12", nullptr, 1, 0},
    {"HotKey", "Ctrl", T::Int16, &S::ctrl, "1", nullptr, 0, 1},
    {"HotKey", "Alt", T::Int16, &S::alt, "0", nullptr, 0, 1},
    {"HotKey", "Shift", T::Int16, &S::shift, "0", nullptr, 0, 1},
    {"HotKey", "Enabled", T::Int16, &S::enabled, "0", nullptr, 0, 1},
}};

// A number that does not fit its type becomes 0 here, which is why readSetting checks fitsType
// first and uses the default text instead.
SettingValue convert(const SettingRow& row, const QString& text)
{
    switch (row.kind) {
    case T::Text:
        return text;
    case T::Folder:
        // A folder whose name is not text is stored as a file URI (see NativeFiles::pathText).
        return NativeFiles::pathFromText(text);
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

// True when the leading number of the text fits the row's type; text and folder rows always fit.
// For example, "70000" in an Int16 row does not fit, since int16 ends at 32767.
bool fitsType(const SettingRow& row, const QString& text)
{
    const double number = leadingNumber(text.toStdString());
    switch (row.kind) {
    case T::Int16:
        return toInt16(number).has_value();
    case T::Color:
        return toInt32(number).has_value();
    case T::Real:
        // The window position is a single-precision number.
        return std::abs(number) <= static_cast<double>(std::numeric_limits<float>::max());
    case T::Text:
    case T::Folder:
        return true;
    }
    return true;
}

// A member's value as the file has it: flags as 0 and 1, modes as their numbers.
SettingValue toStored(const QString& v)
{
    return v;
}
SettingValue toStored(bool v)
{
    return static_cast<std::int16_t>(v ? 1 : 0);
}
SettingValue toStored(std::int16_t v)
{
    return v;
}
template <typename E>
requires std::is_enum_v<E> SettingValue toStored(E v)
{
    return static_cast<std::int16_t>(v);
}
SettingValue toStored(ColorValue v)
{
    return v.toSigned();
}
SettingValue toStored(double v)
{
    return v;
}

// A value as the file has it, into the member's type. Only a valid value becomes a flag or a
// mode, so a flag is 1 or 0 and a mode one of its choices.
template <typename M> M fromStored(const SettingValue& value)
{
    // A flag is true only for a stored 1; read has already replaced anything outside 0..1 with the
    // default. A mode is the stored int16 cast to the enum, which is inside the row's range for
    // the same reason.
    if constexpr (std::is_same_v<M, QString> || std::is_same_v<M, double> ||
                  std::is_same_v<M, std::int16_t>)
        return std::get<M>(value);
    else if constexpr (std::is_same_v<M, bool>)
        return std::get<std::int16_t>(value) == 1;
    else if constexpr (std::is_same_v<M, ColorValue>)
        return ColorValue::fromSigned(std::get<std::int32_t>(value));
    else
        return static_cast<M>(std::get<std::int16_t>(value));
}

} // namespace

const std::array<SettingRow, kSettingCount>& settingTable()
{
    return kTable;
}

const SettingRow& settingRow(const SettingMember& member)
{
    // Linear search by comparing member pointers; a call scans at most kSettingCount rows.
    for (const SettingRow& row : kTable) {
        if (row.member == member)
            return row;
    }
    // Every member of AppSettings has its row; a missing one is a mistake in this file.
    Q_UNREACHABLE();
}

SettingValue readSetting(SettingsStore& store, const SettingRow& row, const QString& defaultText)
{
    // The store is given the default text, so a missing key reads as its default. An over-large
    // number is also replaced by the default before conversion, rather than becoming 0.
    const QString text =
        store.readSetting(QLatin1String(row.section), QLatin1String(row.name), defaultText);
    // A number too large for its type would not even fit the variable that holds it.
    if (!fitsType(row, text))
        return convert(row, defaultText);
    return convert(row, text);
}

SettingValue convertSetting(const SettingRow& row, const QString& text)
{
    return convert(row, text);
}

QString settingText(const SettingRow& row, const SettingValue& value)
{
    // Folders go through NativeFiles::pathText and doubles through formatSingle; integers are
    // written as decimal numbers and other text unchanged.
    if (row.kind == T::Folder)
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

bool writeSetting(SettingsStore& store, const SettingRow& row, const SettingValue& value)
{
    return store.writeSetting(QLatin1String(row.section), QLatin1String(row.name),
                              settingText(row, value));
}

// Text values are judged by length, with minValid as the least number of characters: Key needs
// one, while WallDir and ChangeTimer pass whatever they hold. Numbers must lie within
// minValid..maxValid inclusive; for example, Size 150 fails its 0..100 range and read uses 35.
bool isValidSetting(const SettingRow& row, const SettingValue& value)
{
    // A folder and an interval are checked where they are used.
    if (const auto* text = std::get_if<QString>(&value))
        return text->size() >= row.minValid;
    double number = 0;
    std::visit(
        [&number](const auto& v) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, QString>)
                number = static_cast<double>(v);
        },
        value);
    return number >= row.minValid && number <= row.maxValid;
}

AppSettings::AppSettings() : AppSettings(Defaults{}) {}

// Each member starts from its default text, converted as if the file held it, so no member is left
// unset even when read is never called.
AppSettings::AppSettings(const Defaults& defaults)
{
    for (const SettingRow& row : kTable)
        setStoredValue(row, convert(row, defaultText(row, defaults)));
}

const AppSettings& AppSettings::byDefault()
{
    // Built once, on first use, from a default-constructed Defaults; later calls return the same
    // object.
    static const AppSettings defaults;
    return defaults;
}

SettingValue AppSettings::storedValue(const SettingRow& row) const
{
    // The member pointer's type picks the toStored overload, giving the file form: flags as 0 or
    // 1, modes as their numbers and the colour as a signed 32-bit value.
    return std::visit([this](auto member) { return toStored(this->*member); }, row.member);
}

void AppSettings::setStoredValue(const SettingRow& row, const SettingValue& value)
{
    std::visit(
        [this, &value](auto member) {
            using M = std::decay_t<decltype(this->*member)>;
            this->*member = fromStored<M>(value);
        },
        row.member);
}

QString AppSettings::defaultText(const SettingRow& row, const Defaults& defaults)
{
    // A row names either a function of the start-up Defaults or a fixed text; the function is used
    // when present.
    return row.momentDefault ? row.momentDefault(defaults) : QLatin1String(row.defaultText);
}

AppSettings AppSettings::read(SettingsStore& store, const Defaults& defaults)
{
    // Built from the defaults first so every member has a value; each row then overwrites its own
    // member in table order.
    AppSettings settings(defaults);
    for (const SettingRow& row : kTable) {
        const QString fallback = defaultText(row, defaults);
        SettingValue value = readSetting(store, row, fallback);
        if (!isValidSetting(row, value)) {
            qCInfo(lcSettings) << "stored" << row.name << "is out of range; using its default";
            value = convert(row, fallback);
        }
        settings.setStoredValue(row, value);
    }
    return settings;
}

bool AppSettings::write(SettingsStore& store) const
{
    bool ok = true;
    // writeSetting is called before `&& ok`, so every row is still written after an earlier one
    // fails; the result is false if any write failed.
    for (const SettingRow& row : kTable)
        ok = writeSetting(store, row, storedValue(row)) && ok;
    return ok;
}

} // namespace vernoa
