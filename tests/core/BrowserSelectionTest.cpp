// The file list and its selection as the folder changes under them: pictures added and removed
// while the rotation goes on, and a stored folder that is not there yet.
#include "core/BrowserSelection.h"
#include "support/FakeVolumes.h"
#include "support/Fakes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

using namespace vernoa;
using namespace vernoa::test;

namespace {

// A folder p0.jpg … p4.jpg (empty files: only the names count here) and the list on it.
struct Folder
{
    QTemporaryDir dir;
    FakeVolumes volumes;
    FakePrompts prompts;
    BrowserSelection browser{volumes, prompts};

    explicit Folder(const QStringList& names = {"p0.jpg", "p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg"})
    {
        for (const QString& name : names)
            add(name);
        browser.start(dir.path());
    }
    void add(const QString& name)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    }
    void remove(const QString& name) { EXPECT_TRUE(QFile::remove(dir.filePath(name))); }
    QString selectedName() const { return browser.files().value(browser.selected()); }
    bool select(const QString& name)
    {
        return browser.select(static_cast<int>(browser.files().indexOf(name)));
    }
    // The names whose random-cycle flag is set.
    std::set<QString> flagged() const
    {
        std::set<QString> names;
        const std::vector<bool>& flags = browser.rotation().usedFlags();
        for (int i = 0; i < browser.count(); ++i) {
            if (flags[static_cast<std::size_t>(i)])
                names.insert(browser.files()[i]);
        }
        return names;
    }
};

// Runs the event loop until `done` holds or five seconds have passed.
bool waitUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

TEST(BrowserSelection, AfterTheSelectedPictureIsRemovedTheRotationGoesOnFromWhereItStood)
{
    const struct
    {
        ChangeOrder order;
        QStringList removed; // the first one is on screen; the others go while it is gone
        const char* next;
    } cases[] = {
        {ChangeOrder::Ascending, {"p2.jpg"}, "p3.jpg"},
        {ChangeOrder::Descending, {"p2.jpg"}, "p1.jpg"},
        {ChangeOrder::Ascending, {"p4.jpg"}, "p0.jpg"}, // the last one: round to the first
        {ChangeOrder::Descending, {"p4.jpg"}, "p3.jpg"},
        {ChangeOrder::Ascending, {"p0.jpg"}, "p1.jpg"},
        {ChangeOrder::Descending, {"p0.jpg"}, "p4.jpg"}, // the first one: round to the last
        // Its neighbours removed as well, in a second reading of the folder.
        {ChangeOrder::Ascending, {"p2.jpg", "p3.jpg"}, "p4.jpg"},
        {ChangeOrder::Descending, {"p2.jpg", "p1.jpg"}, "p0.jpg"},
    };
    for (const auto& c : cases) {
        Folder f;
        const QString what = c.removed.join(' ') + " order " + QString::number(int(c.order));
        ASSERT_TRUE(f.select(c.removed.first()));
        for (const QString& name : c.removed) {
            f.remove(name);
            EXPECT_TRUE(f.browser.reload()) << qPrintable(what);
        }
        EXPECT_EQ(f.browser.selected(), -1) << qPrintable(what); // it is not in the list now
        ASSERT_TRUE(f.browser.advance(c.order));
        EXPECT_EQ(f.selectedName(), c.next) << qPrintable(what);
        // From there on the rotation walks on as usual.
        ASSERT_TRUE(f.browser.advance(c.order));
        const int after = static_cast<int>(f.browser.files().indexOf(c.next));
        const int count = f.browser.count();
        EXPECT_EQ(f.browser.selected(), c.order == ChangeOrder::Ascending
                                            ? (after + 1) % count
                                            : (after + count - 1) % count)
            << qPrintable(what);
    }
}

TEST(BrowserSelection, TheRandomCycleKeepsTheFlagsOfThePicturesThatRemain)
{
    for (int trial = 0; trial < 50; ++trial) {
        Folder f;
        // Two pictures shown at random; the one on screen is then removed and another added.
        ASSERT_TRUE(f.browser.advance(ChangeOrder::Random));
        const QString first = f.selectedName();
        ASSERT_TRUE(f.browser.advance(ChangeOrder::Random));
        const QString onScreen = f.selectedName();
        ASSERT_EQ(f.flagged(), (std::set<QString>{first, onScreen}));
        f.remove(onScreen);
        f.add("p9.jpg");
        ASSERT_TRUE(f.browser.reload());
        EXPECT_EQ(f.flagged(), std::set<QString>{first});
        EXPECT_EQ(f.browser.rotation().usedFlags().size(), 5u);

        // The cycle goes on with the pictures not shown yet, the new one among them.
        std::set<QString> rest;
        for (const QString& name : f.browser.files()) {
            if (name != first)
                rest.insert(name);
        }
        std::set<QString> shown;
        for (std::size_t pick = 0; pick < rest.size(); ++pick) {
            ASSERT_TRUE(f.browser.advance(ChangeOrder::Random));
            shown.insert(f.selectedName());
        }
        EXPECT_EQ(shown, rest) << "trial " << trial;
    }
}

