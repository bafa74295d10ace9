// The editor view's rules with a stand-in for its window: the size table, when attached
// makes a window and when it refuses, sizes stored before and while attached, and the
// order in which the window goes and the controller is told.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "plugin/lake_view.h"
#include "vst3/editcontroller.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// What the stand-in windows and the controller saw, in order.
struct Record {
    // Windows and controller append to this one list, so a test can compare the order of events
    // between the two; separate lists would lose it.
    std::vector<std::string> log;
    int made = 0;
    // Raised in the FakeWindow constructor and lowered in its destructor, so a value above zero
    // after a view has gone means a leaked window.
    int alive = 0;
    int width = 0, height = 0;  // the last size a window was made or moved to
    void* parent = nullptr;
    // Selects how makeFake behaves: it returns a window, returns null, or throws std::bad_alloc.
    enum class Maker { Works, Fails, Throws } maker = Maker::Works;
};
// Global because makeFake is a plain function with no way to reach the fixture. SetUp replaces it
// before each test, so nothing carries over.
Record record;

class FakeWindow final : public lake::ViewWindow {
public:
    FakeWindow() { ++record.alive; }
    ~FakeWindow() override {
        --record.alive;
        record.log.push_back("window closed");
    }
    void resize(int w, int h) override {
        record.width = w;
        record.height = h;
        record.log.push_back("window moved to " + std::to_string(w) + "x" + std::to_string(h));
    }
};

// Stands in for the function that makes the real window. Both failing modes leave before the
// record is touched, so a failed attempt shows as an empty log and an unchanged count. The engine
// and sink are ignored, which lets the fixture pass null for both.
std::unique_ptr<lake::ViewWindow> makeFake(lake::Engine*, lake::EditSink*, void* parent, int w, int h) {
    if (record.maker == Record::Maker::Throws)
        throw std::bad_alloc();
    if (record.maker == Record::Maker::Fails)
        return nullptr;
    ++record.made;
    record.width = w;
    record.height = h;
    record.parent = parent;
    record.log.push_back("window made at " + std::to_string(w) + "x" + std::to_string(h));
    return std::make_unique<FakeWindow>();
}

// Logs the calls an EditorView makes to its controller, placing them among the window events.
class FakeController final : public EditController {
public:
    void editorAttached(EditorView*) override { record.log.push_back("attached"); }
    void editorRemoved(EditorView*) override { record.log.push_back("removed"); }
    void editorDestroyed(EditorView*) override { record.log.push_back("destroyed"); }
};

// Gives each test a fresh record and a detached view whose windows come from makeFake. A test that
// releases the view itself must set it to null, or TearDown would release it a second time.
class LakeViewRules : public ::testing::Test {
protected:
    void SetUp() override {
        record = Record{};
        controller = new FakeController;
        view = new lake::LakeView(controller, nullptr, nullptr, makeFake);
    }
    void TearDown() override {
        if (view)
            view->release();
        // Checked after the view's release, so a window that outlives its view fails whichever
        // test left it behind.
        EXPECT_EQ(record.alive, 0);
        // The controller goes last because the view holds a reference to it and calls it while
        // being destroyed.
        controller->release();
    }
    IPlugView* plugView() { return view; }

    FakeController* controller = nullptr;
    lake::LakeView* view = nullptr;
    int parentWindow = 0;  // any non-null pointer stands for the host's window
    void* parent = &parentWindow;
};

// Compares the edges one by one, so a failure names the edge that differs.
void expectRect(const ViewRect& r, int32 left, int32 top, int32 right, int32 bottom) {
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
}

