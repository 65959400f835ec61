// Test entry for modules that need a Qt application. Runs with no display: the offscreen
// platform unless the caller chose one (gtest discovery runs this binary at build time too).
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv)
{
    // Each line of the test's report written at once: a test that CTest stops at its time
    // limit still shows how far it came and what failed on the way.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Every temporary file and folder of this run, its child programs' included, goes into a
    // folder of the run's own, removed at the end by the standard library: some tests make
    // names that are not UTF-8, which Qt cannot list, so QTemporaryDir leaves those behind.
    QTemporaryDir runFolder(QDir::tempPath() + QLatin1Char('/') +
                            QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() +
                            QStringLiteral("-XXXXXX"));
    runFolder.setAutoRemove(false);
    if (runFolder.isValid())
        qputenv("TMPDIR", QFile::encodeName(runFolder.path()));
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    if (runFolder.isValid()) {
        std::error_code ignored;
        std::filesystem::remove_all(QFile::encodeName(runFolder.path()).toStdString(), ignored);
    }
    return result;
}
