// The helper classes that stand in for the SDK's: their answers where hosts look.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "vst3/ibstreamer.h"
#include "vst3/moduleinit.h"
#include "vst3/parameters.h"
#include "vst3/pluginfactory.h"
#include "vst3/pluginview.h"
#include "vst3/singlecomponenteffect.h"
#include "vst3/ustring.h"
#include "vst3_fakes.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using lake::test::MemoryStream;

namespace {

// toString fills a 128-unit buffer and the result ends at the first zero, so toString must always
// terminate its text.
std::u16string text(ParamValue v, const Parameter& p) {
    String128 s;
    p.toString(v, s);
    return s;
}

TEST(Vst3Parameter, TogglesAndNumbersReadAsHostsShowThem) {
    // The last argument is the step count: 1 makes a switch that reads On or Off, while the base
    // class with 10 steps still prints the normalized number, not a step.
    Parameter toggle(u"Hold", 9, nullptr, 0.0, 1);
    EXPECT_EQ(text(0.5, toggle), u"Off");  // on only above one half
    EXPECT_EQ(text(0.51, toggle), u"On");
    Parameter list(u"Path target", 62, nullptr, 0.0, 10);
    EXPECT_EQ(text(0.3, list), u"0.3000");
}

// setNormalized answers whether the stored value changed, not whether the argument was in range:
// 1.7 is stored as 1.0 and -2.0 as 0.0, both true, and a further 0.0 is false because 0.0 is
// already there.
TEST(Vst3Parameter, SetNormalizedClampsAndRefusesNaN) {
    Parameter p(u"Light", 0, nullptr, 0.5);
    EXPECT_TRUE(p.setNormalized(1.7));
    EXPECT_EQ(p.getNormalized(), 1.0);
    EXPECT_TRUE(p.setNormalized(-2.0));
    EXPECT_EQ(p.getNormalized(), 0.0);
    EXPECT_FALSE(p.setNormalized(0.0));  // unchanged
    // NaN needs a refusal of its own: it compares false with both ends of the range, so a plain
    // clamp could let it through.
    EXPECT_FALSE(p.setNormalized(std::nan("")));
    EXPECT_EQ(p.getNormalized(), 0.0);
}

TEST(Vst3Parameter, ContinuousRangeMapsPlainValuesAndPrintsThePrecision) {
    // The range is 120 BPM wide, so the plain default of 100 becomes (100 - 60) / 120, a third,
    // both as the current value and as the default the host is told.
    RangeParameter r(u"Tempo", 61, u"BPM", 60.0, 180.0, 100.0);
    r.setPrecision(1);
    EXPECT_DOUBLE_EQ(r.getInfo().defaultNormalizedValue, 40.0 / 120.0);
    EXPECT_DOUBLE_EQ(r.getNormalized(), 40.0 / 120.0);
    // Plain is 60 + normalized * 120, so 0.5 gives 120; the way back is (150 - 60) / 120 = 0.75.
    // toPlain goes on past the ends, 1.5 giving 60 + 180, so a caller that needs the range has to
    // clamp first.
    EXPECT_DOUBLE_EQ(r.toPlain(0.5), 120.0);
    EXPECT_DOUBLE_EQ(r.toNormalized(150.0), 0.75);
    EXPECT_DOUBLE_EQ(r.toPlain(1.5), 240.0);  // not clamped
    EXPECT_EQ(text(0.5, r), u"120.0");
    EXPECT_EQ(text(0.0, r), u"60.0");
    EXPECT_EQ(std::u16string(r.getInfo().units), u"BPM");

    // -1.0 lies outside the normalized range and so shows whether fromString wrote. The unit after
    // the number is ignored: 90 becomes 30 / 120 = 0.25.
    ParamValue v = -1.0;
    EXPECT_TRUE(r.fromString(u"90 BPM", v));
    EXPECT_DOUBLE_EQ(v, 0.25);
    EXPECT_TRUE(r.fromString(u"500", v));  // clamped to the range
    EXPECT_DOUBLE_EQ(v, 1.0);
    v = -1.0;
    EXPECT_FALSE(r.fromString(u"fast", v));
    EXPECT_EQ(v, -1.0);
}

TEST(Vst3Parameter, SteppedRangeCountsWholeSteps) {
    // Four steps between 2 and 6 make five values; the default of 3 is one step of four, 0.25.
    RangeParameter r(u"Steps", 1, nullptr, 2.0, 6.0, 3.0, 4);
    EXPECT_DOUBLE_EQ(r.getNormalized(), 0.25);
    // 0.99 has to reach the top value and 0.2 the second one. Cutting 0.99 * 4 and 0.2 * 4 down to
    // whole steps would give 5 and 2 instead.
    EXPECT_DOUBLE_EQ(r.toPlain(0.99), 6.0);
    EXPECT_DOUBLE_EQ(r.toPlain(0.2), 3.0);
    EXPECT_DOUBLE_EQ(r.toPlain(1e300), 6.0);  // no undefined conversion for huge values
    EXPECT_EQ(text(0.5, r), u"4");
    ParamValue v = 0.0;
    EXPECT_TRUE(r.fromString(u"5", v));
    EXPECT_DOUBLE_EQ(v, 0.75);
    EXPECT_FALSE(r.fromString(u"five", v));
}

TEST(Vst3Parameter, TitlesAreCutTo127Units) {
    // The title field has 128 units. The last one is kept for the terminator, without which a host
    // would read on into the fields behind the title.
    std::u16string longTitle(300, u'a');
    Parameter p(longTitle.c_str(), 3);
    EXPECT_EQ(length16(p.getInfo().title, 128), 127u);
}

TEST(Vst3ParameterContainer, FindsByPositionAndIdAndALaterIdWins) {
    // Positions follow the order of adding and keep both parameters that share id 7, so the count
    // is 3. The lookup by id answers one parameter per id, the one added last.
    ParameterContainer c;
    EXPECT_EQ(c.addParameter(nullptr), nullptr);
    EXPECT_EQ(c.addParameter(static_cast<const TChar*>(nullptr)), nullptr);
    Parameter* a = c.addParameter(u"A", nullptr, 0, 0.0, ParameterInfo::kCanAutomate, 7);
    Parameter* b = c.addParameter(u"B");  // takes the count as its id
    Parameter* a2 = c.addParameter(u"A2", nullptr, 0, 0.0, ParameterInfo::kCanAutomate, 7);
    EXPECT_EQ(c.getParameterCount(), 3);
    EXPECT_EQ(b->getInfo().id, 1u);
    EXPECT_EQ(c.getParameterByIndex(0), a);
    EXPECT_EQ(c.getParameterByIndex(-1), nullptr);
    EXPECT_EQ(c.getParameterByIndex(3), nullptr);
    EXPECT_EQ(c.getParameter(7), a2);
    EXPECT_EQ(c.getParameter(99), nullptr);
    // removeAll must empty the lookup by id together with the list, otherwise id 7 would still
    // lead to a removed parameter.
    c.removeAll();
    EXPECT_EQ(c.getParameterCount(), 0);
    EXPECT_EQ(c.getParameter(7), nullptr);
}

// Makes its own destruction visible: the destructor adds one to a counter that belongs to the
// test, so the counter has to outlive the object.
class TestObject : public FObject {
public:
    explicit TestObject(int* destroyed) : destroyed(destroyed) {}
    ~TestObject() override { ++*destroyed; }
    int* destroyed;
};

TEST(Vst3FObject, CountsReferencesAndAnswersItsIdentity) {
    int destroyed = 0;
    // A new object starts with one reference, so addRef answers 2 and the successful
    // queryInterface makes it 3. Three releases then count 2, 1, 0, and the destructor runs at the
    // last one and no earlier.
    auto* o = new TestObject(&destroyed);
    EXPECT_EQ(o->addRef(), 2u);
    void* unknown = nullptr;
    EXPECT_EQ(o->queryInterface(FUnknown::iid, &unknown), kResultOk);
    EXPECT_EQ(unknown, static_cast<void*>(o->unknownCast()));
    // The out pointer starts as a valid address, so the check can see that a refusal clears it. A
    // refusal adds no reference, as the counts below show.
    void* none = &destroyed;
    EXPECT_EQ(o->queryInterface(IComponent::iid, &none), kNoInterface);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(o->queryInterface(FUnknown::iid, nullptr), kInvalidArgument);
    EXPECT_EQ(o->release(), 2u);
    EXPECT_EQ(o->release(), 1u);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(o->release(), 0u);
    EXPECT_EQ(destroyed, 1);
}

// A component that restores its own state: the controller's state slots must not follow.
class StatefulEffect : public SingleComponentEffect {
public:
    // IComponent and IEditController both declare setState and getState with this signature. In a
    // class that derives from both, one override would fill both slots unless the base class keeps
    // the controller's pair apart.
    tresult PLUGIN_API setState(IBStream*) override { return kResultOk; }
    tresult PLUGIN_API getState(IBStream*) override { return kResultTrue; }
};

TEST(Vst3SingleComponentEffect, ComponentAndControllerStateSlotsAreSeparate) {
    auto* e = new StatefulEffect;
    MemoryStream stream;
    // One object called through two interfaces: the component pointer reaches the overrides above,
    // while the controller pointer must still get the base class's answer.
    IComponent* component = e;
    IEditController* controller = e;
    EXPECT_EQ(component->setState(&stream), kResultOk);
    EXPECT_EQ(controller->setState(&stream), kNotImplemented);
    EXPECT_EQ(controller->getState(&stream), kNotImplemented);
    EXPECT_EQ(controller->setComponentState(&stream), kNotImplemented);
    e->release();
}

TEST(Vst3SingleComponentEffect, OneIdentityThroughEveryInterface) {
    auto* e = new SingleComponentEffect;
    // Casts to different bases may give different addresses for one object, yet a host recognises
    // an object by its FUnknown pointer. So each of these has to lead to the same one.
    FUnknown* through[] = {static_cast<IComponent*>(e), static_cast<IAudioProcessor*>(e),
                           static_cast<IEditController*>(e), static_cast<IUnitInfo*>(e),
                           static_cast<IEditController2*>(e), static_cast<IProcessContextRequirements*>(e)};
    void* first = nullptr;
    ASSERT_EQ(through[0]->queryInterface(FUnknown::iid, &first), kResultOk);
    for (FUnknown* i : through) {
        void* u = nullptr;
        ASSERT_EQ(i->queryInterface(FUnknown::iid, &u), kResultOk);
        EXPECT_EQ(u, first);
        static_cast<FUnknown*>(u)->release();
    }
    void* p = &first;
    EXPECT_EQ(e->queryInterface(IConnectionPoint::iid, &p), kNoInterface);
    EXPECT_EQ(p, nullptr);
    // Each answer added a reference to the one count.
    EXPECT_EQ(e->addRef(), 3u);
    e->release();
    static_cast<FUnknown*>(first)->release();
    EXPECT_EQ(e->release(), 0u);
}

TEST(Vst3SingleComponentEffect, BusesAnswerBoundsAndFillTheirInfo) {
    auto* e = new SingleComponentEffect;
    // Buses are kept by media type and direction, so the event input and the audio output are each
    // index 0 of their own list. An unknown media type such as 7 counts no buses instead of
    // failing.
    e->addEventInput(u"MIDI", 16);
    e->addAudioOutput(u"Stereo", SpeakerArr::kStereo);
    EXPECT_EQ(e->getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(e->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(e->getBusCount(kAudio, kInput), 0);
    EXPECT_EQ(e->getBusCount(7, kInput), 0);
    BusInfo info{};
    ASSERT_EQ(e->getBusInfo(kAudio, kOutput, 0, info), kResultTrue);
    // The channel count of the audio bus follows from its speaker arrangement, two speakers for
    // kStereo; for the event bus below it is the 16 given to addEventInput.
    EXPECT_EQ(info.channelCount, 2);
    EXPECT_EQ(std::u16string(info.name), u"Stereo");
    EXPECT_EQ(info.flags, BusInfo::kDefaultActive);
    EXPECT_EQ(info.direction, kOutput);
    ASSERT_EQ(e->getBusInfo(kEvent, kInput, 0, info), kResultTrue);
    EXPECT_EQ(info.channelCount, 16);
    EXPECT_EQ(info.mediaType, kEvent);
    // Negative indices are refused instead of reaching the lists.
    EXPECT_EQ(e->getBusInfo(kAudio, kOutput, -1, info), kInvalidArgument);
    EXPECT_EQ(e->getBusInfo(kAudio, kOutput, 1, info), kInvalidArgument);
    EXPECT_EQ(e->activateBus(kAudio, kOutput, -1, 1), kInvalidArgument);
    EXPECT_EQ(e->activateBus(kAudio, kOutput, 0, 1), kResultTrue);
    SpeakerArrangement arr = 0;
    EXPECT_EQ(e->getBusArrangement(kOutput, -1, arr), kInvalidArgument);
    EXPECT_EQ(e->getBusArrangement(kOutput, 0, arr), kResultTrue);
    EXPECT_EQ(arr, SpeakerArr::kStereo);
    UnitID unit = 0;
    EXPECT_EQ(e->getUnitByBus(kEvent, kInput, -1, 0, unit), kInvalidArgument);
    e->release();
}

TEST(Vst3SingleComponentEffect, SetupIsStoredOnlyForAcceptedSampleSizes) {
    auto* e = new SingleComponentEffect;
    ProcessSetup setup{kRealtime, kSample64, 256, 96000.0};
    EXPECT_EQ(e->setupProcessing(setup), kResultFalse);  // the helper takes 32-bit only
    setup.symbolicSampleSize = kSample32;
    EXPECT_EQ(e->setupProcessing(setup), kResultOk);
    EXPECT_EQ(e->initialize(nullptr), kResultOk);
    EXPECT_EQ(e->initialize(nullptr), kResultFalse);  // once until terminate
    EXPECT_EQ(e->terminate(), kResultOk);
    EXPECT_EQ(e->initialize(nullptr), kResultOk);
    e->release();
}

TEST(Vst3EditController, KeepsTheHandlerAndItsSecondInterfaceUntilTerminate) {
    // The handler lives on the test's stack with one reference of its own. The controller has to
    // give back what it took before the handler goes out of scope, which the count of 1 after
    // terminate shows.
    lake::test::FakeHandler handler(true);
    auto* e = new SingleComponentEffect;
    ASSERT_EQ(e->initialize(nullptr), kResultOk);
    EXPECT_EQ(e->beginEdit(3), kResultFalse);  // no handler yet
    // setDirty belongs to the handler's second interface, so without one the answer is not
    // implemented rather than false.
    EXPECT_EQ(e->setDirty(true), kNotImplemented);
    EXPECT_EQ(e->setComponentHandler(&handler), kResultTrue);
    EXPECT_EQ(handler.refs, 3);  // one for each interface kept
    // Setting the handler that is already set must not pile up references: still 1 + 2.
    EXPECT_EQ(e->setComponentHandler(&handler), kResultTrue);
    EXPECT_EQ(handler.refs, 3);
    EXPECT_EQ(e->beginEdit(3), kResultTrue);
    EXPECT_EQ(e->setDirty(true), kResultTrue);
    // beginEdit and setDirty reached the handler in that order; the calls refused before the
    // handler was set left no entry.
    ASSERT_EQ(handler.log.size(), 2u);
    EXPECT_EQ(handler.log[1].what, 'd');
    e->terminate();
    EXPECT_EQ(handler.refs, 1);
    e->release();
}

TEST(Vst3IBStreamer, ReadsAndWritesInEitherByteOrder) {
    MemoryStream s;
    // Both streamers share one stream and its position, so the order of the calls is the layout: 4
    // bytes, 4 bytes, then 2 big-endian ones and 2 for the bool, 12 in all.
    IBStreamer little(&s, kLittleEndian);
    EXPECT_TRUE(little.writeInt32(0x4D534545));
    EXPECT_TRUE(little.writeFloat(1.5f));
    IBStreamer big(&s, kBigEndian);
    EXPECT_TRUE(big.writeInt16(0x0102));
    EXPECT_TRUE(little.writeBool(true));
    ASSERT_EQ(s.bytes.size(), 12u);
    // 0x4D534545 written lowest byte first is 45 45 53 4D, in characters "EESM".
    EXPECT_EQ(std::string(s.bytes.begin(), s.bytes.begin() + 4), "EESM");
    EXPECT_EQ(s.bytes[8], 0x01);
    EXPECT_EQ(s.bytes[9], 0x02);

    // The reads below must repeat the writes in the same sequence and with the same byte orders,
    // as nothing in the stream marks where a value begins.
    EXPECT_EQ(little.seek(0, IBStream::kIBSeekSet), 0);
    int32 magic = 0;
    float f = 0.0f;
    int16 h = 0;
    bool flag = false;
    EXPECT_TRUE(little.readInt32(magic));
    EXPECT_TRUE(little.readFloat(f));
    EXPECT_TRUE(big.readInt16(h));
    EXPECT_TRUE(little.readBool(flag));
    EXPECT_EQ(magic, 0x4D534545);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(h, 0x0102);
    EXPECT_TRUE(flag);
    EXPECT_EQ(little.tell(), 12);
}

TEST(Vst3IBStreamer, ShortReadsFailAndZeroTheTargetWithoutRewinding) {
    MemoryStream s;
    s.bytes = {1, 2, 3};
    // Three bytes cannot fill an int32. They are consumed all the same, so the position is 3 and
    // not back at 0, and the old 77 gives way to 0 rather than to a half-read number.
    IBStreamer r(&s);
    int32 v = 77;
    EXPECT_FALSE(r.readInt32(v));
    EXPECT_EQ(v, 0);
    EXPECT_EQ(r.tell(), 3);
    double d = 5.0;
    EXPECT_FALSE(r.readDouble(d));
    EXPECT_EQ(d, 0.0);
}

TEST(Vst3IBStreamer, RawTransfersContinueAfterAShortChunk) {
    MemoryStream s;
    s.bytes.assign(1000, 7);
    s.maxChunk = 64;  // a host stream that hands out at most 64 bytes per call
    IBStreamer r(&s);
    unsigned char buffer[1000] = {};
    // 1000 bytes in chunks of 64 take 15 full reads and one of 40. readRaw has to go on until it
    // has everything or a read delivers nothing, and it answers the number of bytes it got.
    EXPECT_EQ(r.readRaw(buffer, 1000), 1000);
    EXPECT_EQ(buffer[999], 7);
    EXPECT_EQ(r.readRaw(buffer, 10), 0);
    EXPECT_FALSE(r.skip(1));
    EXPECT_EQ(r.readRaw(buffer, -1), 0);

    MemoryStream w;
    // The stream takes 10 bytes in all: 8 of padding fit, then half of the int32. The failed write
    // leaves its 2 bytes behind, so a caller cannot treat it as not having happened.
    w.writeLimit = 10;
    IBStreamer writer(&w);
    EXPECT_TRUE(writer.pad(8));
    EXPECT_FALSE(writer.writeInt32(1));  // only 2 of 4 bytes fit
    EXPECT_EQ(w.bytes.size(), 10u);
}

// Counts the three messages an EditorView sends its controller, so that a missing one and a
// doubled one both show.
class CountingController : public EditController {
public:
    void editorAttached(EditorView*) override { ++attached; }
    void editorRemoved(EditorView*) override { ++removed; }
    void editorDestroyed(EditorView*) override { ++destroyed; }
    int attached = 0, removed = 0, destroyed = 0;
};

TEST(Vst3EditorView, HoldsItsControllerAndReportsItsLifeToIt) {
    auto* c = new CountingController;
    ViewRect start(0, 0, 1050, 732);
    auto* v = new EditorView(c, &start);
    EXPECT_EQ(c->addRef(), 3u);  // ours, the view's, this one
    c->release();
    ViewRect size;
    EXPECT_EQ(v->getSize(&size), kResultTrue);
    EXPECT_EQ(size.getWidth(), 1050);
    EXPECT_EQ(v->getSize(nullptr), kInvalidArgument);
    EXPECT_EQ(v->isPlatformTypeSupported(kPlatformTypeHWND), kNotImplemented);
    int parent = 0;
    EXPECT_EQ(v->attached(&parent, kPlatformTypeHWND), kResultOk);
    EXPECT_TRUE(v->isAttached());
    EXPECT_EQ(v->removed(), kResultOk);
    EXPECT_FALSE(v->isAttached());
    // The base view says it cannot be resized, yet onSize still stores the rectangle the host
    // gives it.
    EXPECT_EQ(v->canResize(), kResultFalse);
    ViewRect r(0, 0, 10, 10);
    EXPECT_EQ(v->onSize(&r), kResultTrue);
    EXPECT_EQ(v->getRect().getWidth(), 10);
    void* view = nullptr;
    EXPECT_EQ(v->queryInterface(IPlugView::iid, &view), kResultOk);
    EXPECT_EQ(view, static_cast<void*>(static_cast<IPlugView*>(v)));
    // The view has two references, from new and from queryInterface. The test's own reference
    // keeps the controller alive past the view's end, so its counters can still be read.
    v->release();
    EXPECT_EQ(v->release(), 0u);
    EXPECT_EQ(c->attached, 1);
    EXPECT_EQ(c->removed, 1);
    EXPECT_EQ(c->destroyed, 1);
    EXPECT_EQ(c->release(), 0u);
}

// Counts the calls of createEffect, to show which requests got as far as making an object.
int createdObjects = 0;
FUnknown* createEffect(void*) {
    ++createdObjects;
    // Returned through a base other than IComponent: the factory has to ask the object for the
    // wanted interface and cannot just pass this pointer on.
    return static_cast<IAudioProcessor*>(new SingleComponentEffect);
}
FUnknown* createNothing(void*) { return nullptr; }
// An exception must not leave the factory towards the host; createInstance turns this one into
// kInternalError.
FUnknown* createThrowing(void*) { throw std::runtime_error("no"); }

// The tag is the first number of the class id and the rest is fixed, so the same tag rebuilds the
// same id. The test below can ask for classInfo(1).cid without keeping the record.
PClassInfo2 classInfo(uint32 tag) {
    const FUID cid{tag, 2, 3, 4};
    return PClassInfo2(cid, PClassInfo::kManyInstances, "Audio Module Class", "Name", 0, "Fx", "", "1.0", "VST 3.8.1");
}

TEST(Vst3PluginFactory, AnswersEachRecordFormAndCreatesByClassId) {
    createdObjects = 0; // counted from here, also when the test program repeats
    auto* f = new CPluginFactory(PFactoryInfo("Vendor", "", "", 0));
    PFactoryInfo fi;
    EXPECT_EQ(f->getFactoryInfo(&fi), kResultOk);
    EXPECT_EQ(fi.flags, PFactoryInfo::kUnicode);
    EXPECT_EQ(f->getFactoryInfo(nullptr), kResultOk);

    EXPECT_FALSE(f->registerClass(static_cast<const PClassInfo2*>(nullptr), createEffect));
    const PClassInfo2 a = classInfo(1);
    EXPECT_TRUE(f->registerClass(&a, createEffect));
    PClassInfoW wide;
    wide.fromAscii(classInfo(9));
    EXPECT_TRUE(f->registerClass(&wide, createNothing));
    const PClassInfo2 t = classInfo(5);
    EXPECT_TRUE(f->registerClass(&t, createThrowing));
    EXPECT_EQ(f->countClasses(), 3);

    PClassInfo basic;
    EXPECT_EQ(f->getClassInfo(0, &basic), kResultOk);
    EXPECT_EQ(std::string(basic.name), "Name");
    EXPECT_EQ(f->getClassInfo(1, &basic), kResultFalse);  // a UTF-16-only class
    // The refused call also clears the record, so the name read from class 0 does not linger.
    EXPECT_EQ(basic.name[0], 0);
    EXPECT_EQ(f->getClassInfo(-1, &basic), kInvalidArgument);
    EXPECT_EQ(f->getClassInfo(3, &basic), kInvalidArgument);
    EXPECT_EQ(f->getClassInfo(0, nullptr), kInvalidArgument);
    PClassInfoW w;
    // The other direction works: a class registered with 8-bit text is widened for the Unicode
    // form.
    EXPECT_EQ(f->getClassInfoUnicode(0, &w), kResultOk);
    EXPECT_EQ(std::u16string(w.version), u"1.0");

    void* obj = &fi;
    EXPECT_EQ(f->createInstance(classInfo(1).cid, IComponent::iid, &obj), kResultOk);
    ASSERT_NE(obj, nullptr);
    // The object starts with one reference and the query adds the caller's. The factory must drop
    // the first, otherwise this release would answer 1.
    EXPECT_EQ(static_cast<IComponent*>(obj)->release(), 0u);  // only the caller's reference
    // This object is made first and then found to lack IPlugView, so it counts in createdObjects
    // too. That gives 2 at the end, as the requests after it never call createEffect.
    EXPECT_EQ(f->createInstance(classInfo(1).cid, IPlugView::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(f->createInstance(classInfo(9).cid, IComponent::iid, &obj), kNoInterface);
    EXPECT_EQ(f->createInstance(classInfo(5).cid, IComponent::iid, &obj), kInternalError);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(f->createInstance(classInfo(77).cid, IComponent::iid, &obj), kNoInterface);
    EXPECT_EQ(f->createInstance(nullptr, IComponent::iid, &obj), kInvalidArgument);
    EXPECT_EQ(createdObjects, 2);

    void* q = nullptr;
    EXPECT_EQ(f->queryInterface(IPluginFactory2::iid, &q), kResultOk);
    EXPECT_EQ(q, static_cast<void*>(static_cast<IPluginFactory3*>(f)));
    EXPECT_EQ(f->queryInterface(IComponent::iid, &q), kNoInterface);
    EXPECT_EQ(f->setHostContext(nullptr), kNotImplemented);
    EXPECT_EQ(f->release(), 1u);
    EXPECT_EQ(f->release(), 0u);
}

TEST(Vst3ModuleEntry, ExitBalancesEntriesAndRefusesExtraOnes) {
    // Entries are counted because a module can be entered more than once. The extra exit must
    // answer false and leave the count at zero; if it went below, the next entry and exit would no
    // longer pair up.
    EXPECT_TRUE(initModule());
    EXPECT_TRUE(initModule());
    EXPECT_TRUE(deinitModule());
    EXPECT_TRUE(deinitModule());
    EXPECT_FALSE(deinitModule());
    EXPECT_TRUE(initModule());
    EXPECT_TRUE(deinitModule());
}

} // namespace