// The width is held to 750 through 2100 and the height is (418 x width + 300) / 600 in integers,
// both measured from the kept left and top edges. For the rectangle -100, -50, 900, 0 the width is
// 1000, the height 418300 / 600 = 697, and the bottom -50 + 697 = 647. The last row's width,
// 4294967294, does not fit in 32 bits, so a plain int32 subtraction would overflow.
TEST_F(LakeViewRules, SizesFitTheAspectWithinTheWidthRange) {
    const struct {
        ViewRect in;
        ViewRect out;
    } cases[] = {
        {{0, 0, 600, 400}, {0, 0, 750, 523}},        // too narrow: 750, (418 x 750 + 300) / 600 = 523
        {{10, 20, 3000, 100}, {10, 20, 2110, 1483}}, // too wide: 2100 from the left edge kept
        {{0, 0, 1050, 5}, {0, 0, 1050, 732}},        // the height follows the width alone
        {{0, 0, 750, 0}, {0, 0, 750, 523}},
        {{0, 0, 751, 9999}, {0, 0, 751, 523}},       // 523.69 rounds down
        {{0, 0, 753, 0}, {0, 0, 753, 525}},          // 525.09
        {{0, 0, 2100, 0}, {0, 0, 2100, 1463}},       // 1463.5 is cut by the integer division
        {{0, 0, 2101, 0}, {0, 0, 2100, 1463}},
        {{-100, -50, 900, 0}, {-100, -50, 900, 647}},
        {{500, 0, 100, 0}, {500, 0, 1250, 523}},     // a reversed rectangle counts as too narrow
        {{-2147483647, 0, 2147483647, 0}, {-2147483647, 0, -2147481547, 1463}}, // no overflow
    };
    for (const auto& c : cases) {
        // The constraint is applied in place, so each case works on a copy and the table keeps the
        // input for the trace.
        ViewRect r = c.in;
        ASSERT_EQ(plugView()->checkSizeConstraint(&r), kResultTrue);
        // A failure inside expectRect reports the helper's own line; the trace adds which input
        // rectangle was being tried.
        SCOPED_TRACE(testing::Message() << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom);
        expectRect(r, c.out.left, c.out.top, c.out.right, c.out.bottom);
    }
    EXPECT_EQ(plugView()->checkSizeConstraint(nullptr), kInvalidArgument);
    EXPECT_EQ(plugView()->canResize(), kResultTrue);
}

TEST_F(LakeViewRules, StartsDetachedAtTheStartingSize) {
    ViewRect r;
    ASSERT_EQ(plugView()->getSize(&r), kResultTrue);
    expectRect(r, 0, 0, 1050, 732);
    EXPECT_FALSE(view->isAttached());
    EXPECT_EQ(view->surface, nullptr);
    EXPECT_EQ(plugView()->isPlatformTypeSupported("HWND"), kResultTrue);
    // The match is exact: a different case or a trailing space is refused, and null must be
    // handled as well. The cast gives the list a single element type, which a bare nullptr would
    // prevent.
    for (const char* type : {"NSView", "HIView", "UIView", "hwnd", "HWND ", "", static_cast<const char*>(nullptr)})
        EXPECT_EQ(plugView()->isPlatformTypeSupported(type), kResultFalse) << (type ? type : "null");
}

// Each call has one thing wrong: no parent, no type, or another platform's type. A count of zero
// shows that the refusal comes before the window maker is called.
TEST_F(LakeViewRules, RefusedAttachmentsChangeNothing) {
    EXPECT_EQ(plugView()->attached(nullptr, "HWND"), kResultFalse);
    EXPECT_EQ(plugView()->attached(parent, nullptr), kResultFalse);
    EXPECT_EQ(plugView()->attached(parent, "NSView"), kResultFalse);
    EXPECT_EQ(record.made, 0);
    EXPECT_TRUE(record.log.empty());
    EXPECT_FALSE(view->isAttached());
}

// A null window and an exception must look the same to the host: attached returns kResultFalse and
// the exception does not escape. The parent must not remain stored either, hence the null system
// window.
TEST_F(LakeViewRules, AWindowThatCannotBeMadeLeavesTheViewDetached) {
    for (auto how : {Record::Maker::Fails, Record::Maker::Throws}) {
        record.maker = how;
        EXPECT_EQ(plugView()->attached(parent, "HWND"), kResultFalse);
        EXPECT_FALSE(view->isAttached());
        EXPECT_EQ(view->getSystemWindow(), nullptr);
        EXPECT_EQ(view->surface, nullptr);
        EXPECT_TRUE(record.log.empty()); // the controller never heard of an editor
    }
    // A later attempt that works attaches as usual.
    record.maker = Record::Maker::Works;
    EXPECT_EQ(plugView()->attached(parent, "HWND"), kResultTrue);
    EXPECT_TRUE(view->isAttached());
}

TEST_F(LakeViewRules, ASecondAttachKeepsTheFirstWindow) {
    ASSERT_EQ(plugView()->attached(parent, "HWND"), kResultTrue);
    EXPECT_EQ(view->getSystemWindow(), parent);
    EXPECT_EQ(record.parent, parent);
    // The address is kept to prove that the very same window object survives the refused calls,
    // not a replacement of equal size.
    lake::ViewWindow* first = view->surface.get();
    int otherWindow = 0;
    // Refusal depends on the view being attached already, not on the parent: a different window
    // and the same one are both turned down.
    EXPECT_EQ(plugView()->attached(&otherWindow, "HWND"), kResultFalse);
    EXPECT_EQ(plugView()->attached(parent, "HWND"), kResultFalse);
    EXPECT_EQ(view->surface.get(), first);
    EXPECT_EQ(view->getSystemWindow(), parent);
    EXPECT_EQ(record.made, 1);
    EXPECT_EQ(record.alive, 1);
    EXPECT_EQ(record.log, (std::vector<std::string>{"window made at 1050x732", "attached"}));
}

