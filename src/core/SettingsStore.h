#pragma once

#include <QString>
#include <QStringList>

namespace vernoa {

// Where settings are read from and written to, one key at a time.
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;
    // The stored text of a key, or `defaultText` when the key (or the file) is missing.
    virtual QString readSetting(const QString& section, const QString& key,
                                const QString& defaultText) = 0;
    // Stages a key's new text; false when the text cannot be stored (the old value stays).
    virtual bool writeSetting(const QString& section, const QString& key, const QString& text) = 0;

    // Makes the staged writes last. False with `errorText` set when they could not be kept.
    virtual bool save() { return true; }
    virtual QString errorText() const { return {}; }
    // Keys whose text could not be stored ("Section/Name").
    virtual QStringList rejectedKeys() const { return {}; }
};

} // namespace vernoa
