/*
 * Serves a folder tree to Qt views that is read only as it is asked for. Each Node owns its
 * children in a vector kept sorted by lessThan, and each QModelIndex carries its Node pointer, so
 * index() and parent() need no lookup. Views call canFetchMore and fetchMore, which read a folder
 * once through list(). index(path) reads and adds the folders on the way to a path. refresh()
 * rereads a listed folder and removes or adds rows to match. Every row change is wrapped in
 * beginInsertRows or beginRemoveRows so attached views stay in step. Row searches assume the
 * children stay sorted and distinct by name.
 */
#include "FolderTreeModel.h"

#include "FolderIconProvider.h"
#include "platform/NativeFiles.h"

#include <QDir>

#include <algorithm>

namespace vernoa {

namespace {
// Adds a slash only when needed, since a root such as "/" or "C:/" already ends in one: "/" and
// "usr" give "/usr", while "/usr" and "lib" give "/usr/lib".
QString childPath(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}
} // namespace

FolderTreeModel::FolderTreeModel(QObject* parent)
    : QAbstractItemModel(parent), m_icons(new FolderIconProvider(this))
{
    // The top is never read from disk. Marking it listed keeps canFetchMore false for it, so roots
    // appear only through index(path).
    m_top.listed = true;
}

FolderTreeModel::~FolderTreeModel() = default;

QAbstractFileIconProvider* FolderTreeModel::iconProvider() const
{
    return m_icons;
}

// As the file list orders its pictures: without regard to letter case, ties by the exact name so
// the order is stable.
bool FolderTreeModel::lessThan(const QString& a, const QString& b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    // For example, "abc" and "ABD" differ when folded, so "abc" comes first. "a" and "A" fold
    // equal, so the exact comparison decides, and "A" comes before "a".
    return folded != 0 ? folded < 0 : a < b;
}

FolderTreeModel::Node* FolderTreeModel::nodeOf(const QModelIndex& index) const
{
    // The invalid index stands for the top, so root rows are the top's children.
    if (!index.isValid())
        return const_cast<Node*>(&m_top);
    return static_cast<Node*>(index.internalPointer());
}

int FolderTreeModel::rowOf(const Node* node) const
{
    // Siblings are in order and their names differ: found by halves, as views ask for a row's
    // parent all the time.
    return static_cast<int>(insertionRow(node->parent, node->name));
}

QModelIndex FolderTreeModel::indexOf(const Node* node) const
{
    // Null and the top both map to the invalid index, which a view takes as the tree's root.
    if (!node || node == &m_top)
        return {};
    return createIndex(rowOf(node), 0, const_cast<Node*>(node));
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const Node* node = nodeOf(parent);
    if (column != 0 || row < 0 || row >= static_cast<int>(node->children.size()))
        return {};
    return createIndex(row, 0, node->children[static_cast<std::size_t>(row)].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    return indexOf(nodeOf(child)->parent);
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children.
    if (parent.column() > 0)
        return 0;
    return static_cast<int>(nodeOf(parent)->children.size());
}

int FolderTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Node* node = nodeOf(index);
    // A root's name is its path, so a root shows that path with native separators, while any other
    // folder shows its name.
    const bool root = node->parent == &m_top;
    switch (role) {
    case Qt::DisplayRole:
        return root ? QDir::toNativeSeparators(node->path) : NativeFiles::shownName(node->name);
    case Qt::DecorationRole:
        // The icon depends only on the row's place in the tree, so no file is read to draw it.
        return m_icons->icon(root ? QAbstractFileIconProvider::Drive
                                  : QAbstractFileIconProvider::Folder);
    default:
        return {};
    }
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

bool FolderTreeModel::hasChildren(const QModelIndex& parent) const
{
    const Node* node = nodeOf(parent);
    // Until a folder is read, it may have subfolders: the tree offers to expand it.
    return !node->listed || !node->children.empty();
}

bool FolderTreeModel::canFetchMore(const QModelIndex& parent) const
{
    // Once list() has run, even if it found no subfolders, there is nothing more to fetch.
    return !nodeOf(parent)->listed;
}

void FolderTreeModel::fetchMore(const QModelIndex& parent)
{
    list(nodeOf(parent));
}

std::vector<QString> FolderTreeModel::readSubfolders(const Node* node) const
{
    const QStringList names = NativeFiles::subfolders(node->path);
    std::vector<QString> sorted(names.begin(), names.end());
    // This uses the same order as the children, so insertionRow and binary_search agree with the
    // result.
    std::sort(sorted.begin(), sorted.end(), &FolderTreeModel::lessThan);
    return sorted;
}

std::size_t FolderTreeModel::insertionRow(const Node* node, const QString& name) const
{
    const auto& children = node->children;
    // lower_bound gives the first child not less than name. Callers compare names at that row to
    // tell an existing child from an insertion point.
    const auto at = std::lower_bound(
        children.begin(), children.end(), name,
        [](const auto& child, const QString& n) { return lessThan(child->name, n); });
    return static_cast<std::size_t>(at - children.begin());
}

FolderTreeModel::Node* FolderTreeModel::addChild(Node* node, const QString& name)
{
    auto child = std::make_unique<Node>();
    child->name = name;
    child->parent = node;
    // Children of the top are roots, whose name is already their full path.
    child->path = node == &m_top ? name : childPath(node->path, name);
    const std::size_t row = insertionRow(node, name);
    const int at = static_cast<int>(row);
    // The parent's index is taken before the insert, while its own row among its siblings is still
    // valid.
    beginInsertRows(indexOf(node), at, at);
    Node* added = child.get();
    node->children.insert(node->children.begin() + static_cast<std::ptrdiff_t>(row),
                          std::move(child));
    endInsertRows();
    return added;
}

void FolderTreeModel::list(Node* node)
{
    if (node->listed)
        return;
    node->listed = true;
    const std::vector<QString> names = readSubfolders(node);
    if (node->children.empty()) {
        if (names.empty())
            return;
        // All at once: a folder of thousands of subfolders is one insertion, not thousands.
        beginInsertRows(indexOf(node), 0, static_cast<int>(names.size()) - 1);
        // The names are already sorted, so appending them in this order keeps the children sorted.
        for (const QString& name : names) {
            auto child = std::make_unique<Node>();
            child->name = name;
            child->parent = node;
            child->path = childPath(node->path, name);
            node->children.push_back(std::move(child));
        }
        endInsertRows();
        return;
    }
    // Some rows were added on the way to a folder looked up before this one was read.
    for (const QString& name : names) {
        // Rows added earlier by index(path) are skipped. Each missing name goes through addChild
        // one at a time, so it lands at its sorted row.
        const std::size_t row = insertionRow(node, name);
        if (row < node->children.size() && node->children[row]->name == name)
            continue;
        addChild(node, name);
    }
}

void FolderTreeModel::refresh(const QModelIndex& index)
{
    Node* node = nodeOf(index);
    if (node == &m_top || !node->listed)
        return; // nothing shown yet: read when it is first asked for
    const std::vector<QString> names = readSubfolders(node);
    const auto present = [&names](const QString& name) {
        return std::binary_search(names.begin(), names.end(), name, &FolderTreeModel::lessThan);
    };
    // This walks the rows from the end, so erasing a row leaves the rows still to visit in place.
    // A kept folder is missing from the listing, so it stays only while it still exists as a
    // folder.
    for (std::size_t row = node->children.size(); row-- > 0;) {
        const Node* child = node->children[row].get();
        if (present(child->name) || (child->kept && NativeFiles::isFolder(child->path)))
            continue;
        const int at = static_cast<int>(row);
        beginRemoveRows(index, at, at);
        node->children.erase(node->children.begin() + static_cast<std::ptrdiff_t>(row));
        endRemoveRows();
    }
    // Folders that appeared since the last read are added now; names already present are skipped.
    for (const QString& name : names) {
        const std::size_t row = insertionRow(node, name);
        if (row < node->children.size() && node->children[row]->name == name)
            continue;
        addChild(node, name);
    }
}

QModelIndex FolderTreeModel::index(const QString& path)
{
    // For example, "C:\Users\x\" becomes "C:/Users/x", and "/home/a/../b" becomes "/home/b".
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    if (!QDir::isAbsolutePath(clean))
        return {};
    // The file system's root ("/", or a drive such as "C:/"), then one folder after another.
    const qsizetype firstSlash = clean.indexOf(QLatin1Char('/'));
    // For "/home/b", firstSlash is 0, so root is "/" and names are "home" and "b". For
    // "C:/Users/x", it is 2, so root is "C:/" and names are "Users" and "x".
    const QString root = clean.left(firstSlash + 1);
    const QStringList names = clean.mid(firstSlash + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);

    Node* node = nullptr;
    for (const auto& top : m_top.children) {
        if (top->name == root)
            node = top.get();
    }
    if (!node) {
        // An unknown root is added only if it exists as a folder.
        if (!NativeFiles::isFolder(root))
            return {};
        node = addChild(&m_top, root);
    }
    for (const QString& name : names) {
        // The folder is read first, so a listed name is found by search and only a missing name is
        // checked on disk.
        list(node);
        const std::size_t row = insertionRow(node, name);
        if (row < node->children.size() && node->children[row]->name == name) {
            node = node->children[row].get();
            continue;
        }
        // Not listed: hidden, or made since the folder was read.
        if (!NativeFiles::isFolder(childPath(node->path, name)))
            return {};
        node = addChild(node, name);
        // Marked kept so that refresh() does not drop it while it exists, even though the listing
        // leaves it out.
        node->kept = true;
    }
    // A path made of a root alone returns that root's row.
    return indexOf(node);
}

QString FolderTreeModel::filePath(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    return nodeOf(index)->path;
}

} // namespace vernoa
