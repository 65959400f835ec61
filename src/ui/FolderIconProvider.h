#pragma once

#include <QAbstractFileIconProvider>
#include <QObject>

namespace vernoa {

// Icons and type names for the folder tree, taken from what the folder listing already knows
// (folder, file or drive) and never from a file's content. Qt's own provider asks the MIME
// database, which opens and reads files of unknown type on the window's thread: a file that
// never answers (/proc/kmsg as root, a dead network mount, a device) would stop the window.
// The folder tree shows folders only, so their icon is all it needs.
//
// Owned by `parent` (the folder model that uses it).
class FolderIconProvider : public QObject, public QAbstractFileIconProvider
{
public:
    explicit FolderIconProvider(QObject* parent = nullptr);

    using QAbstractFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};

} // namespace vernoa
