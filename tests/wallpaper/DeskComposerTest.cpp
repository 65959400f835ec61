#include "wallpaper/DeskComposer.h"

#include "TestPictures.h"
#include "texts/WallpaperTexts.h"

#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace vernoa {
namespace {

using test::countDifferences;
using test::encoded;

const QColor kGreen(0, 160, 0);
constexpr QRgb kGreenRgb = 0x00A000;
const QSize kPicture(80, 60);

bool isRed(QRgb pixel)
{
    return qRed(pixel) > 128 && qGreen(pixel) < 100 && qBlue(pixel) < 100;
}

// Where the picture landed: the bounding box of its red pixels.
QRect redArea(const QImage& canvas)
{
    QRect area;
    for (int y = 0; y < canvas.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = 0; x < canvas.width(); ++x) {
            if (isRed(line[x]))
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

// Every pixel of `canvas` either red inside `area` or green outside it.
qint64 wrongPixels(const QImage& canvas, QRect area)
{
    qint64 wrong = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const QRgb pixel = canvas.pixel(x, y);
            const bool red = isRed(pixel);
            if (area.contains(x, y) ? !red : (pixel & 0xFFFFFF) != kGreenRgb)
                ++wrong;
        }
    }
    return wrong;
}

// The picture of every test here, all red, in `dir`; empty when it could not be written.
QString redPicture(const QTemporaryDir& dir)
{
    QImage red(kPicture, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString path = dir.filePath("red.bmp");
    return test::writeFile(path, encoded(red, "BMP")) ? path : QString();
}

struct Desk
{
    const char* name;
    QList<QRect> monitors; // the primary first
};

// The layouts as the options give them, and where each puts the 80 × 60 picture on a canvas.
struct Layout
{
    const char* name;
    LayoutChoice choice;
};

void PrintTo(const Desk& desk, std::ostream* os)
{
    *os << desk.name;
}
void PrintTo(const Layout& layout, std::ostream* os)
{
    *os << layout.name;
}

const Desk kDesks[] = {
    {"SideBySide", {QRect(0, 0, 320, 240), QRect(320, 0, 320, 240)}},
    {"Stacked", {QRect(0, 0, 320, 240), QRect(0, 240, 320, 240)}},
    {"PortraitBesideLandscape", {QRect(0, 0, 320, 240), QRect(320, 0, 240, 320)}},
    {"DifferentScales", {QRect(0, 0, 320, 240), QRect(320, 0, 640, 480)}},
    {"LeftOfAndAboveThePrimary", {QRect(0, 0, 320, 240), QRect(-200, -150, 200, 150)}},
    {"ThreeWithThePrimaryInTheMiddle",
     {QRect(0, 0, 320, 240), QRect(-320, 0, 320, 240), QRect(320, 40, 160, 120)}},
    {"OneMonitor", {QRect(0, 0, 320, 240)}},
};

const Layout kLayouts[] = {
    {"Centre", {1, false, 0, 0, 0}},
    {"Tile", {2, false, 0, 0, 0}},
    {"Stretch", {3, false, 0, 0, 0}},
    {"Fit", {3, true, 0, 0, 0}},
    // Large pictures fitted, small ones centred; 80 × 60 is 25 % of 320 × 240 but 40 % of
    // 200 × 150 and 50 % of 160 × 120: the threshold of 30 tells the monitors apart.
    {"Automatic", {4, true, 3, 1, 30}},
};

// Where the picture lands on a canvas of `screen`, judged for that monitor alone.
QRect expectedArea(const LayoutChoice& choice, QSize screen)
{
    switch (chooseRenderMode(choice, kPicture, screen)) {
    case RenderMode::Centre:
        return centreRect(kPicture, screen);
    case RenderMode::Fit:
        return fitRect(kPicture, screen);
    case RenderMode::Tile:
    case RenderMode::Stretch:
        return QRect(QPoint(0, 0), screen);
    case RenderMode::None:
        break;
    }
    return {};
}

class DeskComposerTable : public ::testing::TestWithParam<std::tuple<Desk, Layout>>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = redPicture(m_dir);
        ASSERT_FALSE(m_path.isEmpty());
    }

    QTemporaryDir m_dir;
    QString m_path;
};

