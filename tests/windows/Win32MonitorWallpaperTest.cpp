// Each monitor its own canvas: matching the desktop's monitors to the canvases, the steps on the
// desktop's wallpaper object (a stand-in here, as Wine has none), and what Wine answers when the
// object is asked for.
#include "Win32WallpaperDescription.h"
#include "platform/windows/Win32DesktopWallpaper.h"
#include "platform/windows/Win32MonitorMatch.h"
#include "platform/windows/Win32Text.h"

#include <windows.h>

#include <objbase.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace vernoa {

// Google Test finds PrintTo through the type's namespace and uses it to print assignments in
// failure messages; the wide monitor id is turned into UTF-8 for that.
void PrintTo(const Win32MonitorAssignment& assignment, std::ostream* out)
{
    *out << utf8FromWide(assignment.monitorId) << " -> canvas " << assignment.canvas;
}

} // namespace vernoa

namespace {

using vernoa::Win32MonitorAssignment;
using vernoa::Win32MonitorCanvas;
using vernoa::Win32Rect;
using vernoa::Win32WallpaperMonitor;

TEST(Win32MonitorMatch, GivesEachMonitorTheCanvasOfItsPlace)
{
    // A Win32Rect is left, top, width and height: left covers x from -1280 up to 0, next to
    // primary at 0.
    const Win32Rect left{-1280, 0, 1280, 1024};
    const Win32Rect primary{0, 0, 1920, 1080};
    const Win32Rect above{0, -1200, 1600, 1200};
    const std::vector<Win32MonitorCanvas> canvases = {
        {primary, L"WallPaper.bmp"},
        {left, L"WallPaper@left.bmp"},
        {above, L"WallPaper@above.bmp"},
    };
    struct Row
    {
        const char* what;
        std::vector<Win32WallpaperMonitor> monitors;
        std::vector<Win32MonitorCanvas> canvases;
        std::vector<Win32MonitorAssignment> expected;
    };
    // Monitors are matched by exact place and size, and the result is all or nothing: one
    // unmatched monitor or one unused canvas gives an empty list.
    const std::vector<Row> rows = {
        {"listed in another order than the canvases",
         {{L"A", above}, {L"B", primary}, {L"C", left}},
         canvases,
         {{L"A", 2}, {L"B", 0}, {L"C", 1}}},
        {"two monitors duplicating one picture share its canvas",
         {{L"A", primary}, {L"B", left}, {L"C", primary}, {L"D", above}},
         canvases,
         {{L"A", 0}, {L"B", 1}, {L"C", 0}, {L"D", 2}}},
        {"a monitor at a place no canvas was made for",
         {{L"A", primary}, {L"B", {0, 1080, 800, 600}}},
         {canvases[0], {{0, 1080, 800, 601}, L"x.bmp"}},
         {}},
        {"a monitor whose size changed since the canvases were made",
         {{L"A", primary}, {L"B", {-1280, 0, 1024, 768}}, {L"C", above}},
         canvases,
         {}},
        {"a canvas whose monitor is gone", {{L"A", primary}, {L"C", above}}, canvases, {}},
        {"a monitor more than canvases",
         {{L"A", primary}, {L"B", left}, {L"C", above}, {L"D", {1920, 0, 800, 600}}},
         canvases,
         {}},
        {"no monitors", {}, canvases, {}},
        {"no canvases", {{L"A", primary}}, {}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The result lists the monitors in their own order, each with the index of its canvas.
        EXPECT_EQ(vernoa::matchMonitorCanvases(r.monitors, r.canvases), r.expected);
    }
}

// The desktop's wallpaper object as Windows 8 and later have it, with the monitors a test gives
// it. Records what it is told.
class DesktopWallpaperStandIn final : public IDesktopWallpaper
{
public:
    // Each screen has a device-path id and a RECT of left, top, right and bottom, unlike a
    // Win32Rect, which has width and height.
    struct Screen
    {
        std::wstring id;
        RECT rect;
        // A detached screen is still counted and listed but has no rectangle.
        bool attached = true;
    };

    explicit DesktopWallpaperStandIn(std::vector<Screen> screens) : m_screens(std::move(screens)) {}

    // Monitor id to picture path, as set through SetWallpaper.
    std::map<std::wstring, std::wstring> wallpapers;
    // Every SetPosition call in order, so a test can check the position was set exactly once.
    std::vector<DESKTOP_WALLPAPER_POSITION> positions;
    HRESULT refusal = S_OK; // what SetWallpaper answers

    // IUnknown: lives on the test's stack.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown || iid == IID_IDesktopWallpaper) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed at 1 and nothing is deleted, since the object lives on the test's
    // stack.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE SetWallpaper(LPCWSTR monitorID, LPCWSTR wallpaper) override
    {
        // Checked first, so once refusal is set every SetWallpaper call fails with it.
        if (FAILED(refusal))
            return refusal;
        if (!monitorID)
            return E_INVALIDARG; // this program always names the monitor
        // A second call for the same monitor overwrites the first.
        wallpapers[monitorID] = wallpaper;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetWallpaper(LPCWSTR, LPWSTR*) override { return E_NOTIMPL; }
    // COM callers free a returned string with CoTaskMemFree, so the id is copied into
    // CoTaskMemAlloc memory, terminator included.
    HRESULT STDMETHODCALLTYPE GetMonitorDevicePathAt(UINT index, LPWSTR* monitorID) override
    {
        if (index >= m_screens.size())
            return E_INVALIDARG;
        const std::wstring& id = m_screens[index].id;
        // An id of 5 characters takes 6 wide characters, 12 bytes where wchar_t is 2 bytes as on
        // Windows.
        const auto bytes = (id.size() + 1) * sizeof(wchar_t);
        *monitorID = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
        std::copy(id.c_str(), id.c_str() + id.size() + 1, *monitorID);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetMonitorDevicePathCount(UINT* count) override
    {
        *count = static_cast<UINT>(m_screens.size());
        return S_OK;
    }
    // Matches the id against each screen: a detached screen answers S_FALSE with an empty RECT,
    // and an unknown id E_INVALIDARG.
    HRESULT STDMETHODCALLTYPE GetMonitorRECT(LPCWSTR monitorID, RECT* rect) override
    {
        for (const Screen& screen : m_screens) {
            if (screen.id == monitorID) {
                *rect = screen.attached ? screen.rect : RECT{};
                return screen.attached ? S_OK : S_FALSE;
            }
        }
        return E_INVALIDARG;
    }
    // The calls below are not used by the code under test and only report that they are not
    // implemented.
    HRESULT STDMETHODCALLTYPE SetBackgroundColor(COLORREF) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetBackgroundColor(COLORREF*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPosition(DESKTOP_WALLPAPER_POSITION position) override
    {
        positions.push_back(position);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPosition(DESKTOP_WALLPAPER_POSITION*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetSlideshow(IShellItemArray*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSlideshow(IShellItemArray**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSlideshowOptions(DESKTOP_SLIDESHOW_OPTIONS, UINT) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetSlideshowOptions(DESKTOP_SLIDESHOW_OPTIONS*, UINT*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE AdvanceSlideshow(LPCWSTR, DESKTOP_SLIDESHOW_DIRECTION) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetStatus(DESKTOP_SLIDESHOW_STATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Enable(WINBOOL) override { return E_NOTIMPL; }

private:
    std::vector<Screen> m_screens;
};

// Three distinct monitor ids; the third is used only for a screen that is no longer attached.
const std::wstring kPrimaryId = L"\\\\?\\DISPLAY#Default_Monitor#1&1f0c3c2f&0&UID256#{e6f07b5f}";
const std::wstring kSecondId = L"\\\\?\\DISPLAY#Default_Monitor#1&1f0c3c2f&0&UID257#{e6f07b5f}";
const std::wstring kGoneId = L"\\\\?\\DISPLAY#Old_Monitor#1&1f0c3c2f&0&UID258#{e6f07b5f}";

// The second canvas, at -1280, -200 with size 1280 × 1024, covers the same area as the RECT
// {-1280, -200, 0, 824} the tests give the second monitor.
const std::vector<Win32MonitorCanvas> kCanvases = {
    {{0, 0, 1920, 1080}, L"C:\\Vernoa\\WallPaper.bmp"},
    {{-1280, -200, 1280, 1024}, L"C:\\Vernoa\\WallPaper@____DISPLAY2.bmp"},
};

TEST(Win32DesktopWallpaper, GivesEachAttachedMonitorItsCanvasCentred)
{
    // A monitor attached before, now gone, is still listed by the desktop but has no place.
    DesktopWallpaperStandIn desktop({{kSecondId, {-1280, -200, 0, 824}},
                                     {kGoneId, {0, 0, 0, 0}, false},
                                     {kPrimaryId, {0, 0, 1920, 1080}}});
    const vernoa::Win32WallpaperResult result =
        vernoa::Win32DesktopWallpaper::applyWith(desktop, kCanvases);
    ASSERT_TRUE(result.ok) << vernoa::test::described(result);
    EXPECT_EQ(result.layout, vernoa::Win32WallpaperLayout::PerMonitor);
    // The position is set once, centred, for the whole desk rather than once per monitor.
    EXPECT_EQ(desktop.positions, std::vector<DESKTOP_WALLPAPER_POSITION>{DWPOS_CENTER});
    const std::map<std::wstring, std::wstring> expected = {
        {kPrimaryId, kCanvases[0].path},
        {kSecondId, kCanvases[1].path},
    };
    // The detached monitor gets no picture; only the two attached monitors are given their canvas.
    EXPECT_EQ(desktop.wallpapers, expected);
}

TEST(Win32DesktopWallpaper, RefusesMonitorsThatDoNotMatchTheCanvases)
{
    // The second monitor moved after the canvases were composed: nothing is set, so the caller
    // can show the spanned canvas instead of a picture at the wrong size.
    DesktopWallpaperStandIn desktop(
        {{kPrimaryId, {0, 0, 1920, 1080}}, {kSecondId, {1920, 0, 3200, 1024}}});
    const vernoa::Win32WallpaperResult result =
        vernoa::Win32DesktopWallpaper::applyWith(desktop, kCanvases);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failure, vernoa::Win32WallpaperFailure::MonitorsMismatch)
        << vernoa::test::described(result);
    // Neither the position nor any picture is set, so the match is checked before anything is
    // changed on the desk.
    EXPECT_TRUE(desktop.wallpapers.empty());
    EXPECT_TRUE(desktop.positions.empty());
}

TEST(Win32DesktopWallpaper, ToldWithTheSystemsTextWhenAMonitorRefusesItsPicture)
{
    DesktopWallpaperStandIn desktop(
        {{kPrimaryId, {0, 0, 1920, 1080}}, {kSecondId, {-1280, -200, 0, 824}}});
    // HRESULT_FROM_WIN32 puts the error in an HRESULT, so access denied becomes 0x80070005, the
    // value looked for in the system text.
    desktop.refusal = HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    const vernoa::Win32WallpaperResult result =
        vernoa::Win32DesktopWallpaper::applyWith(desktop, kCanvases);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorCode,
              static_cast<unsigned long>(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)));
    EXPECT_EQ(result.failure, vernoa::Win32WallpaperFailure::MonitorRefused)
        << vernoa::test::described(result);
    EXPECT_NE(result.systemText.find("0x80070005"), std::string::npos) << result.systemText;
    ASSERT_FALSE(result.subjects.empty());
    // Names the monitor that failed first, the primary here, as it is listed first and every call
    // is refused.
    EXPECT_EQ(result.subjects.front(), vernoa::utf8FromWide(kPrimaryId));
}

// Wine 8.0 has no desktop wallpaper object (its shell32 registers no such class): asking for
// it fails cleanly, and the failure names what is missing, so the caller spans the desk.
TEST(Win32DesktopWallpaper, WineHasNoDesktopWallpaperObject)
{
    // COM has to be set up on this thread before CoCreateInstance can be called.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    IDesktopWallpaper* wallpaper = nullptr;
    const HRESULT status =
        CoCreateInstance(CLSID_DesktopWallpaper, nullptr, CLSCTX_ALL, IID_IDesktopWallpaper,
                         reinterpret_cast<void**>(&wallpaper));
    // REGDB_E_CLASSNOTREG means no class is registered for the wallpaper object; its value
    // 0x80040154 is what check looks for in the text.
    EXPECT_EQ(status, REGDB_E_CLASSNOTREG);
    EXPECT_EQ(wallpaper, nullptr);
    if (wallpaper)
        wallpaper->Release();

    // The same answer through the program's own call, on this thread that already has COM, and
    // on a thread without it.
    const auto check = [] {
        const vernoa::Win32WallpaperResult result =
            vernoa::Win32DesktopWallpaper().apply(kCanvases);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.errorCode, static_cast<unsigned long>(REGDB_E_CLASSNOTREG));
        EXPECT_EQ(result.failure, vernoa::Win32WallpaperFailure::PerMonitorUnavailable)
            << vernoa::test::described(result);
        EXPECT_NE(result.systemText.find("0x80040154"), std::string::npos) << result.systemText;
    };
    check();
    // available() gives the same answer as apply does, both with COM set up on this thread and
    // after CoUninitialize.
    EXPECT_FALSE(vernoa::Win32DesktopWallpaper::available());
    // Balances the CoInitializeEx above, so the second check runs on a thread without COM.
    CoUninitialize();
    check();
    EXPECT_FALSE(vernoa::Win32DesktopWallpaper::available());
}

} // namespace
