// The folder tree never looks inside files: what it shows of an entry comes from the folder
// listing alone, so a file that never answers a read cannot stop the window.
#include "support/ControllerRig.h"
#include "ui/FolderIconProvider.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowBinder.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QPointer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <sys/stat.h>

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
    auto* model = qobject_cast<QFileSystemModel*>(window.folderList()->model());
    return model ? model->iconProvider() : nullptr;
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