TEST_P(DeskComposerTable, EachMonitorGetsItsOwnCanvasAndTheSpannedOneHoldsThemAll)
{
    const auto& [desk, layout] = GetParam();
    std::map<qsizetype, QImage> canvases;
    const DeskComposition c =
        DeskComposer(CanvasComposer())
            .compose(m_path, layout.choice, desk.monitors, kGreen,
                     [&](qsizetype i, const QImage& canvas) { canvases[i] = canvas; });
    ASSERT_TRUE(c.ok()) << texts::compositionError(c.error).toStdString();
    ASSERT_EQ(canvases.size(), std::size_t(desk.monitors.size()));
    EXPECT_EQ(c.mode, chooseRenderMode(layout.choice, kPicture, desk.monitors[0].size()));
    EXPECT_FALSE(c.preview.isNull());

    for (qsizetype i = 0; i < desk.monitors.size(); ++i) {
        SCOPED_TRACE("monitor " + std::to_string(i));
        const QImage& canvas = canvases[i];
        const QSize size = desk.monitors[i].size();
        ASSERT_EQ(canvas.size(), size);
        const QRect area = expectedArea(layout.choice, size);
        EXPECT_EQ(redArea(canvas), area);
        EXPECT_EQ(wrongPixels(canvas, area), 0);
    }

    if (desk.monitors.size() == 1) {
        EXPECT_TRUE(c.spanned.isNull());
        return;
    }
    const QRect bounds = DeskComposer::deskRect(desk.monitors);
    ASSERT_EQ(c.spanned.size(), bounds.size());
    for (qsizetype i = 0; i < desk.monitors.size(); ++i) {
        SCOPED_TRACE("monitor " + std::to_string(i) + " on the spanned canvas");
        const QRect place = desk.monitors[i].translated(-bounds.topLeft());
        EXPECT_EQ(
            countDifferences(c.spanned.copy(place),
                             [&](int x, int y) { return canvases[i].pixel(x, y) & 0xFFFFFF; }),
            0);
    }
    // What no monitor shows is the background colour.
    qint64 uncovered = 0;
    qint64 wrong = 0;
    for (int y = 0; y < bounds.height(); ++y) {
        for (int x = 0; x < bounds.width(); ++x) {
            const QPoint onDesk = QPoint(x, y) + bounds.topLeft();
            const bool covered = std::any_of(desk.monitors.begin(), desk.monitors.end(),
                                             [&](const QRect& m) { return m.contains(onDesk); });
            if (covered)
                continue;
            ++uncovered;
            if ((c.spanned.pixel(x, y) & 0xFFFFFF) != kGreenRgb)
                ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << uncovered;
}

INSTANTIATE_TEST_SUITE_P(Desks, DeskComposerTable,
                         ::testing::Combine(::testing::ValuesIn(kDesks),
                                            ::testing::ValuesIn(kLayouts)),
                         [](const ::testing::TestParamInfo<DeskComposerTable::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// A desktop that shows each monitor its own canvas needs no spanned one: it is not made, and
// the monitors' canvases are the same as when it is.
TEST_P(DeskComposerTable, WithoutTheSpannedCanvasTheMonitorsGetTheSameCanvases)
{
    const auto& [desk, layout] = GetParam();
    std::map<qsizetype, QImage> with;
    std::map<qsizetype, QImage> without;
    const DeskComposer composer{CanvasComposer()};
    const DeskComposition spanned =
        composer.compose(m_path, layout.choice, desk.monitors, kGreen,
                         [&](qsizetype i, const QImage& canvas) { with[i] = canvas; });
    const DeskComposition skipped = composer.compose(
        m_path, layout.choice, desk.monitors, kGreen,
        [&](qsizetype i, const QImage& canvas) { without[i] = canvas; },
        DeskComposer::Spanned::Skipped);
    ASSERT_TRUE(skipped.ok()) << texts::compositionError(skipped.error).toStdString();
    EXPECT_TRUE(skipped.spanned.isNull());
    EXPECT_EQ(skipped.mode, spanned.mode);
    ASSERT_EQ(without.size(), with.size());
    for (const auto& [i, canvas] : with) {
        SCOPED_TRACE("monitor " + std::to_string(i));
        ASSERT_EQ(without[i].size(), canvas.size());
        EXPECT_EQ(countDifferences(without[i],
                                   [&](int x, int y) { return canvas.pixel(x, y) & 0xFFFFFF; }),
                  0);
    }
}

TEST(DeskComposer, TheAutomaticLayoutJudgesThePictureAgainstEachMonitor)
{
    // 80 × 60 is below 30 % of the primary and above it on the small monitor.
    const LayoutChoice automatic{4, true, 3, 1, 30};
    EXPECT_EQ(chooseRenderMode(automatic, kPicture, QSize(320, 240)), RenderMode::Centre);
    EXPECT_EQ(chooseRenderMode(automatic, kPicture, QSize(200, 150)), RenderMode::Fit);
    EXPECT_EQ(expectedArea(automatic, QSize(200, 150)), QRect(0, 0, 200, 150));
}

TEST(DeskComposer, WithOneMonitorTheCanvasIsTheOneComposedForTheScreen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("picture.bmp");
    ASSERT_TRUE(test::writeFile(path, encoded(test::coordinatePicture({300, 200}), "BMP")));
    const CanvasComposer composer;
    for (const LayoutChoice& choice : {LayoutChoice{1, false, 0, 0, 0},
                                       {2, false, 0, 0, 0},
                                       {3, false, 0, 0, 0},
                                       {3, true, 0, 0, 0}}) {
        const Composition alone = composer.compose(path, choice, QSize(250, 170), kGreen);
        QImage canvas;
        int calls = 0;
        const DeskComposition desk = DeskComposer(composer).compose(
            path, choice, {QRect(0, 0, 250, 170)}, kGreen, [&](qsizetype i, const QImage& c) {
                EXPECT_EQ(i, 0);
                canvas = c;
                ++calls;
            });
        EXPECT_EQ(calls, 1);
        ASSERT_EQ(canvas.size(), alone.canvas.size());
        EXPECT_EQ(countDifferences(
                      canvas, [&](int x, int y) { return alone.canvas.pixel(x, y) & 0xFFFFFF; }),
                  0);
        EXPECT_EQ(
            countDifferences(desk.preview,
                             [&](int x, int y) { return alone.preview.pixel(x, y) & 0xFFFFFF; }),
            0);
        EXPECT_TRUE(desk.spanned.isNull());
    }
}

TEST(DeskComposer, ASmallMonitorBesideALargeOneLooksAsIfComposedAlone)
{
    // Decoded once at the large monitor's size, the picture is shrunk for the small one in
    // halving steps: the result matches the small monitor's own composition to within a shade.
    QTemporaryDir dir;
    const QString path = dir.filePath("gradient.bmp");
    QImage picture(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y,
                             qRgb(x * 255 / 1599, y * 255 / 1199, (x + y) % 256 < 128 ? 40 : 200));
    ASSERT_TRUE(test::writeFile(path, encoded(picture, "BMP")));
    const CanvasComposer composer;
    for (const LayoutChoice& choice : {LayoutChoice{3, true, 0, 0, 0}, {3, false, 0, 0, 0}}) {
        const QSize small(190, 150);
        const Composition alone = composer.compose(path, choice, small, kGreen);
        QImage canvas;
        const DeskComposition desk = DeskComposer(composer).compose(
            path, choice, {QRect(0, 0, 800, 600), QRect(800, 0, small.width(), small.height())},
            kGreen, [&](qsizetype i, const QImage& c) {
                if (i == 1)
                    canvas = c;
            });
        ASSERT_TRUE(desk.ok());
        ASSERT_EQ(canvas.size(), small);
        int worst = 0;
        qint64 far = 0;
        for (int y = 0; y < small.height(); ++y) {
            for (int x = 0; x < small.width(); ++x) {
                const QRgb a = canvas.pixel(x, y);
                const QRgb b = alone.canvas.pixel(x, y);
                const int d =
                    std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
                worst = std::max(worst, d);
                far += d > 24 ? 1 : 0;
            }
        }
        // The background bars and the picture's place are the same; only the blend of the fine
        // stripes may differ a little at their edges.
        EXPECT_EQ(redArea(canvas), redArea(alone.canvas));
        EXPECT_LE(far, small.width() * small.height() / 50) << "worst " << worst;
    }
}

TEST(DeskComposer, APictureThatCannotBeReadGivesNoCanvasAndSaysWhy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("broken.jpg");
    ASSERT_TRUE(test::writeFile(path, QByteArray("not a picture at all")));
    for (const QList<QRect>& monitors :
         {QList<QRect>{QRect(0, 0, 320, 240)}, {QRect(0, 0, 320, 240), QRect(320, 0, 200, 150)}}) {
        int calls = 0;
        const DeskComposition c = DeskComposer(CanvasComposer())
                                      .compose(path, LayoutChoice{1, false, 0, 0, 0}, monitors,
                                               kGreen, [&](qsizetype, const QImage&) { ++calls; });
        EXPECT_FALSE(c.ok());
        EXPECT_TRUE(texts::compositionError(c.error).startsWith(
            QStringLiteral("画像を読み込めません: broken.jpg")))
            << texts::compositionError(c.error).toStdString();
        EXPECT_EQ(calls, 0);
        EXPECT_TRUE(c.spanned.isNull());
        EXPECT_FALSE(c.preview.isNull()); // the background alone, as with one screen
    }
}

// On one monitor or several, the failure names the picture and its problem by code, with what
// Qt's reader said about it.
TEST(DeskComposer, APictureThatCannotBeReadIsNamedWithQtsOwnWords)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("broken.jpg");
    ASSERT_TRUE(test::writeFile(path, QByteArray("not a picture at all")));
    for (const QList<QRect>& monitors :
         {QList<QRect>{QRect(0, 0, 320, 240)}, {QRect(0, 0, 320, 240), QRect(320, 0, 200, 150)}}) {
        SCOPED_TRACE(monitors.size());
        const DeskComposition c = DeskComposer(CanvasComposer())
                                      .compose(path, LayoutChoice{1, false, 0, 0, 0}, monitors,
                                               kGreen, [](qsizetype, const QImage&) {});
        EXPECT_EQ(c.error.problem, PictureProblem::NotAPicture);
        EXPECT_FALSE(c.error.noScreenSize);
        EXPECT_EQ(c.error.picture, path);
        EXPECT_EQ(c.error.systemText, QStringLiteral("Unsupported image format"));
    }
}

TEST(DeskComposer, AnEmptyMonitorMakesNoCanvas)
{
    int calls = 0;
    const DeskComposition c =
        DeskComposer(CanvasComposer())
            .compose(QStringLiteral("/nonexistent.bmp"), LayoutChoice{1, false, 0, 0, 0},
                     {QRect(0, 0, 320, 240), QRect(320, 0, 0, 0)}, kGreen,
                     [&](qsizetype, const QImage&) { ++calls; });
    EXPECT_EQ(texts::compositionError(c.error),
              QStringLiteral("画面の大きさを取得できないため、壁紙を作れません。"));
    EXPECT_EQ(calls, 0);
}

// The primary's canvas, as a rule the largest, comes first: its file is written while the
// others are drawn.
TEST(DeskComposer, ThePrimarysCanvasComesFirst)
{
    QTemporaryDir dir;
    const QString path = redPicture(dir);
    ASSERT_FALSE(path.isEmpty());
    const QList<QRect> monitors{QRect(0, 0, 320, 240), QRect(-320, 0, 320, 240),
                                QRect(320, 40, 160, 120)};
    for (const auto spanned : {DeskComposer::Spanned::Composed, DeskComposer::Spanned::Skipped}) {
        std::vector<qsizetype> order;
        const DeskComposition c =
            DeskComposer(CanvasComposer())
                .compose(
                    path, LayoutChoice{3, true, 0, 0, 0}, monitors, kGreen,
                    [&](qsizetype i, const QImage&) { order.push_back(i); }, spanned);
        ASSERT_TRUE(c.ok());
        ASSERT_EQ(order.size(), std::size_t(3));
        EXPECT_EQ(order.front(), 0);
    }
}

TEST(DeskComposer, WhereMonitorsOverlapThePrimaryShows)
{
    QTemporaryDir dir;
    const QString path = redPicture(dir);
    ASSERT_FALSE(path.isEmpty());
    // The other monitor mirrors the primary's top left at a larger size: centred, its picture
    // lies elsewhere, and on the overlap the primary's canvas is the one that counts.
    const QList<QRect> monitors{QRect(0, 0, 320, 240), QRect(0, 0, 640, 480)};
    const DeskComposition c = DeskComposer(CanvasComposer())
                                  .compose(path, LayoutChoice{1, false, 0, 0, 0}, monitors, kGreen,
                                           [](qsizetype, const QImage&) {});
    ASSERT_EQ(c.spanned.size(), QSize(640, 480));
    EXPECT_EQ(redArea(c.spanned.copy(0, 0, 320, 240)), centreRect(kPicture, QSize(320, 240)));
}

// A desktop that stretches one picture over its logical desk (GNOME's logical layout) takes a
// monitor of a lower scale at a larger size than its pixels: its canvas goes there enlarged,
// each pixel a block, so the desktop's reduction gives back the canvas itself.
TEST(DeskComposer, OnTheSpannedCanvasAPartLargerThanItsMonitorHoldsItsCanvasEnlarged)
{
    QTemporaryDir dir;
    const QString path = redPicture(dir);
    ASSERT_FALSE(path.isEmpty());
    const QList<QRect> monitors{QRect(0, 0, 640, 480), QRect(640, 0, 320, 240)};
    const QList<QRect> places{QRect(0, 0, 640, 480), QRect(640, 0, 640, 480)};
    std::map<qsizetype, QImage> canvases;
    const DeskComposition c =
        DeskComposer(CanvasComposer())
            .compose(
                path, LayoutChoice{1, false, 0, 0, 0}, monitors, kGreen,
                [&](qsizetype i, const QImage& canvas) { canvases[i] = canvas; },
                DeskComposer::Spanned::Composed, places);
    ASSERT_EQ(c.spanned.size(), QSize(1280, 480));
    const QImage primary = canvases[0];
    EXPECT_EQ(countDifferences(c.spanned.copy(0, 0, 640, 480),
                               [&](int x, int y) { return primary.pixel(x, y); }),
              0);
    // The other monitor's canvas is its own size; on the spanned canvas each pixel is doubled.
    ASSERT_EQ(canvases[1].size(), QSize(320, 240));
    const QImage part = c.spanned.copy(640, 0, 640, 480);
    const QImage other = canvases[1];
    EXPECT_EQ(countDifferences(part, [&](int x, int y) { return other.pixel(x / 2, y / 2); }), 0);
    EXPECT_EQ(redArea(part),
              QRect(2 * centreRect(kPicture, QSize(320, 240)).topLeft(), 2 * kPicture));
}

using Request = CanvasComposer::DecodeRequest;

struct SharedCase
{
    const char* name;
    QSize picture;
    QList<Request> requests;
    std::optional<Request> shared;
};

void PrintTo(const SharedCase& c, std::ostream* os)
{
    *os << c.name;
}

class SharedDecode : public ::testing::TestWithParam<SharedCase>
{
};

TEST_P(SharedDecode, OneDecodeServesEveryMonitorUnlessSeparateOnesAreSmaller)
{
    const SharedCase& c = GetParam();
    const std::optional<Request> shared = DeskComposer::sharedDecodeRequest(c.requests, c.picture);
    ASSERT_EQ(shared.has_value(), c.shared.has_value());
    if (!shared)
        return;
    EXPECT_EQ(shared->region, c.shared->region);
    EXPECT_EQ(shared->outputSize, c.shared->outputSize);
}

const QRect kWhole(0, 0, 4000, 3000);

INSTANTIATE_TEST_SUITE_P(
    Requests, SharedDecode,
    ::testing::Values(
        // Fitted on a 4K and a full-HD monitor: decoded once at the 4K's size.
        SharedCase{"FittedTwiceAtTheLargerSize",
                   {4000, 3000},
                   {{kWhole, {2880, 2160}}, {kWhole, {1440, 1080}}},
                   Request{kWhole, {2880, 2160}}},
        // Stretched on two monitors: each side at the larger extent of the two.
        SharedCase{"StretchedTakesTheLargerOfEachSide",
                   {4000, 3000},
                   {{kWhole, {1920, 1080}}, {kWhole, {1080, 1920}}},
                   Request{kWhole, {1920, 1920}}},
        // A monitor that enlarges the picture enlarges it from the picture's own pixels.
        SharedCase{"NeverAboveThePicturesOwnPixels",
                   {800, 600},
                   {{QRect(0, 0, 800, 600), {3840, 2160}}, {QRect(0, 0, 800, 600), {400, 300}}},
                   Request{QRect(0, 0, 800, 600), {800, 600}}},
        // Centred on two monitors: the parts they show, unscaled.
        SharedCase{"CentredPartsTogetherUnscaled",
                   {4000, 3000},
                   {{QRect(1040, 960, 1920, 1080), {1920, 1080}},
                    {QRect(1200, 1000, 1600, 1000), {1600, 1000}}},
                   Request{QRect(1040, 960, 1920, 1080), {1920, 1080}}},
        // Centred on one monitor and fitted on another: the whole picture unscaled would be
        // 12 million pixels for the 2 million and 1.5 million the two need.
        SharedCase{"ALargePictureCentredAndFittedIsDecodedForEach",
                   {4000, 3000},
                   {{QRect(1040, 960, 1920, 1080), {1920, 1080}}, {kWhole, {1440, 1080}}},
                   std::nullopt},
        SharedCase{"OneRequestIsItself",
                   {4000, 3000},
                   {{kWhole, {1440, 1080}}},
                   Request{kWhole, {1440, 1080}}}),
    [](const ::testing::TestParamInfo<SharedCase>& info) { return info.param.name; });

} // namespace
} // namespace vernoa
