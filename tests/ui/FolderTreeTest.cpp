// The folder tree never looks inside files: what it shows of an entry comes from the folder
// listing alone, so a file that never answers a read cannot stop the window. It lists folders by
// the names they really have, also those that are not UTF-8.
#include "platform/NativeFiles.h"
#include "support/ControllerRig.h"
#include "ui/FolderIconProvider.h"
#include "ui/FolderTreeModel.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowBinder.h"

#include <QAbstractFileIconProvider>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QImage>
#include <QListWidget>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vernoa;
using namespace vernoa::test;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The provider the window's folder tree uses.
QAbstractFileIconProvider* treeIconProvider(const MainWindow& window)
{
    auto* model = qobject_cast<FolderTreeModel*>(window.folderList()->model());
    return model ? model->iconProvider() : nullptr;
}

FolderTreeModel* treeModel(const MainWindow& window)
{
    return qobject_cast<FolderTreeModel*>(window.folderList()->model());
}

// Makes a folder of bytes that need not be UTF-8; its path as the program holds it.
QString makeRawFolder(const QString& parent, const QByteArray& name)
{
    const QByteArray path = NativeFiles::encodeName(parent) + '/' + name;
    EXPECT_EQ(::mkdir(path.constData(), 0755), 0) << path.toHex().constData();
    return NativeFiles::decodeName(path);
}

QStringList shownRows(const QAbstractItemModel& model, const QModelIndex& parent)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(parent); ++row)
        rows << model.index(row, 0, parent).data().toString();
    return rows;
}

} // namespace

TEST(FolderTree, EntriesAreToldApartByTheListingNeverByTheirContent)
{
    Rig rig;
    MainWindow window;
    MainWindowBinder binder(&window, rig.controller.get());
    rig.controller->load();
    QAbstractFileIconProvider* provider = treeIconProvider(window);
    ASSERT_NE(provider, nullptr);

    const QDir dir(rig.dir.path());
    ASSERT_TRUE(dir.mkpath("sub"));
    // Without a known suffix a MIME lookup reads the content: these two would differ.
    writeFile(dir.filePath("picture"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    writeFile(dir.filePath("notes"), "plain words\n");
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0600), 0);

    struct Case
    {
        QString path;
        QString type;
    };
    const std::vector<Case> cases = {
        {dir.filePath("sub"), "フォルダ"},
        {dir.filePath("picture"), "ファイル"},
        {dir.filePath("notes"), "ファイル"},
        {dir.filePath("pipe"), "ファイル"},
        {QStringLiteral("/"), "ドライブ"},
        // As root, reading this waits for kernel messages that may never come.
        {QStringLiteral("/proc/kmsg"), "ファイル"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QFileInfo info(c.path);
        info.stat();
        EXPECT_EQ(provider->type(info).toStdString(), c.type.toStdString());
        const QIcon icon = provider->icon(info);
        const QIcon expected = provider->icon(info.isRoot()  ? QAbstractFileIconProvider::Drive
                                              : info.isDir() ? QAbstractFileIconProvider::Folder
                                                             : QAbstractFileIconProvider::File);
        EXPECT_EQ(icon.name().toStdString(), expected.name().toStdString());
        EXPECT_EQ(icon.isNull(), expected.isNull());
    }
}

TEST(FolderTree, TheProviderLivesAsLongAsTheModelThatOwnsIt)
{
    auto* model = new QFileSystemModel;
    QPointer<FolderIconProvider> provider = new FolderIconProvider(model);
    model->setIconProvider(provider);
    EXPECT_EQ(model->iconProvider(), provider.data());
    delete model;
    EXPECT_TRUE(provider.isNull());
}

TEST(FolderTree, TheTreesProviderLivesAsLongAsItsModel)
{
    auto* model = new FolderTreeModel;
    QPointer<QObject> provider = dynamic_cast<QObject*>(model->iconProvider());
    ASSERT_FALSE(provider.isNull());
    EXPECT_NE(dynamic_cast<FolderIconProvider*>(model->iconProvider()), nullptr);
    delete model;
    EXPECT_TRUE(provider.isNull());
}

TEST(FolderTree, AFolderWhoseNameIsNotUtf8IsListedAndCanBeChosen)
{
    Rig rig;
    const QString albums = rig.dir.filePath("albums");
    ASSERT_TRUE(QDir().mkpath(albums + "/Summer 2"));
    ASSERT_TRUE(QDir().mkpath(albums + "/summer 10"));
    ASSERT_TRUE(QDir().mkpath(albums + "/.thumbnails"));
    writeFile(albums + "/loose.bmp", "not a folder");
    // "壁紙" in Shift_JIS, as an archive made on Japanese Windows unpacks it.
    const QString wallpapers = makeRawFolder(albums, "\x95\xC7\x8E\x86");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::green);
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "BMP");
        const int fd = ::open(NativeFiles::encodeName(wallpapers + "/a.bmp").constData(),
                              O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())), bytes.size());
        ::close(fd);
    }
    rig.writeSettings(("[Main]\nWallDir=" + albums + "\n").toUtf8());

    MainWindow window;
    MainWindowBinder binder(&window, rig.controller.get());
    rig.controller->load();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    FolderTreeModel* model = treeModel(window);
    ASSERT_NE(model, nullptr);
    QTreeView* tree = window.folderList();

    // The current folder is in view and open; its folders are listed in the file list's order and
    // shown as it shows names that are not text (U+FFFD for each byte that is not), hidden ones
    // left out.
    const QModelIndex current = tree->currentIndex();
    ASSERT_EQ(model->filePath(current), albums);
    EXPECT_TRUE(tree->isExpanded(current));
    const QString shown = QString(QChar(0xFFFD)) + QChar(0x01CE) + QChar(0xFFFD);
    EXPECT_EQ(shownRows(*model, current), (QStringList{"summer 10", "Summer 2", shown}));

    // A click on it opens it: the file list shows its picture, which then goes on the desktop.
    const QModelIndex row = model->index(2, 0, current);
    ASSERT_EQ(model->filePath(row), wallpapers);
    tree->scrollTo(row);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(row).center());
    EXPECT_EQ(rig.controller->browser().folder(), wallpapers);
    ASSERT_EQ(window.fileList()->count(), 1);
    EXPECT_EQ(window.fileList()->item(0)->text(), "a.bmp");
    EXPECT_EQ(model->filePath(tree->currentIndex()), wallpapers);
    rig.controller->changeNow();
    ASSERT_EQ(rig.desktop.shown.size(), 1);
    const QImage& desktop = rig.desktop.shown[0];
    EXPECT_EQ(desktop.pixel(desktop.width() / 2, desktop.height() / 2), qRgb(0, 255, 0));
}

