// The module's factory and the plug-in object's identity.
#include <gtest/gtest.h>

#include <string>

#include "plugin/kesp.h"
#include "plugin/kesp_factory.h"
#include "vst3/iplugview.h"
#include "vst3/ivstmessage.h"
#include "vst3/pluginfactory.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Checks the path a host takes from the module's factory to a KESP object, and then the object's
// own interfaces and starting state. The factory is shared and counted: each getPluginFactory call
// adds a reference that its caller must release, and the last release clears gPluginFactory so
// that the next call builds a new one. Most tests end on a release that must return 0, which
// exposes a leaked reference.
TEST(KespFactory, OneFactoryWhileHeldAndANewOneAfterTheLastRelease) {
    IPluginFactory* f = lake::getPluginFactory();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(gPluginFactory, f);
    IPluginFactory* again = lake::getPluginFactory();
    EXPECT_EQ(again, f);
    EXPECT_EQ(again->release(), 1u);
    EXPECT_EQ(f->release(), 0u);
    EXPECT_EQ(gPluginFactory, nullptr);

    IPluginFactory* renewed = lake::getPluginFactory();
    ASSERT_NE(renewed, nullptr);
    EXPECT_EQ(renewed->countClasses(), 1);
    EXPECT_EQ(renewed->release(), 0u);
}

TEST(KespFactory, FactoryAndClassRecordsAreTheRegisteredOnes) {
    IPluginFactory* f = lake::getPluginFactory();
    PFactoryInfo info;
    ASSERT_EQ(f->getFactoryInfo(&info), kResultOk);
    EXPECT_EQ(std::string(info.vendor), "KESP");
    EXPECT_EQ(info.url[0], 0);
    EXPECT_EQ(info.email[0], 0);
    EXPECT_EQ(info.flags, 16);

    void* f3 = nullptr;
    // A successful query adds a reference, so this pointer and the original are each released at
    // the end.
    ASSERT_EQ(f->queryInterface(IPluginFactory3::iid, &f3), kResultOk);
    auto* factory3 = static_cast<IPluginFactory3*>(f3);
    PClassInfo2 c;
    ASSERT_EQ(factory3->getClassInfo2(0, &c), kResultOk);
    // The class id is 16 raw bytes without a terminator, so it is compared as memory and not as a
    // string.
    EXPECT_EQ(std::memcmp(c.cid, lake::KESP::cid.data, 16), 0);
    EXPECT_EQ(c.cardinality, 0x7FFFFFFF);
    EXPECT_EQ(std::string(c.category), "Audio Module Class");
    EXPECT_EQ(std::string(c.name), "KESP");
    EXPECT_EQ(c.classFlags, 0u);
    EXPECT_EQ(std::string(c.subCategories), "Instrument|Synth");
    // The class record leaves its vendor empty; the name appears in the factory record checked
    // above.
    EXPECT_EQ(c.vendor[0], 0);
    EXPECT_EQ(std::string(c.version), "2.14.1");
    EXPECT_EQ(std::string(c.sdkVersion), "VST 3.8.1");
    PClassInfoW w;
    ASSERT_EQ(factory3->getClassInfoUnicode(0, &w), kResultOk);
    EXPECT_EQ(std::u16string(w.name), u"KESP");
    EXPECT_EQ(std::u16string(w.sdkVersion), u"VST 3.8.1");
    EXPECT_EQ(std::string(w.subCategories), "Instrument|Synth");
    // Equal addresses show that each call returns the same object, not a fresh copy.
    EXPECT_EQ(&lake::kespClassInfo(), &lake::kespClassInfo());
    factory3->release();
    f->release();
}

TEST(KespFactory, CreatesTheInterfaceTheHostAsksFor) {
    IPluginFactory* f = lake::getPluginFactory();
    void* obj = nullptr;
    ASSERT_EQ(f->createInstance(lake::KESP::cid, IComponent::iid, &obj), kResultOk);
    auto* component = static_cast<IComponent*>(obj);
    void* controller = nullptr;
    // KESP is component and controller in one, so the controller comes from a query on the
    // component and not from a second createInstance.
    ASSERT_EQ(component->queryInterface(IEditController::iid, &controller), kResultOk);
    static_cast<IEditController*>(controller)->release();
    EXPECT_EQ(component->release(), 0u);

    // Starts as a non-null pointer, so the null afterwards proves that the failed call cleared it.
    obj = &f;
    EXPECT_EQ(f->createInstance(lake::KESP::cid, IPlugView::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    f->release();
}

// Inherited interfaces may sit at different addresses within one object, so comparing their
// pointers proves nothing. Asking each for FUnknown must give the same pointer every time, which
// is how COM-style code recognises one object.
TEST(KespObject, EveryInterfaceAnswersOneObject) {
    FUnknown* created = lake::KESP::createPluginInstance(nullptr);
    ASSERT_NE(created, nullptr);
    void* unknown = nullptr;
    ASSERT_EQ(created->queryInterface(FUnknown::iid, &unknown), kResultOk);
    const FUID* iids[] = {&IComponent::iid, &IAudioProcessor::iid, &IEditController::iid,
                          &IEditController2::iid, &IUnitInfo::iid, &IProcessContextRequirements::iid,
                          &IMidiMapping::iid, &IPluginBase::iid};
    for (const FUID* iid : iids) {
        void* i = nullptr;
        ASSERT_EQ(created->queryInterface(*iid, &i), kResultOk);
        void* back = nullptr;
        ASSERT_EQ(static_cast<FUnknown*>(i)->queryInterface(FUnknown::iid, &back), kResultOk);
        EXPECT_EQ(back, unknown);
        // Each pass takes two references and returns both, so the final count below still reaches
        // 0.
        static_cast<FUnknown*>(back)->release();
        static_cast<FUnknown*>(i)->release();
    }
    void* p = &unknown;
    EXPECT_EQ(created->queryInterface(IConnectionPoint::iid, &p), kNoInterface);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(created->queryInterface(IPlugView::iid, &p), kNoInterface);
    static_cast<FUnknown*>(unknown)->release();
    EXPECT_EQ(created->release(), 0u);
}

// The object is only constructed here, not initialized, so the preset and sample rate come from
// construction while the parameters and buses are still absent. For the same reason it is released
// without a terminate.
TEST(KespObject, StartsWithTheStartUpPresetAndNoBusesOrParameters) {
    auto* k = new lake::KESP;
    EXPECT_EQ(k->engine.params[lake::ParamId::Preset], 7.0f / 17.0f);
    EXPECT_EQ(k->engine.sampleRate(), 48000.0f);
    EXPECT_EQ(k->getParameterCount(), 0);
    EXPECT_EQ(k->getBusCount(kAudio, kOutput), 0);
    // The component's state calls are the instance's; the controller's answer as the
    // defaults do.
    IComponent* component = k;
    IEditController* controller = k;
    EXPECT_EQ(component->getState(nullptr), kInvalidArgument);
    EXPECT_EQ(component->setState(nullptr), kInvalidArgument);
    EXPECT_EQ(controller->getState(nullptr), kNotImplemented);
    EXPECT_EQ(controller->setState(nullptr), kNotImplemented);
    k->release();
}

} // namespace
