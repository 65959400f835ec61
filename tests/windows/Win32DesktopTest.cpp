// The wallpaper and the system colours through the Win32 calls, in Wine's registry and
// colour table (no display needed).
#include "Win32WallpaperDescription.h"
#include "WineTestFiles.h"
#include "platform/windows/Win32SystemColors.h"
#include "platform/windows/Win32Text.h"
#include "platform/windows/Win32WallpaperSetter.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using vernoa::ColorValue;

// Reads a value under HKCU Control Panel\Desktop straight from the registry, so tests see what the
// setter stored rather than what it reports. size is in bytes, as RegGetValueW expects: 2048 for
// 1024 wide characters. RRF_RT_REG_SZ makes any other value type fail. A missing value, a wrong
// type or one too long for the buffer all give nullopt.
std::optional<std::wstring> desktopValue(const wchar_t* name)
{
    wchar_t buffer[1024] = {};
    DWORD size = sizeof buffer;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", name, RRF_RT_REG_SZ, nullptr,
                     buffer, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(buffer);
}

std::wstring currentWallpaper()
{
    // Zeroed and one longer than the length passed, so the text stays terminated; if the call
    // fails the result is the empty string and the comparisons fail.
    wchar_t buffer[MAX_PATH + 1] = {};
    SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH, buffer, 0);
    return buffer;
}

// A 2 × 1 24-bit BMP, as the program writes its canvas.
std::string tinyBitmap()
{
    std::string bmp = "BM";
    // Little-endian, lowest byte first, as the BMP format stores its fields.
    auto put32 = [&bmp](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp += static_cast<char>(v >> (8 * i) & 0xFF);
    };
    auto put16 = [&bmp](std::uint16_t v) {
        bmp += static_cast<char>(v & 0xFF);
        bmp += static_cast<char>(v >> 8);
    };
    // File header: total size 62 = 14-byte file header + 40-byte info header + 8 pixel bytes, then
    // the two reserved 16-bit fields as one zero, then the offset 54 where the pixels start.
    put32(14 + 40 + 8);
    put32(0);
    put32(14 + 40);
    // Info header: its own size 40, width 2, height 1 (positive, so rows run bottom-up), one
    // plane, 24 bits per pixel, no compression.
    put32(40);
    put32(2);
    put32(1);
    put16(1);
    put16(24);
    put32(0);
    // Image size 8: one row of 2 pixels × 3 bytes = 6, padded to 8 because BMP rows are a multiple
    // of 4 bytes; then the two resolution fields and two zero colour-table counts, since 24-bit
    // pixels use no palette.
    put32(8);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    bmp += std::string("\x00\x00\xff\xff\x00\x00\x00\x00", 8); // red, blue, row padding
    return bmp;
}

class Win32Wallpaper : public ::testing::Test
{
protected:
    // A folder with a Japanese name, so the path goes through the Unicode calls intact.
    void SetUp() override
    {
        m_folder = vernoa::wideFromUtf8(m_temp.path()) + L"\\ヴェルノア";
        // CreateDirectoryW fails when the folder already exists, so each test starts from a folder
        // it made itself.
        ASSERT_TRUE(CreateDirectoryW(m_folder.c_str(), nullptr));
    }
    void TearDown() override
    {
        DeleteFileW(picture().c_str());
        // RemoveDirectoryW removes only an empty folder, so a test that adds other files deletes
        // them itself.
        RemoveDirectoryW(m_folder.c_str());
    }
    std::wstring picture() const { return m_folder + L"\\WallPaper.bmp"; }
    void writePicture() const { vernoa::test::writeBytes(picture(), tinyBitmap()); }
    const std::wstring& folder() const { return m_folder; }

private:
    vernoa::test::TempFolder m_temp;
    std::wstring m_folder;
};

