#pragma once

#include "core/SettingsStore.h"

#include <QMap>
#include <QStringList>

namespace vernoa::test {

// A settings store in memory that records the order of reads and writes ("Main/WallDir").
class RecordingSettingsStore : public SettingsStore
{
public:
    QMap<QString, QString> stored; // "Section/Key" -> text
    QStringList reads;
    QStringList writes;

    QString readSetting(const QString& section, const QString& key,
                        const QString& defaultText) override
    {
        const QString id = section + QLatin1Char('/') + key;
        reads << id;
        return stored.value(id, defaultText);
    }
    bool writeSetting(const QString& section, const QString& key, const QString& text) override
    {
        const QString id = section + QLatin1Char('/') + key;
        writes << id;
        stored[id] = text;
        return true;
    }
};

} // namespace vernoa::test
