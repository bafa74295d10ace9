// KESP as the surface's edit sink: host parameters become the host's edit gestures, other
// changes a dirty project, and the engine follows every edit.
#include <gtest/gtest.h>

#include <cmath>

#include "plugin/kesp.h"
#include "vst3_fakes.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using lake::test::FakeHandler;

namespace {

// Drives an initialized KESP through its EditSink interface and compares what reaches the fake
// host handler, the engine's parameter values and the controller's parameter objects. The handlers
// log each call as a letter, an id and a value. No handler is set in SetUp, so each test chooses
// none, the plain one or the one with the second interface. Terminate must come before the final
// release in TearDown.
class KespSink : public ::testing::Test {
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
    // The host's handlers outlive the object's terminate in TearDown.
    FakeHandler handler{false};
    FakeHandler full{true};
    lake::KESP* k = nullptr;
    lake::EditSink* sink = nullptr;
};

TEST_F(KespSink, AGestureReachesTheHostAndTheEngine) {
    ASSERT_EQ(k->setComponentHandler(&handler), kResultTrue);
    sink->beginParamEdit(0);
    sink->performParamEdit(0, 0.25f);
    // An out-of-range value reaches the host unchanged as 1.5, while the engine and the parameter
    // object both end at 1.0.
    sink->performParamEdit(0, 1.5f);
    sink->endParamEdit(0);
    using E = FakeHandler::Entry;
    EXPECT_EQ(handler.log, (std::vector<E>{{'b', 0, 0.0}, {'p', 0, 0.25}, {'p', 0, 1.5}, {'e', 0, 0.0}}));
    EXPECT_EQ(k->engine.params[0], 1.0f);
    EXPECT_EQ(k->getParameterObject(0)->getNormalized(), 1.0);
}

// Id 13 is the exception to host reporting: the whole gesture stays out of the log, yet the engine
// and parameter object still change. The tolerance covers the float value being compared with a
// double 7/17.
TEST_F(KespSink, PresetEditsStayWithThePlugIn) {
    ASSERT_EQ(k->setComponentHandler(&handler), kResultTrue);
    sink->beginParamEdit(13);
    sink->performParamEdit(13, 7.0f / 17.0f);
    sink->endParamEdit(13);
    EXPECT_TRUE(handler.log.empty());
    EXPECT_EQ(k->engine.params[13], 7.0f / 17.0f);
    EXPECT_NEAR(k->getParameterObject(13)->getNormalized(), 7.0 / 17.0, 1e-7);
}

TEST_F(KespSink, WithoutAHandlerTheEngineIsStillWritten) {
    sink->markStateDirty();
    sink->beginParamEdit(5);
    sink->performParamEdit(5, 0.5f);
    sink->endParamEdit(5);
    EXPECT_EQ(k->engine.params[5], 0.5f);
    // NaN must not reach the engine: the 0.5 written before it stays.
    sink->performParamEdit(5, std::nanf(""));
    EXPECT_EQ(k->engine.params[5], 0.5f);
}

TEST_F(KespSink, DirtyMarksNeedTheHandlersSecondInterface) {
    ASSERT_EQ(k->setComponentHandler(&handler), kResultTrue);
    sink->markStateDirty();
    EXPECT_TRUE(handler.log.empty());
    ASSERT_EQ(k->setComponentHandler(&full), kResultTrue);
    // Replacing a handler must give back the references taken on it, leaving just the fake's own
    // count of 1.
    EXPECT_EQ(handler.refs, 1);
    sink->markStateDirty();
    ASSERT_EQ(full.log.size(), 1u);
    EXPECT_EQ(full.log[0].what, 'd');
    EXPECT_EQ(full.log[0].id, 1u);
}

// Both base interfaces lead to one shared initialized state. SetUp has already initialized the
// object, so it is terminated first; a second initialize through the other interface is then
// refused. Terminate empties the parameters and buses, and the last initialize leaves the object
// ready for TearDown.
TEST_F(KespSink, EveryInterfaceReachesTheSameInitialize) {
    IEditController* controller = k;
    IComponent* component = k;
    k->terminate();
    ASSERT_EQ(controller->initialize(nullptr), kResultOk);
    EXPECT_EQ(k->getParameterCount(), 93);
    EXPECT_EQ(component->initialize(nullptr), kResultFalse);
    EXPECT_EQ(component->terminate(), kResultOk);
    EXPECT_EQ(k->getParameterCount(), 0);
    EXPECT_EQ(k->getBusCount(kAudio, kOutput), 0);
    ASSERT_EQ(component->initialize(nullptr), kResultOk);
    EXPECT_EQ(k->getBusCount(kAudio, kOutput), 1);
}

} // namespace