TEST_F(Win32Wallpaper, SetsThePictureCentredAndUntiled)
{
    writePicture();
    ASSERT_NE(GetFileAttributesW(picture().c_str()), INVALID_FILE_ATTRIBUTES);

    const vernoa::Win32WallpaperResult result = vernoa::Win32WallpaperSetter().apply(picture());
    ASSERT_TRUE(result.ok) << vernoa::test::described(result);
    EXPECT_EQ(result.failure, vernoa::Win32WallpaperFailure::None);
    EXPECT_TRUE(result.subjects.empty());
    EXPECT_TRUE(result.systemText.empty());
    // Wallpaper must hold the full Unicode path; style 0 together with tile 0 is the centred,
    // untiled layout.
    EXPECT_EQ(desktopValue(L"Wallpaper"), std::optional<std::wstring>(picture()));
    EXPECT_EQ(desktopValue(L"WallpaperStyle"), std::optional<std::wstring>(L"0"));
    EXPECT_EQ(desktopValue(L"TileWallpaper"), std::optional<std::wstring>(L"0"));
    EXPECT_EQ(currentWallpaper(), picture());
}

TEST_F(Win32Wallpaper, ReportsAPictureThatIsNotThere)
{
    writePicture();
    // A valid wallpaper is set first, so each failing row below can check that it stays.
    ASSERT_TRUE(vernoa::Win32WallpaperSetter().apply(picture()).ok);

    struct Row
    {
        const char* what;
        std::wstring path;
        vernoa::Win32WallpaperFailure failure;
    };
    const std::vector<Row> rows = {
        {"a missing file", folder() + L"\\Missing.bmp", vernoa::Win32WallpaperFailure::FileMissing},
        {"a missing folder", folder() + L"\\無い\\WallPaper.bmp",
         vernoa::Win32WallpaperFailure::FileMissing},
        {"a folder", folder(), vernoa::Win32WallpaperFailure::FileIsFolder},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const vernoa::Win32WallpaperResult result = vernoa::Win32WallpaperSetter().apply(r.path);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.errorCode, 0u);
        // subjects names exactly the one path that failed, in UTF-8.
        EXPECT_EQ(result.subjects, std::vector<std::string>{vernoa::utf8FromWide(r.path)})
            << vernoa::test::described(result);
        EXPECT_EQ(result.failure, r.failure) << vernoa::test::described(result);
        // The wallpaper in use stays.
        EXPECT_EQ(desktopValue(L"Wallpaper"), std::optional<std::wstring>(picture()));
    }
}

