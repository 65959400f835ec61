#pragma once

#include <QString>

namespace vernoa {

// Plasma 5 and pcmanfm-qt do nothing when told the path they already show, so a picture that
// changes under the fixed name WallPaper.bmp would never be redrawn. They get a path that
// alternates between two names next to the file, WallPaper~A.bmp and WallPaper~B.bmp, each a
// hard link to WallPaper.bmp made just before the call: the same inode, so exactly the content
// just written, without a copy. (A copy where the file system has no hard links.)
//
// The alias handed over last stays, because the desktop stores that path and loads it again
// after a restart; the other one is removed once the desktop has the new path. The next
// atomic save of WallPaper.bmp gives that file a new inode and leaves the alias in use alone.
class WallpaperAlias
{
public:
    explicit WallpaperAlias(QString imagePath);

    // Makes the alias to hand over now. Returns false if it cannot be made, with the name it
    // tried in `failedPath` and the system's words about the failure in `systemText`.
    bool prepare(QString* failedPath, QString* systemText);
    QString path() const { return m_path; }

    // The desktop took the new path: the previous alias is not needed any more.
    void commit();
    // The desktop did not take it: remove the new alias again.
    void discard();

    // Both names an alias of imagePath can have.
    static QString aliasPath(const QString& imagePath, int which);

private:
    QString m_imagePath;
    QString m_path;
    QString m_previous;
};

} // namespace vernoa
