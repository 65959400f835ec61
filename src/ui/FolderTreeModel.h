#pragma once

#include <QAbstractItemModel>
#include <QString>

#include <memory>
#include <vector>

class QAbstractFileIconProvider;

namespace vernoa {

class FolderIconProvider;

// The folder tree of the folder list: the folders of the file system by the names they really
// have (see NativeFiles), so a folder whose name is not UTF-8 (unpacked from an old archive) is
// listed and can be chosen; Qt's own file system model leaves such folders out. Shown as the
// file list shows such names, with U+FFFD for each byte that is not text.
//
// A folder's subfolders are read when the tree first asks for them (the folder is expanded, or
// a path below it is looked up), and again each time it is expanded, so folders made or removed
// meanwhile show. Hidden folders are left out, except those on the way to a folder looked up
// with index(): the program's own folder may lie under one (~/.local/share).
class FolderTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit FolderTreeModel(QObject* parent = nullptr);
    ~FolderTreeModel() override;

    // The row of a folder, given by its full path; the folders on the way to it are read and
    // added as needed. Invalid when the path does not lead to a folder.
    QModelIndex index(const QString& path);
    using QAbstractItemModel::index;
    // The full path of a row, with the stand-ins of NativeFiles.
    QString filePath(const QModelIndex& index) const;
    // Reads a folder's subfolders again: rows go and come as the folders did.
    void refresh(const QModelIndex& index);

    // Icons and type names, owned by this model.
    QAbstractFileIconProvider* iconProvider() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    struct Node
    {
        QString name; // as the folder holds it; a root's is its path ("/", "C:/")
        QString path;
        Node* parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
        bool listed = false;
        bool kept = false; // hidden, but on the way to a folder looked up
    };

    Node* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(const Node* node) const;
    int rowOf(const Node* node) const;
    // Lists a folder's subfolders for the first time.
    void list(Node* node);
    // Where a child named `name` goes among `node`'s sorted children.
    std::size_t insertionRow(const Node* node, const QString& name) const;
    Node* addChild(Node* node, const QString& name);
    std::vector<QString> readSubfolders(const Node* node) const;
    static bool lessThan(const QString& a, const QString& b);

    Node m_top; // holds the roots of the file systems
    FolderIconProvider* m_icons;
};

} // namespace vernoa