TEST(FolderTree, AHiddenFolderOnTheWayToTheCurrentOneIsShown)
{
    // The program's own folder often lies in ~/.local/share.
    Rig rig;
    const QString pictures = rig.dir.filePath(".local/share/pictures");
    ASSERT_TRUE(QDir().mkpath(pictures));
    ASSERT_TRUE(QDir().mkpath(rig.dir.filePath(".cache")));
    rig.writeSettings(("[Main]\nWallDir=" + pictures + "\n").toUtf8());
    MainWindow window;
    MainWindowBinder binder(&window, rig.controller.get());
    rig.controller->load();
    FolderTreeModel* model = treeModel(window);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->filePath(window.folderList()->currentIndex()), pictures);
    const QModelIndex top = model->index(rig.dir.path());
    EXPECT_EQ(shownRows(*model, top), QStringList{".local"});
    EXPECT_FALSE(model->index(rig.dir.filePath("gone")).isValid());
    EXPECT_FALSE(model->index(QStringLiteral("relative/path")).isValid());
}

TEST(FolderTree, FoldersMadeOrRemovedShowWhenTheirFolderIsOpenedAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("b"));
    FolderTreeModel model;
    QTreeView tree;
    tree.setModel(&model);
    QObject::connect(&tree, &QTreeView::expanded, &model, &FolderTreeModel::refresh);
    const QModelIndex folder = model.index(dir.path());
    ASSERT_TRUE(folder.isValid());
    // Opened for the first time, the view asks for its rows.
    ASSERT_TRUE(model.canFetchMore(folder));
    model.fetchMore(folder);
    tree.expand(folder);
    EXPECT_EQ(shownRows(model, folder), QStringList{"b"});

    ASSERT_TRUE(QDir(dir.path()).mkdir("a"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("c"));
    ASSERT_TRUE(QDir(dir.path()).rmdir("b"));
    EXPECT_EQ(shownRows(model, folder), QStringList{"b"}); // not read again while open
    tree.collapse(folder);
    tree.expand(folder);
    EXPECT_EQ(shownRows(model, folder), (QStringList{"a", "c"}));
    EXPECT_EQ(model.filePath(model.index(1, 0, folder)), dir.filePath("c"));
}
