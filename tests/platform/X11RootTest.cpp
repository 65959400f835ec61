// The root window of a real X server (Xvfb): read back pixel for pixel from the pixmap named
// by _XROOTPMAP_ID, the previous pixmap freed, other depths and sizes.

#include "support/LiveTools.h"

#include "platform/WallpaperSetterFactory.h"
#include "platform/x11/X11RootWallpaperSetter.h"
#include "texts/WallpaperTexts.h"

#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>

namespace vernoa {
namespace {

using namespace vernoa::test;

struct Free
{
    void operator()(void* p) const { std::free(p); }
};

// A picture with a different colour in nearly every pixel, saved as the program saves
// WallPaper.bmp (24-bit BMP), and read back from that file.
QImage writeBmp(const QString& path, QSize size, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    QImageWriter writer(path, "bmp");
    EXPECT_TRUE(writer.write(image.convertToFormat(QImage::Format_RGB888)))
        << writer.errorString().toStdString();
    return QImage(path);
}

// A client of the test's own that looks at the server afterwards.
class Observer
{
public:
    explicit Observer(const QByteArray& display) : m_c(xcb_connect(display.constData(), nullptr))
    {
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
    }
    ~Observer() { xcb_disconnect(m_c); }
    bool ok() const { return !xcb_connection_has_error(m_c) && m_screen; }

    xcb_pixmap_t property(const char* name)
    {
        std::unique_ptr<xcb_intern_atom_reply_t, Free> atom(xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 1, uint16_t(std::strlen(name)), name), nullptr));
        if (!atom || atom->atom == XCB_ATOM_NONE)
            return XCB_NONE;
        std::unique_ptr<xcb_get_property_reply_t, Free> p(xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, m_screen->root, atom->atom, XCB_ATOM_PIXMAP, 0, 1),
            nullptr));
        if (!p || xcb_get_property_value_length(p.get()) != 4)
            return XCB_NONE;
        return *static_cast<xcb_pixmap_t*>(xcb_get_property_value(p.get()));
    }

    bool exists(xcb_drawable_t d)
    {
        xcb_generic_error_t* error = nullptr;
        std::unique_ptr<xcb_get_geometry_reply_t, Free> g(
            xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, d), &error));
        std::free(error);
        return g != nullptr;
    }

    // The drawable's pixels as the server holds them, one row after the other, no padding.
    QByteArray pixels(xcb_drawable_t d, int& depth)
    {
        const int w = m_screen->width_in_pixels;
        const int h = m_screen->height_in_pixels;
        QByteArray out;
        for (int y = 0; y < h; y += 64) {
            const int rows = std::min(64, h - y);
            std::unique_ptr<xcb_get_image_reply_t, Free> img(
                xcb_get_image_reply(m_c,
                                    xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, d, 0, int16_t(y),
                                                  uint16_t(w), uint16_t(rows), ~0u),
                                    nullptr));
            if (!img)
                return {};
            depth = img->depth;
            out.append(reinterpret_cast<const char*>(xcb_get_image_data(img.get())),
                       xcb_get_image_data_length(img.get()));
        }
        return out;
    }

    QSize size() const { return {m_screen->width_in_pixels, m_screen->height_in_pixels}; }

private:
    xcb_connection_t* m_c;
    xcb_screen_t* m_screen = nullptr;
};

// What the server should hold: the picture centred on black, in the server's pixel layout
// (32 bits with the unused byte 0 at depth 24, RGB565 at depth 16; little-endian).
QByteArray expectedPixels(const QImage& picture, QSize screen, int depth)
{
    QImage canvas(screen, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    const QPoint at((screen.width() - picture.width()) / 2,
                    (screen.height() - picture.height()) / 2);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (QRect(QPoint(), screen).contains(at + QPoint(x, y)))
                canvas.setPixel(at + QPoint(x, y), picture.pixel(x, y));
    QByteArray out;
    if (depth == 16) {
        const QImage c16 = canvas.convertToFormat(QImage::Format_RGB16);
        for (int y = 0; y < c16.height(); ++y)
            out.append(reinterpret_cast<const char*>(c16.constScanLine(y)), c16.width() * 2);
        return out;
    }
    for (int y = 0; y < canvas.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = 0; x < canvas.width(); ++x) {
            const quint32 v = line[x] & 0xffffffu;
            out.append(reinterpret_cast<const char*>(&v), 4);
        }
    }
    return out;
}

