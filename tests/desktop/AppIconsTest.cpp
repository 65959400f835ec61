/*
 * Checks AppIcons' drawings. Between the two timer states only the screen rectangle changes,
 * filled with kScreenOff or kScreenOn. The window frame has a transparent surrounding, a navy
 * title bar and black and silver edges. Resources 101 and 102 carry every size from sizes(), and
 * any other number gives a landscape application icon.
 */
#include "desktop/AppIcons.h"
#include "QtPrinters.h"

#include <QPixmap>
#include <gtest/gtest.h>

using namespace vernoa;

namespace {
QRgb opaque(QRgb pixel)
{
    // Forcing full alpha lets a pixel's colour be compared whatever its transparency; the RGB part
    // must still match exactly.
    return pixel | 0xff000000;
}
} // namespace

TEST(AppIcons, TheScreenIsGreyWhenOffAndRedWhenOnAndNothingElseDiffers)
{
    for (int size : AppIcons::sizes()) {
        const QImage off =
            AppIcons::drawTimerIcon(false, size).convertToFormat(QImage::Format_ARGB32);
        const QImage on =
            AppIcons::drawTimerIcon(true, size).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(off.size(), QSize(size, size));
        ASSERT_EQ(on.size(), QSize(size, size));
        const QRect screen = AppIcons::screenRect(size);
        // The screen is a large part of the picture, so it reads at a glance.
        EXPECT_GE(screen.width() * screen.height() * 4, size * size) << size;
        int differing = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                if (screen.contains(x, y)) {
                    EXPECT_EQ(off.pixel(x, y), AppIcons::kScreenOff)
                        << size << ' ' << x << ',' << y;
                    EXPECT_EQ(on.pixel(x, y), AppIcons::kScreenOn) << size << ' ' << x << ',' << y;
                    ++differing;
                } else {
                    EXPECT_EQ(off.pixel(x, y), on.pixel(x, y)) << size << ' ' << x << ',' << y;
                }
            }
        }
        // The count equals the area only if the whole screen rectangle lies inside the icon.
        EXPECT_EQ(differing, screen.width() * screen.height());
    }
}

TEST(AppIcons, TheWindowHasAnOutlineATitleBarAndATransparentSurrounding)
{
    for (int size : AppIcons::sizes()) {
        const QImage icon =
            AppIcons::drawTimerIcon(false, size).convertToFormat(QImage::Format_ARGB32);
        const QRect screen = AppIcons::screenRect(size);
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << size;
        EXPECT_EQ(qAlpha(icon.pixel(size - 1, 0)), 0) << size;
        // Straight above the screen's middle: navy title bar, then black outline at the top.
        const int x = screen.center().x();
        bool navy = false;
        bool black = false;
        // The walk goes upward from just above the screen, and black counts only once navy has
        // been seen, so the outline must lie above the title bar.
        for (int y = screen.top() - 1; y >= 0; --y) {
            const QRgb p = icon.pixel(x, y);
            navy = navy || opaque(p) == 0xff000080;
            // Black is compared with its alpha as drawn, so the outline pixel must be fully
            // opaque.
            black = black || (navy && p == 0xff000000);
        }
        EXPECT_TRUE(navy) << size;
        EXPECT_TRUE(black) << size;
        // The frame below the screen is silver, the outline under it black.
        EXPECT_EQ(icon.pixel(x, screen.bottom() + 1), 0xffc0c0c0) << size;
    }
}

TEST(AppIcons, ResourcesByNumberCarryEverySizeForHighDpi)
{
    const struct
    {
        int id;
        QRgb screen;
    } cases[] = {{101, AppIcons::kScreenOff}, {102, AppIcons::kScreenOn}};
    for (const auto& c : cases) {
        const QIcon icon = AppIcons::resource(c.id);
        QList<int> sizes;
        for (const QSize& s : icon.availableSizes())
            sizes << s.width();
        EXPECT_EQ(sizes, AppIcons::sizes()) << c.id;
        // A 32-pixel icon on a screen at twice the density is drawn from the 64-pixel picture,
        // not scaled up.
        const QPixmap sharp = icon.pixmap(QSize(32, 32), 2.0);
        EXPECT_EQ(sharp.size(), QSize(64, 64)) << c.id;
        const QImage image = sharp.toImage().convertToFormat(QImage::Format_ARGB32);
        // Id 102 is the "on" icon, so the comparison is with a freshly drawn 64-pixel icon in the
        // same state.
        EXPECT_EQ(image,
                  AppIcons::drawTimerIcon(c.id == 102, 64).convertToFormat(QImage::Format_ARGB32))
            << c.id;
        EXPECT_EQ(image.pixel(AppIcons::screenRect(64).center()), c.screen) << c.id;
    }
}

TEST(AppIcons, TheApplicationIconShowsALandscapeNotATimerState)
{
    const QImage app = AppIcons::drawApplicationIcon(32).convertToFormat(QImage::Format_ARGB32);
    const QRect screen = AppIcons::screenRect(32);
    int sky = 0, hill = 0, sun = 0;
    for (int y = screen.top(); y <= screen.bottom(); ++y) {
        for (int x = screen.left(); x <= screen.right(); ++x) {
            const QRgb p = app.pixel(x, y);
            EXPECT_NE(p, AppIcons::kScreenOn);
            EXPECT_NE(p, AppIcons::kScreenOff);
            // Only exact colours count; each of the three must appear at least once inside the
            // screen area.
            sky += p == qRgb(0x3a, 0x8e, 0xe6);
            hill += p == qRgb(0x2e, 0x9e, 0x44);
            sun += p == qRgb(0xff, 0xd7, 0x00);
        }
    }
    EXPECT_GT(sky, 0);
    EXPECT_GT(hill, 0);
    EXPECT_GT(sun, 0);
    // Any other number asks for the application icon.
    EXPECT_EQ(AppIcons::resource(1).pixmap(32).toImage().convertToFormat(QImage::Format_ARGB32),
              app);
}