// Wine has no per-monitor wallpaper object, as Windows 7 had none: several monitors are shown
// through the spanned canvas, laid over the desk 1:1.
TEST_F(Win32Wallpaper, SpansTheDeskWhereMonitorsCannotHaveTheirOwnPictures)
{
    writePicture();
    const std::wstring second = folder() + L"\\WallPaper@____DISPLAY2.bmp";
    const std::wstring spanned = folder() + L"\\WallPaper-spanned.bmp";
    vernoa::test::writeBytes(second, tinyBitmap());
    vernoa::test::writeBytes(spanned, tinyBitmap());
    const std::vector<vernoa::Win32MonitorCanvas> canvases = {
        {{0, 0, 1152, 864}, picture()},
        {{1152, 0, 800, 600}, second},
    };

    const vernoa::Win32WallpaperResult result =
        vernoa::Win32WallpaperSetter().applyMonitors(canvases, spanned);
    EXPECT_TRUE(result.ok) << vernoa::test::described(result);
    EXPECT_EQ(result.layout, vernoa::Win32WallpaperLayout::Spanned);
    // Under Wine the per-monitor route is refused, and the setter falls back to the spanned canvas
    // instead.
    EXPECT_EQ(result.perMonitorRefusal, vernoa::Win32WallpaperFailure::PerMonitorUnavailable)
        << result.perMonitorSystemText;
    EXPECT_EQ(desktopValue(L"Wallpaper"), std::optional<std::wstring>(spanned));
    // 22 is the WallpaperStyle value for a picture spanned across all monitors.
    EXPECT_EQ(desktopValue(L"WallpaperStyle"), std::optional<std::wstring>(L"22"));
    EXPECT_EQ(desktopValue(L"TileWallpaper"), std::optional<std::wstring>(L"0"));
    EXPECT_EQ(currentWallpaper(), spanned);

    // Back to one monitor: centred again, the spanned style gone.
    ASSERT_TRUE(vernoa::Win32WallpaperSetter().apply(picture()).ok);
    EXPECT_EQ(desktopValue(L"WallpaperStyle"), std::optional<std::wstring>(L"0"));
    EXPECT_EQ(currentWallpaper(), picture());

    // Without a spanned canvas the primary's canvas is shown centred, as with one monitor.
    ASSERT_TRUE(vernoa::Win32WallpaperSetter().applyMonitors(canvases, spanned).ok);
    const vernoa::Win32WallpaperResult primaryOnly =
        vernoa::Win32WallpaperSetter().applyMonitors(canvases, {});
    EXPECT_TRUE(primaryOnly.ok) << vernoa::test::described(primaryOnly);
    EXPECT_EQ(primaryOnly.layout, vernoa::Win32WallpaperLayout::Centered);
    EXPECT_NE(primaryOnly.perMonitorRefusal, vernoa::Win32WallpaperFailure::None);
    EXPECT_EQ(desktopValue(L"Wallpaper"), std::optional<std::wstring>(picture()));
    EXPECT_EQ(desktopValue(L"WallpaperStyle"), std::optional<std::wstring>(L"0"));
    EXPECT_EQ(currentWallpaper(), picture());

    // A spanned canvas that is not there is told, and the wallpaper in use stays.
    DeleteFileW(spanned.c_str());
    const vernoa::Win32WallpaperResult missing =
        vernoa::Win32WallpaperSetter().applyMonitors(canvases, spanned);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.failure, vernoa::Win32WallpaperFailure::FileMissing)
        << vernoa::test::described(missing);
    // The registry still holds what the primaryOnly call wrote.
    EXPECT_EQ(desktopValue(L"Wallpaper"), std::optional<std::wstring>(picture()));
    EXPECT_EQ(desktopValue(L"WallpaperStyle"), std::optional<std::wstring>(L"0"));
    // With spanned already deleted, this leaves only the picture, which TearDown deletes, so the
    // folder is empty when it is removed.
    DeleteFileW(second.c_str());
}

TEST(Win32SystemColors, ResolvesSystemColoursThroughWindowsTable)
{
    const int elements[] = {COLOR_DESKTOP, COLOR_WINDOW};
    // SetSysColors changes the colours for the whole session, so the old ones are kept and
    // restored at the end.
    const COLORREF saved[] = {GetSysColor(COLOR_DESKTOP), GetSysColor(COLOR_WINDOW)};
    const COLORREF mine[] = {RGB(12, 34, 56), RGB(250, 128, 1)};
    // COLOR_DESKTOP is 1 and COLOR_WINDOW is 5, the indexes the system(1) and system(5) rows below
    // ask for.
    ASSERT_TRUE(SetSysColors(2, elements, mine));

    const vernoa::Win32SystemColors colors;
    struct Row
    {
        const char* what;
        ColorValue in;
        ColorValue out;
    };
    const std::vector<Row> rows = {
        {"the desktop colour", ColorValue::system(1), ColorValue::fromRgb(12, 34, 56)},
        {"the desktop colour as the settings file stores it", ColorValue::fromSigned(-2147483647),
         ColorValue::fromRgb(12, 34, 56)},
        {"the window colour", ColorValue::system(5), ColorValue::fromRgb(250, 128, 1)},
        {"a plain colour is itself", ColorValue::fromRgb(1, 2, 3), ColorValue::fromRgb(1, 2, 3)},
        {"white", ColorValue::fromRgb(255, 255, 255), ColorValue::fromRgb(255, 255, 255)},
        {"a top byte that is no colour reads as black", ColorValue{0x01FFFFFFu}, ColorValue{0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Only the resolved value is compared; each row's input must resolve to its expected
        // colour.
        EXPECT_EQ(colors.resolve(r.in).value, r.out.value);
    }
    EXPECT_EQ(colors.systemColor(COLOR_DESKTOP).value, ColorValue::fromRgb(12, 34, 56).value);

    // Restores the saved colours. This runs even when the checks above fail, since EXPECT failures
    // do not stop the test.
    SetSysColors(2, elements, saved);
}

} // namespace
