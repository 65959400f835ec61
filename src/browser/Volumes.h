#pragma once

#include <QList>
#include <QString>

namespace vernoa {

// A volume as the drive list shows it.
struct Volume
{
    QString rootPath; // "/", "/home", "/media/me/USB", "C:/"
    QString label;    // what the user reads in the list
    bool removable = false;
    bool network = false;
    friend bool operator==(const Volume&, const Volume&) = default;
};

// Where volumes come from: the machine's mounts, or a table in tests.
class VolumeSource
{
public:
    virtual ~VolumeSource() = default;
    // The volumes a user would recognise, sorted by root path.
    virtual QList<Volume> volumes() const = 0;
    // Whether a volume can be read now (a card reader without a card, a dead network mount).
    virtual bool isReady(const QString& rootPath) const = 0;
};

// The mounted volumes of this machine, without /proc, /sys, snap loop mounts and the other
// pseudo file systems.
class SystemVolumes : public VolumeSource
{
public:
    QList<Volume> volumes() const override;
    bool isReady(const QString& rootPath) const override;

    // Whether a mount of this file system type at this place is one a user would recognise.
    static bool isUserVolume(const QString& fileSystemType, const QString& rootPath);
};

// The volume of `volumes` that holds `path` (the longest root that is a prefix of it).
QString volumeOf(const QList<Volume>& volumes, const QString& path);

} // namespace vernoa
