// The Win32 window of the surface, driven with real messages: two surfaces in one process,
// the pointer mapped from client pixels, the sizing and minimum-size answers, a paint, the
// posted open-file request, and the end of the window in both roles.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "engine/engine.h"
#include "surface/edit_sink.h"
#include "surface/win_surface.h"
#include "tests/surface/win_test_support.h"

namespace {

using lake::test::NullSink;
using lake::test::drainMessages;
using lake::test::windowsAvailable;

// The surfaces are locals of each test, so they are gone before TearDown empties the queue and
// before the engine is freed.
class WinSurfaceWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here keeps the test body from running, so no test meets the engine pointer
        // while it is still null.
        if (!windowsAvailable())
            GTEST_SKIP() << "no window station: run under a display";
        engine = std::make_unique<lake::Engine>();
    }
    // A quit message belongs to the thread and not to a window, so one left by a standalone window
    // would be found by the next test that looks for it.
    void TearDown() override { drainMessages(); }

    std::unique_ptr<lake::Engine> engine;
};

// Packs a client position as mouse messages carry it. Only the low 16 bits survive, so -40 travels
// as 0xFFD8 and the receiver must read it as signed.
LPARAM point(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

TEST_F(WinSurfaceWindow, TwoSurfacesShareTheClassAndMapThePointer) {
    auto first = std::make_unique<lake::WinSurface>();
    auto second = std::make_unique<lake::WinSurface>();
    ASSERT_TRUE(first->create(engine.get(), nullptr, nullptr, 1200, 836));
    // Both above the standalone window's minimum size, which would enlarge them.
    ASSERT_TRUE(second->create(engine.get(), nullptr, nullptr, 900, 627));
    ASSERT_NE(first->hwnd, nullptr);
    ASSERT_NE(second->hwnd, nullptr);
    EXPECT_EQ(first->ui.standalone, 1);

    RECT client;
    GetClientRect(first->hwnd, &client);
    EXPECT_EQ(client.right, 1200);
    EXPECT_EQ(client.bottom, 836);

    // The last client pixel gives the last canvas pixel: 1199 x 600 / 1200 = 599.5 and 835 x 418 /
    // 836 = 417.5, both truncated.
    SendMessageW(first->hwnd, WM_MOUSEMOVE, 0, point(1199, 835));
    EXPECT_EQ(first->ui.pointerX, 599);
    EXPECT_EQ(first->ui.pointerY, 417);
    SendMessageW(second->hwnd, WM_MOUSEMOVE, 0, point(300, 100));
    EXPECT_EQ(second->ui.pointerX, 200); // 300 x 600 / 900
    EXPECT_EQ(second->ui.pointerY, 66);  // 100 x 418 / 627 = 66.7
    // Signed coordinates: left of the client maps left of the canvas.
    SendMessageW(first->hwnd, WM_MOUSEMOVE, 0, point(-40, 10));
    EXPECT_EQ(first->ui.pointerX, -20);
    SendMessageW(first->hwnd, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(first->ui.pointerX, -1);
    EXPECT_EQ(first->ui.pointerY, -1);
}

TEST_F(WinSurfaceWindow, StandaloneSizingKeepsTheAspectAndTheMinimumSize) {
    lake::WinSurface surface;
    ASSERT_TRUE(surface.create(engine.get(), nullptr, nullptr, 1200, 836));
    RECT frame = {0, 0, 0, 0};
    // Growing an empty client rectangle leaves just the frame, so its width and height are what
    // the borders and caption add. The style is read from the live window to match what the
    // surface really uses.
    AdjustWindowRect(&frame, static_cast<DWORD>(GetWindowLongPtrW(surface.hwnd, GWL_STYLE)), FALSE);
    const int insetW = frame.right - frame.left;
    const int insetH = frame.bottom - frame.top;

    // The proposed height of 100 is meant to be discarded: the width decides, and a drag of the
    // bottom edge keeps the top in place.
    RECT r = {50, 60, 50 + 900 + insetW, 60 + 100};
    EXPECT_EQ(SendMessageW(surface.hwnd, WM_SIZING, WMSZ_BOTTOM, reinterpret_cast<LPARAM>(&r)), TRUE);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.bottom, 60 + 627 + insetH); // 900 x 418 / 600 = 627
    RECT t = {50, 60, 50 + 900 + insetW, 1000};
    // When the top edge is dragged the bottom stays at 1000 and the top moves to fit the height.
    SendMessageW(surface.hwnd, WM_SIZING, WMSZ_TOPLEFT, reinterpret_cast<LPARAM>(&t));
    EXPECT_EQ(t.bottom, 1000);
    EXPECT_EQ(t.top, 1000 - 627 - insetH);

    MINMAXINFO info = {};
    EXPECT_EQ(SendMessageW(surface.hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
    EXPECT_EQ(info.ptMinTrackSize.x, 760);
    EXPECT_EQ(info.ptMinTrackSize.y, 565);
}

TEST_F(WinSurfaceWindow, APaintRendersTheFrame) {
    lake::WinSurface surface;
    ASSERT_TRUE(surface.create(engine.get(), nullptr, nullptr, 600, 418));
    // A marker pixel that survives only if the paint does not redraw the frame.
    surface.renderer->frame[200][300] = 0xABCDEFu;
    // UpdateWindow sends WM_PAINT at once, but only when some area is invalid, so the window is
    // invalidated first.
    InvalidateRect(surface.hwnd, nullptr, FALSE);
    UpdateWindow(surface.hwnd);
    EXPECT_NE(surface.renderer->frame[200][300], 0xABCDEFu);
    EXPECT_GT(surface.paintTimer.avgPaintSeconds, 0.0);
    // A nonzero answer tells Windows that the background needs no erasing.
    EXPECT_EQ(SendMessageW(surface.hwnd, WM_ERASEBKGND, 0, 0), 1);
}

TEST_F(WinSurfaceWindow, AnOpenFileRequestPostsOneDialogMessage) {
    lake::WinSurface surface;
    ASSERT_TRUE(surface.create(engine.get(), nullptr, nullptr, 600, 418));
    // Clears application messages left from creation, so that the count below covers this request
    // alone.
    drainMessages();
    surface.ui.openFileRequest = 1;
    // The flag is set by hand; handling the next pointer message is what picks it up, clears it
    // and posts the message.
    SendMessageW(surface.hwnd, WM_MOUSEMOVE, 0, point(10, 10));
    EXPECT_EQ(surface.ui.openFileRequest, 0);
    int posted = 0;
    MSG m;
    // The messages are removed without being dispatched, so no dialog opens and blocks the test.
    while (PeekMessageW(&m, surface.hwnd, lake::kOpenDialogMessage, lake::kOpenDialogMessage, PM_REMOVE))
        ++posted;
    EXPECT_EQ(posted, 1);
}

TEST_F(WinSurfaceWindow, StandaloneWindowEndsTheMessageLoop) {
    auto surface = std::make_unique<lake::WinSurface>();
    ASSERT_TRUE(surface->create(engine.get(), nullptr, nullptr, 600, 418));
    // Copied because the surface clears its own handle when the window is destroyed.
    HWND window = surface->hwnd;
    drainMessages();
    DestroyWindow(window);
    EXPECT_EQ(surface->hwnd, nullptr);
    MSG m;
    EXPECT_TRUE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_FALSE(IsWindow(window));
    surface.reset(); // nothing left to destroy
}

TEST_F(WinSurfaceWindow, ChildWindowWithSinkEndsTheLoopPreview) {
    // A hidden host window far off the screen, so no screenshot of another test shows it.
    HWND parent = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP, -3000, -3000, 700, 500, nullptr, nullptr, nullptr,
                                  nullptr);
    // The test needs a real parent, since a null one would ask for a standalone window.
    ASSERT_NE(parent, nullptr);
    NullSink sink;
    {
        lake::WinSurface surface;
        ASSERT_TRUE(surface.create(engine.get(), &sink, parent, 600, 418));
        EXPECT_EQ(surface.ui.standalone, 0);
        EXPECT_EQ(GetParent(surface.hwnd), parent);
        EXPECT_TRUE((GetWindowLongPtrW(surface.hwnd, GWL_STYLE) & WS_CHILD) != 0);
        RECT client;
        GetClientRect(surface.hwnd, &client);
        EXPECT_EQ(client.right, 600);
        EXPECT_EQ(client.bottom, 418);
        // The plug-in's window keeps the host's sizing.
        RECT r = {0, 0, 300, 50};
        // The rectangle must come back unchanged, unlike the standalone window, which would
        // replace the height.
        SendMessageW(surface.hwnd, WM_SIZING, WMSZ_BOTTOM, reinterpret_cast<LPARAM>(&r));
        EXPECT_EQ(r.bottom, 50);
        // A pending request, so that the -1 expected after the scope can only come from closing
        // the surface.
        engine->loopPreviewRequest.store(1);
    } // the destructor destroys the window
    EXPECT_EQ(engine->loopPreviewRequest.load(), -1);
    MSG m;
    // A quit from the child would end the message loop of the host that owns the thread.
    EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    // Destroyed last, because destroying a parent also destroys its children, and the surface's
    // destructor is what this test exercises.
    DestroyWindow(parent);
}

} // namespace