struct Case
{
    const char* name;
    const char* screen;
    QSize picture;
    int depth;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class X11RootTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(X11RootTest, RootPixmapHoldsThePicturePixelForPixel)
{
    const Case c = GetParam();
    XvfbServer xvfb(QLatin1String(c.screen));
    if (!xvfb.start())
        GTEST_SKIP() << xvfb.error().toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bmp = dir.filePath(QStringLiteral("WallPaper.bmp"));

    X11RootWallpaperSetter setter(xvfb.display().toLatin1());
    EXPECT_FALSE(setter.persistsAcrossRestart());
    Observer observer(xvfb.display().toLatin1());
    ASSERT_TRUE(observer.ok());

    xcb_pixmap_t previous = XCB_NONE;
    for (quint32 round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const QImage picture = writeBmp(bmp, c.picture, round);
        const WallpaperResult result = applyAndWait(setter, bmp);
        ASSERT_TRUE(result.ok()) << texts::wallpaperFailure(result).toStdString();
        EXPECT_FALSE(result.persistent);

        const xcb_pixmap_t pixmap = observer.property("_XROOTPMAP_ID");
        ASSERT_NE(pixmap, xcb_pixmap_t(XCB_NONE));
        EXPECT_EQ(observer.property("ESETROOT_PMAP_ID"), pixmap);
        int depth = 0;
        const QByteArray got = observer.pixels(pixmap, depth);
        EXPECT_EQ(depth, c.depth);
        const QByteArray want = expectedPixels(picture, observer.size(), c.depth);
        ASSERT_EQ(got.size(), want.size());
        // At depth 24 each pixel takes 32 bits; only the low 24 hold colour.
        qsizetype differing = 0;
        const int bytes = c.depth == 16 ? 2 : 4;
        for (qsizetype i = 0; i < got.size(); i += bytes) {
            const int used = c.depth == 16 ? 2 : 3;
            differing += std::memcmp(got.constData() + i, want.constData() + i, size_t(used)) != 0;
        }
        EXPECT_EQ(differing, 0);

        if (previous != XCB_NONE) {
            EXPECT_NE(pixmap, previous);
            EXPECT_FALSE(observer.exists(previous)) << "the old pixmap was not freed";
        }
        EXPECT_TRUE(observer.exists(pixmap));
        previous = pixmap;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, X11RootTest,
    ::testing::Values(Case{"ScreenSized", "640x480x24", {640, 480}, 24},
                      Case{"SmallerIsCentredOnBlack", "640x480x24", {200, 120}, 24},
                      Case{"LargerShowsItsCentre", "320x200x24", {400, 260}, 24},
                      Case{"SixteenBitColour", "640x480x16", {640, 480}, 16}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// This process's environment as a bare X session on `xvfb` has it, as a window manager user
// has it: no desktop name, no session bus.
void enterBareXSession(const XvfbServer& xvfb)
{
    for (const char* name :
         {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "WAYLAND_DISPLAY",
          "XDG_SESSION_TYPE", "SWAYSOCK", "HYPRLAND_INSTANCE_SIGNATURE"})
        qunsetenv(name);
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    qputenv("DISPLAY", xvfb.display().toLatin1());
}

// The setter the program uses, in a bare X session as a window manager user has it: no
// desktop name, no session bus. (This test process's environment is changed for the test.)
TEST(X11Root, SessionSetterUsesTheRootWindowOfABareXSession)
{
    XvfbServer xvfb(QStringLiteral("320x240x24"));
    if (!xvfb.start())
        GTEST_SKIP() << xvfb.error().toStdString();
    enterBareXSession(xvfb);
    QTemporaryDir dir;
    const QString bmp = dir.filePath(QStringLiteral("WallPaper.bmp"));
    const QImage picture = writeBmp(bmp, {320, 240}, 7);

    SessionWallpaperSetter setter;
    EXPECT_FALSE(setter.persistsAcrossRestart()); // so the program applies it at start-up
    const WallpaperResult result = applyAndWait(setter, bmp);
    qunsetenv("DISPLAY");
    ASSERT_TRUE(result.ok()) << texts::wallpaperFailure(result).toStdString();
    EXPECT_EQ(result.backend, X11RootWallpaperSetter().backendName());
    Observer observer(xvfb.display().toLatin1());
    int depth = 0;
    const QByteArray got = observer.pixels(observer.property("_XROOTPMAP_ID"), depth);
    const QByteArray want = expectedPixels(picture, observer.size(), 24);
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype i = 0; i < got.size(); i += 4)
        ASSERT_EQ(std::memcmp(got.constData() + i, want.constData() + i, 3), 0) << i;

    // Without any display either, the user is told where the picture is.
    SessionWallpaperSetter withoutDisplay;
    const WallpaperResult none = applyAndWait(withoutDisplay, bmp);
    EXPECT_EQ(none.code, WallpaperOutcome::Unsupported);
    EXPECT_TRUE(texts::wallpaperFailure(none).contains(bmp));
}

// Two monitors' canvases in `dir`, the second monitor left of and above the primary; the
// server's root window (1000 x 500) is the desk.
WallpaperFiles twoMonitorFiles(const QTemporaryDir& dir, QImage* primary, QImage* other)
{
    WallpaperFiles files;
    files.primary = dir.filePath(QStringLiteral("WallPaper.bmp"));
    files.monitors = {{QStringLiteral("DP-1"), {0, 0, 600, 400}, files.primary},
                      {QStringLiteral("HDMI-1"),
                       {-400, -100, 300, 250},
                       dir.filePath(QStringLiteral("WallPaper@HDMI-1.bmp"))}};
    files.spanned = dir.filePath(QStringLiteral("WallPaper-spanned.bmp"));
    files.desk = {-400, -100, 1000, 500};
    *primary = writeBmp(files.primary, {600, 400}, 11);
    *other = writeBmp(files.monitors[1].path, {300, 250}, 12);
    writeBmp(files.spanned, {1000, 500}, 13); // not for the root window
    return files;
}

// How many pixels of the root pixmap differ from each canvas on its monitor, black elsewhere.
qsizetype differingFromCanvases(const QByteArray& display, const QImage& primary,
                                const QImage& other)
{
    Observer observer(display);
    int depth = 0;
    const QByteArray got = observer.pixels(observer.property("_XROOTPMAP_ID"), depth);
    if (got.size() != qsizetype(1000) * 500 * 4)
        return -1;
    const QRect primaryAt(400, 100, 600, 400);
    const QRect otherAt(0, 0, 300, 250);
    qsizetype differing = 0;
    for (int y = 0; y < 500; ++y) {
        for (int x = 0; x < 1000; ++x) {
            QRgb want = 0;
            if (primaryAt.contains(x, y))
                want = primary.pixel(x - primaryAt.x(), y - primaryAt.y());
            else if (otherAt.contains(x, y))
                want = other.pixel(x - otherAt.x(), y - otherAt.y());
            quint32 v = 0;
            std::memcpy(&v, got.constData() + (qsizetype(y) * 1000 + x) * 4, 4);
            differing += (v & 0xffffffu) != (want & 0xffffffu);
        }
    }
    return differing;
}

// Each monitor's canvas on its own part of the root window, pixel for pixel; between and
// around the monitors black. The monitors' geometry comes with the files, here with a monitor
// left of and above the primary.
TEST(X11Root, EachMonitorShowsItsOwnCanvasPixelForPixel)
{
    XvfbServer xvfb(QStringLiteral("1000x500x24"));
    if (!xvfb.start())
        GTEST_SKIP() << xvfb.error().toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage primary;
    QImage other;
    const WallpaperFiles files = twoMonitorFiles(dir, &primary, &other);

    X11RootWallpaperSetter setter(xvfb.display().toLatin1());
    WallpaperResult result;
    setter.applyFiles(files, [&](const WallpaperResult& r) { result = r; });
    ASSERT_TRUE(result.ok()) << texts::wallpaperFailure(result).toStdString();
    EXPECT_FALSE(result.persistent);
    EXPECT_EQ(differingFromCanvases(xvfb.display().toLatin1(), primary, other), 0);
}

// The setter the program uses hands every monitor's canvas to the backend it picks.
TEST(X11Root, SessionSetterGivesEveryMonitorItsCanvas)
{
    XvfbServer xvfb(QStringLiteral("1000x500x24"));
    if (!xvfb.start())
        GTEST_SKIP() << xvfb.error().toStdString();
    enterBareXSession(xvfb);
    QTemporaryDir dir;
    QImage primary;
    QImage other;
    const WallpaperFiles files = twoMonitorFiles(dir, &primary, &other);

    SessionWallpaperSetter setter;
    WallpaperResult result;
    setter.applyFiles(files, [&](const WallpaperResult& r) { result = r; });
    qunsetenv("DISPLAY");
    ASSERT_TRUE(result.ok()) << texts::wallpaperFailure(result).toStdString();
    EXPECT_EQ(result.backend, X11RootWallpaperSetter().backendName());
    EXPECT_EQ(differingFromCanvases(xvfb.display().toLatin1(), primary, other), 0);
}

TEST(X11Root, AMonitorCanvasThatCannotBeReadIsAFailureNamingIt)
{
    QTemporaryDir dir;
    WallpaperFiles files;
    files.primary = dir.filePath(QStringLiteral("WallPaper.bmp"));
    writeBmp(files.primary, {64, 48}, 1);
    const QString missing = dir.filePath(QStringLiteral("WallPaper@HDMI-1.bmp"));
    files.monitors = {{QStringLiteral("DP-1"), {0, 0, 64, 48}, files.primary},
                      {QStringLiteral("HDMI-1"), {64, 0, 64, 48}, missing}};
    X11RootWallpaperSetter setter(":65533");
    WallpaperResult result;
    setter.applyFiles(files, [&](const WallpaperResult& r) { result = r; });
    EXPECT_EQ(result.code, WallpaperOutcome::Failed);
    EXPECT_TRUE(texts::wallpaperFailure(result).contains(missing))
        << texts::wallpaperFailure(result).toStdString();
}

TEST(X11Root, NoServerIsAFailureWithAReason)
{
    X11RootWallpaperSetter setter(":65533");
    QTemporaryDir dir;
    const QString bmp = dir.filePath(QStringLiteral("WallPaper.bmp"));
    writeBmp(bmp, {8, 8}, 1);
    const WallpaperResult result = applyAndWait(setter, bmp);
    EXPECT_EQ(result.code, WallpaperOutcome::Failed);
    EXPECT_TRUE(texts::wallpaperFailure(result).contains(QLatin1String(":65533")));
}

TEST(X11Root, UnreadablePictureIsAFailureWithAReason)
{
    X11RootWallpaperSetter setter(":65533");
    QTemporaryDir dir;
    const QString bmp = dir.filePath(QStringLiteral("WallPaper.bmp"));
    QFile f(bmp);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("BM not really");
    f.close();
    const WallpaperResult result = applyAndWait(setter, bmp);
    EXPECT_EQ(result.code, WallpaperOutcome::Failed);
    EXPECT_TRUE(texts::wallpaperFailure(result).contains(bmp));
}

} // namespace
} // namespace vernoa
