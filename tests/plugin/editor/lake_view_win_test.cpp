// The editor view with real windows: the surface's child window inside a host window, its
// size through onSize, its end at removed and at the view's release, two editors at once,
// and a parent that is no window.
#include <gtest/gtest.h>

#include <windows.h>

#include "plugin/kesp.h"
#include "plugin/lake_view.h"

using namespace Steinberg;

namespace {

class LakeViewWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // A host window far off the screen, so no screenshot of another test shows it.
        host = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP, -3000, -3000, 1300, 900, nullptr, nullptr, nullptr,
                               nullptr);
        if (host == nullptr)
            GTEST_SKIP() << "no window station: run under a display";
        k = new lake::KESP;
        ASSERT_EQ(k->initialize(nullptr), kResultOk);
    }
    void TearDown() override {
        if (k) {
            k->terminate();
            k->release();
        }
        if (host)
            DestroyWindow(host);
    }
    IPlugView* newView() { return k->createView("editor"); }

    HWND host = nullptr;
    lake::KESP* k = nullptr;
};

SIZE clientSize(HWND w) {
    RECT r;
    GetClientRect(w, &r);
    return {r.right - r.left, r.bottom - r.top};
}

std::wstring className(HWND w) {
    wchar_t name[64] = {};
    GetClassNameW(w, name, 64);
    return name;
}

TEST_F(LakeViewWindow, TheSurfaceIsAChildThatFollowsTheHostsSizes) {
    IPlugView* view = newView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->attached(host, "HWND"), kResultTrue);
    HWND child = GetWindow(host, GW_CHILD);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(className(child), L"KESPSurface2141");
    EXPECT_TRUE((GetWindowLongPtrW(child, GWL_STYLE) & WS_CHILD) != 0);
    EXPECT_TRUE((GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE) != 0);
    SIZE s = clientSize(child);
    EXPECT_EQ(s.cx, 1050);
    EXPECT_EQ(s.cy, 732);

    ViewRect r{0, 0, 600, 0};
    ASSERT_EQ(view->checkSizeConstraint(&r), kResultTrue);
    ASSERT_EQ(view->onSize(&r), kResultTrue);
    s = clientSize(child);
    EXPECT_EQ(s.cx, 750);
    EXPECT_EQ(s.cy, 523);
    RECT placed;
    GetWindowRect(child, &placed);
    POINT corner{0, 0};
    ClientToScreen(host, &corner);
    EXPECT_EQ(placed.left, corner.x);
    EXPECT_EQ(placed.top, corner.y);

    k->engine.loopPreviewRequest.store(1);
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(GetWindow(host, GW_CHILD), nullptr);
    EXPECT_EQ(k->engine.loopPreviewRequest.load(), -1);
    EXPECT_FALSE(static_cast<lake::LakeView*>(view)->isAttached());

    // Attached again: a new window at the size the host gave last.
    ASSERT_EQ(view->attached(host, "HWND"), kResultTrue);
    child = GetWindow(host, GW_CHILD);
    ASSERT_NE(child, nullptr);
    s = clientSize(child);
    EXPECT_EQ(s.cx, 750);
    EXPECT_EQ(s.cy, 523);
    view->removed();
    view->release();
}

TEST_F(LakeViewWindow, ASecondAttachMakesNoSecondWindow) {
    IPlugView* view = newView();
    ASSERT_EQ(view->attached(host, "HWND"), kResultTrue);
    HWND child = GetWindow(host, GW_CHILD);
    EXPECT_EQ(view->attached(host, "HWND"), kResultFalse);
    EXPECT_EQ(GetWindow(host, GW_CHILD), child);
    EXPECT_EQ(GetWindow(child, GW_HWNDNEXT), nullptr);
    EXPECT_TRUE(IsWindow(child));
    view->removed();
    view->release();
}

TEST_F(LakeViewWindow, TwoEditorsAtOnce) {
    auto* other = new lake::KESP;
    IPlugView* a = newView();
    IPlugView* b = other->createView("editor");
    ASSERT_EQ(a->attached(host, "HWND"), kResultTrue);
    ASSERT_EQ(b->attached(host, "HWND"), kResultTrue); // the class is already registered
    HWND first = GetWindow(host, GW_CHILD);
    HWND second = GetWindow(first, GW_HWNDNEXT);
    ASSERT_NE(second, nullptr);
    a->removed();
    // The other editor's window stays and still paints.
    HWND left = GetWindow(host, GW_CHILD);
    ASSERT_NE(left, nullptr);
    EXPECT_TRUE(IsWindow(left));
    InvalidateRect(left, nullptr, FALSE);
    UpdateWindow(left);
    a->release();
    b->removed();
    EXPECT_EQ(GetWindow(host, GW_CHILD), nullptr);
    b->release();
    other->release();
}

TEST_F(LakeViewWindow, AViewReleasedWhileAttachedClosesItsWindow) {
    IPlugView* view = newView();
    ASSERT_EQ(view->attached(host, "HWND"), kResultTrue);
    HWND child = GetWindow(host, GW_CHILD);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(view->release(), 0u);
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(LakeViewWindow, AParentThatIsNoWindowLeavesTheViewDetached) {
    // A window made and destroyed: its handle is certainly no window any more.
    HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(gone, nullptr);
    DestroyWindow(gone);
    IPlugView* view = newView();
    EXPECT_EQ(view->attached(gone, "HWND"), kResultFalse);
    auto* lakeView = static_cast<lake::LakeView*>(view);
    EXPECT_FALSE(lakeView->isAttached());
    EXPECT_EQ(lakeView->surface, nullptr);
    // The view is not spoilt: the host's real window works afterwards.
    EXPECT_EQ(view->attached(host, "HWND"), kResultTrue);
    view->removed();
    view->release();
}

} // namespace