// While detached, onSize only stores the rectangle; attached later passes its width and height to
// the window maker, here 800 and 558 instead of the starting size.
TEST_F(LakeViewRules, ASizeBeforeAttachingIsTheWindowsSize) {
    ViewRect r{0, 0, 800, 558};
    ASSERT_EQ(plugView()->onSize(&r), kResultTrue);
    ViewRect got;
    plugView()->getSize(&got);
    expectRect(got, 0, 0, 800, 558);
    EXPECT_EQ(record.made, 0); // nothing to move yet
    ASSERT_EQ(plugView()->attached(parent, "HWND"), kResultTrue);
    EXPECT_EQ(record.width, 800);
    EXPECT_EQ(record.height, 558);
    EXPECT_EQ(plugView()->onSize(nullptr), kInvalidArgument);
}

// The view keeps the whole rectangle, but the window receives only its extent: 1230 - 30 = 1200
// and 876 - 40 = 836.
TEST_F(LakeViewRules, SizesWhileAttachedMoveTheWindow) {
    ASSERT_EQ(plugView()->attached(parent, "HWND"), kResultTrue);
    ViewRect r{30, 40, 30 + 1200, 40 + 836};
    ASSERT_EQ(plugView()->onSize(&r), kResultTrue);
    // The child fills the host's window from its corner whatever the rectangle's origin.
    EXPECT_EQ(record.width, 1200);
    EXPECT_EQ(record.height, 836);
    ViewRect got;
    plugView()->getSize(&got);
    expectRect(got, 30, 40, 1230, 876);
    // Both differences are 50 - 100 = -50; the window must get 0 for each, not a negative size.
    ViewRect reversed{100, 100, 50, 50};
    ASSERT_EQ(plugView()->onSize(&reversed), kResultTrue);
    EXPECT_EQ(record.width, 0);
    EXPECT_EQ(record.height, 0);
}

TEST_F(LakeViewRules, RemovedClosesTheWindowAndTheViewCanBeAttachedAgain) {
    ASSERT_EQ(plugView()->attached(parent, "HWND"), kResultTrue);
    EXPECT_EQ(plugView()->removed(), kResultOk);
    EXPECT_EQ(record.alive, 0);
    EXPECT_FALSE(view->isAttached());
    EXPECT_EQ(view->surface, nullptr);
    // This size arrives between two windows, so the log below has no move entry and the second
    // window is made at 900x627 directly.
    ViewRect r{0, 0, 900, 627};
    plugView()->onSize(&r);
    ASSERT_EQ(plugView()->attached(parent, "HWND"), kResultTrue);
    EXPECT_EQ(record.alive, 1);
    // The window closes before the controller hears of the removal, so the controller is never
    // told while the window still exists.
    EXPECT_EQ(record.log, (std::vector<std::string>{"window made at 1050x732", "attached", "window closed", "removed",
                                                    "window made at 900x627", "attached"}));
}

TEST_F(LakeViewRules, AViewReleasedWhileAttachedClosesItsWindowFirst) {
    ASSERT_EQ(plugView()->attached(parent, "HWND"), kResultTrue);
    // Drops the attach entries, leaving only what the release itself causes.
    record.log.clear();
    // Zero means this was the last reference, so the destructor has run, without any call to
    // removed from the host.
    EXPECT_EQ(view->release(), 0u);
    view = nullptr;
    EXPECT_EQ(record.alive, 0);
    EXPECT_EQ(record.log, (std::vector<std::string>{"window closed", "removed", "destroyed"}));
}

TEST_F(LakeViewRules, TheViewHoldsItsController) {
    // The host's reference plus the view's.
    EXPECT_EQ(controller->addRef(), 3u);
    EXPECT_EQ(controller->release(), 2u);
    view->release();
    view = nullptr;
    // With the view gone only the fixture's reference is left, so the temporary one makes 2. A
    // view that failed to give back its reference would make this 3.
    EXPECT_EQ(controller->addRef(), 2u);
    EXPECT_EQ(controller->release(), 1u);
}

} // namespace