TEST(BrowserSelection, TheSelectionStaysOnItsPictureWhileOthersComeAndGo)
{
    const struct
    {
        const char* what;
        QStringList added;
        QStringList removed;
        int index;             // of p2.jpg afterwards
        const char* ascending; // the next picture
        const char* descending;
    } cases[] = {
        {"one added before", {"a.jpg"}, {}, 3, "p3.jpg", "p1.jpg"},
        {"one added right after", {"p2b.jpg"}, {}, 2, "p2b.jpg", "p1.jpg"},
        {"one removed before", {}, {"p0.jpg"}, 1, "p3.jpg", "p1.jpg"},
        {"its neighbours removed", {}, {"p1.jpg", "p3.jpg"}, 1, "p4.jpg", "p0.jpg"},
        {"added and removed at once", {"P10.jpg", "a.jpg"}, {"p1.jpg"}, 3, "p3.jpg", "P10.jpg"},
    };
    for (const auto& c : cases) {
        for (const ChangeOrder order : {ChangeOrder::Ascending, ChangeOrder::Descending}) {
            Folder f;
            ASSERT_TRUE(f.select("p2.jpg"));
            for (const QString& name : c.added)
                f.add(name);
            for (const QString& name : c.removed)
                f.remove(name);
            EXPECT_TRUE(f.browser.reload()) << c.what;
            EXPECT_EQ(f.browser.selected(), c.index) << c.what;
            EXPECT_EQ(f.selectedName(), "p2.jpg") << c.what;
            ASSERT_TRUE(f.browser.advance(order));
            EXPECT_EQ(f.selectedName(),
                      order == ChangeOrder::Ascending ? c.ascending : c.descending)
                << c.what;
        }
    }
}

TEST(BrowserSelection, ARemovedPictureThatComesBackIsSelectedAgain)
{
    Folder f;
    ASSERT_TRUE(f.select("p2.jpg"));
    f.remove("p2.jpg");
    ASSERT_TRUE(f.browser.reload());
    EXPECT_EQ(f.browser.selected(), -1);
    f.add("p2.jpg");
    ASSERT_TRUE(f.browser.reload());
    EXPECT_EQ(f.selectedName(), "p2.jpg");

    // A picture the user picked meanwhile is the selection, whatever comes back.
    f.remove("p2.jpg");
    ASSERT_TRUE(f.browser.reload());
    ASSERT_TRUE(f.select("p4.jpg"));
    f.add("p2.jpg");
    ASSERT_TRUE(f.browser.reload());
    EXPECT_EQ(f.selectedName(), "p4.jpg");
}

TEST(BrowserSelection, AnAwaitedFolderIsTakenUpWhenItAppears)
{
    const struct
    {
        const char* what;
        QString below;    // the awaited folder, under the temporary folder
        int stored;       // the stored selection
        int selected;     // once it is there
        bool userChooses; // the user picks another folder meanwhile
    } cases[] = {
        {"made at once", "drive", 1, 1, false},
        {"two levels made one after the other", "media/drive", 0, 0, false},
        {"a stored selection beyond its list", "drive", 7, -1, false},
        {"another folder chosen meanwhile", "drive", 1, -1, true},
    };
    for (const auto& c : cases) {
        Folder f({"x.jpg"});
        const QString awaited = f.dir.filePath(c.below);
        int loaded = 0;
        QObject::connect(&f.browser, &BrowserSelection::awaitedFolderLoaded,
                         [&loaded] { ++loaded; });
        f.browser.awaitFolder(awaited);
        f.browser.setAwaitedSelection(c.stored);
        EXPECT_EQ(f.browser.awaitedFolder(), awaited) << c.what;
        EXPECT_EQ(f.browser.awaitedSelection(), c.stored) << c.what;
        EXPECT_EQ(f.browser.folder(), f.dir.path()) << c.what; // the list stays meanwhile
        if (c.userChooses) {
            ASSERT_TRUE(f.browser.changeFolder(f.dir.path(), nullptr));
            EXPECT_TRUE(f.browser.awaitedFolder().isEmpty()) << c.what;
        }
        // The folders above it are made one by one; the folder itself comes with its pictures,
        // as a drive does when it is mounted.
        const QString staging = f.dir.filePath("staging");
        ASSERT_TRUE(QDir().mkdir(staging));
        for (const char* name : {"a.jpg", "b.jpg"}) {
            QFile file(staging + '/' + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        QStringList parts = QString(c.below).split('/');
        parts.removeLast();
        QString above = f.dir.path();
        for (const QString& part : parts) {
            above += '/' + part;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            ASSERT_TRUE(QDir().mkdir(above));
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_TRUE(QDir().rename(staging, awaited));
        if (c.userChooses) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 300);
            EXPECT_EQ(f.browser.folder(), f.dir.path()) << c.what;
            EXPECT_EQ(loaded, 0) << c.what;
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return f.browser.count() == 2; })) << c.what;
        EXPECT_EQ(f.browser.folder(), awaited) << c.what;
        EXPECT_EQ(f.browser.selected(), c.selected) << c.what;
        EXPECT_TRUE(f.browser.awaitedFolder().isEmpty()) << c.what;
        EXPECT_EQ(loaded, 1) << c.what;
    }
}
