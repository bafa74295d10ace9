// The plug-in's side of its editor: which names make a view, the view that keeps the
// plug-in alive, and the edit sink's exceptions for Preset and for a host without handlers.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "plugin/kesp.h"
#include "plugin/lake_view.h"
#include "tests/plugin/vst3_fakes.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using lake::test::FakeHandler;

namespace {

TEST(KespEditor, OnlyTheEditorNameMakesAView) {
    auto* k = new lake::KESP;
    for (const char* name : {"Editor", "EDITOR", "editor ", "edito", "", "view", static_cast<const char*>(nullptr)})
        EXPECT_EQ(k->createView(name), nullptr) << (name ? name : "null");
    IPlugView* view = k->createView("editor");
    ASSERT_NE(view, nullptr);
    auto* lakeView = static_cast<lake::LakeView*>(view);
    EXPECT_EQ(lakeView->engine, &k->engine);
    EXPECT_EQ(lakeView->sink, static_cast<lake::EditSink*>(k));
    EXPECT_EQ(lakeView->getController(), static_cast<EditController*>(k));
    EXPECT_EQ(lakeView->surface, nullptr);
    ViewRect r;
    ASSERT_EQ(view->getSize(&r), kResultTrue);
    EXPECT_EQ(r.getWidth(), 1050);
    EXPECT_EQ(r.getHeight(), 732);
    // Through the interface a host asks for.
    void* asked = nullptr;
    ASSERT_EQ(view->queryInterface(IPlugView::iid, &asked), kResultOk);
    EXPECT_EQ(asked, view);
    EXPECT_EQ(view->release(), 1u);
    EXPECT_EQ(view->release(), 0u);
    EXPECT_EQ(k->release(), 0u);
}

TEST(KespEditor, EachCallMakesItsOwnView) {
    auto* k = new lake::KESP;
    IPlugView* a = k->createView("editor");
    IPlugView* b = k->createView("editor");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    a->release();
    b->release();
    EXPECT_EQ(k->release(), 0u);
}

TEST(KespEditor, TheViewKeepsThePlugInAliveUntilReleased) {
    auto* k = new lake::KESP;
    ASSERT_EQ(k->initialize(nullptr), kResultOk);
    IPlugView* view = k->createView("editor");
    ASSERT_NE(view, nullptr);
    // The host lets go of the plug-in first: the view's reference remains.
    k->terminate();
    EXPECT_EQ(k->release(), 1u);
    // Still usable through the view (the sanitizers would see a freed object).
    ViewRect r{0, 0, 1200, 0};
    EXPECT_EQ(view->checkSizeConstraint(&r), kResultTrue);
    EXPECT_EQ(view->onSize(&r), kResultTrue);
    EXPECT_EQ(static_cast<lake::LakeView*>(view)->engine->params[lake::ParamId::Preset], 7.0f / 17.0f);
    EXPECT_EQ(view->release(), 0u); // and this frees the plug-in too
}

TEST(KespEditor, WithoutAWindowSystemTheViewStaysDetached) {
    auto* k = new lake::KESP;
    IPlugView* view = k->createView("editor");
    ASSERT_NE(view, nullptr);
    int hostWindow = 0;
#if !defined(_WIN32)
    EXPECT_EQ(view->attached(&hostWindow, "HWND"), kResultFalse);
    EXPECT_FALSE(static_cast<lake::LakeView*>(view)->isAttached());
#endif
    EXPECT_EQ(view->attached(&hostWindow, "NSView"), kResultFalse);
    EXPECT_EQ(view->removed(), kResultOk);
    view->release();
    k->release();
}

class KespEditSink : public ::testing::Test {
protected:
    void SetUp() override {
        k = new lake::KESP;
        ASSERT_EQ(k->initialize(nullptr), kResultOk);
        sink = k;
    }
    void TearDown() override {
        k->terminate();
        k->release();
    }
    FakeHandler full{true};  // offers IComponentHandler2, so dirty marks reach it too
    lake::KESP* k = nullptr;
    lake::EditSink* sink = nullptr;
};

TEST_F(KespEditSink, PresetNeverReachesTheHostButEveryOtherIdDoes) {
    ASSERT_EQ(k->setComponentHandler(&full), kResultTrue);
    const struct {
        std::uint32_t id;
        float value;
        bool reported;
    } cases[] = {{13, 7.0f / 17.0f, false}, {13, 1.0f, false}, {12, 1.0f, true}, {14, 0.25f, true},
                 {1274, 1.0f, true},        {1383, 0.3f, true}};
    for (const auto& c : cases) {
        full.log.clear();
        sink->beginParamEdit(c.id);
        sink->performParamEdit(c.id, c.value);
        sink->endParamEdit(c.id);
        using E = FakeHandler::Entry;
        const std::vector<E> expected =
            c.reported ? std::vector<E>{{'b', c.id, 0.0}, {'p', c.id, c.value}, {'e', c.id, 0.0}} : std::vector<E>{};
        EXPECT_EQ(full.log, expected) << c.id;
        // The engine and the controller's parameter object follow either way.
        EXPECT_EQ(k->engine.params[static_cast<int>(c.id)], c.value) << c.id;
        EXPECT_NEAR(k->getParameterObject(c.id)->getNormalized(), c.value, 1e-7) << c.id;
    }
}

TEST_F(KespEditSink, ADirtyMarkAfterTheHandlerWentDoesNothing) {
    ASSERT_EQ(k->setComponentHandler(&full), kResultTrue);
    sink->markStateDirty();
    ASSERT_EQ(full.log.size(), 1u);
    ASSERT_EQ(k->setComponentHandler(nullptr), kResultTrue);
    EXPECT_EQ(full.refs, 1); // both of its interfaces were given back
    const std::vector<float> before(std::begin(k->engine.params.values), std::end(k->engine.params.values));
    sink->markStateDirty();
    sink->beginParamEdit(60);
    sink->endParamEdit(60);
    EXPECT_EQ(full.log.size(), 1u);
    EXPECT_EQ(std::vector<float>(std::begin(k->engine.params.values), std::end(k->engine.params.values)), before);
}

} // namespace
