// KESP's audio side: the block algorithm watched through a recording engine, and the
// processor calls of the real object.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "tests/support/alloc_counter.h"
#include "plugin/host_block.h"
#include "plugin/kesp.h"
#include "vst3_fakes.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace lake::test;

namespace {

// Records every call the block algorithm makes, and renders a fixed pattern so copies and
// widening can be checked. Fixed storage: the recording itself allocates nothing.
struct RecordingEngine {
    // Takes the engine's place as a template argument, so its method names, its parameter order
    // and its params member have to match what processHostBlock uses.
    struct Call {
        // The push calls fill these fields by position, so a field inserted or moved here means
        // changing each of them.
        char kind;  // 't' transport, 'n' note on, 'f' note off, 'p' pressure, 'r' render
        int frames;
        int note, id, channel;
        float value;
        float watched;  // the watched parameter when the call was made
        double bpm, ppq;
        bool playing, positionValid;
    };

    void setHostTransport(double bpm, double ppq, bool playing, bool positionValid) {
        // Like the other recorders, this stores the watched parameter as it stands now. That
        // snapshot is how the tests see whether a change was applied before or after a call.
        push({'t', 0, 0, 0, 0, 0.0f, params[watched], bpm, ppq, playing, positionValid});
    }
    void noteOn(int note, float velocity, int id, int channel) {
        push({'n', 0, note, id, channel, velocity, params[watched], 0, 0, false, false});
    }
    void noteOff(int note, int id, int channel) { push({'f', 0, note, id, channel, 0.0f, params[watched], 0, 0, false, false}); }
    void notePressure(int note, int id, float pressure, int channel) {
        push({'p', 0, note, id, channel, pressure, params[watched], 0, 0, false, false});
    }
    void process(float* left, float* right, int frames) {
        push({'r', frames, 0, 0, 0, 0.0f, params[watched], 0, 0, false, false});
        // frame keeps counting from call to call, so the slices of a block join into one unbroken
        // pattern and a lost or repeated slice shows up in the samples.
        for (int i = 0; i < frames; ++i, ++frame) {
            // The NaN goes to the left channel only; the right one is zero in that mode, which the
            // silence test depends on.
            left[i] = output == Output::Pattern ? sampleAt(frame) : (output == Output::NaN ? std::nanf("") : 0.0f);
            right[i] = output == Output::Pattern ? -0.5f * sampleAt(frame) : 0.0f;
        }
    }
    // The remainder runs from 0 to 2000, so samples lie between -1 and just under 1. Frame 1 gives
    // 7919 % 2001 = 1916, and 1916 / 1000.3 - 1 is about 0.915. Since no whole remainder equals
    // 1000.3, no sample is zero and the pattern never counts as silence.
    static float sampleAt(unsigned f) { return static_cast<float>((f * 7919u) % 2001u) / 1000.3f - 1.0f; }

    void push(const Call& c) {
        // Calls past the capacity are dropped without notice, so a test that makes more than 256
        // calls would see a shortened list.
        if (count < kCapacity)
            calls[count++] = c;
    }
    // Builds a vector and therefore allocates; call it, like kindList, outside an AllocationScope.
    std::vector<int> renders() const {
        std::vector<int> r;
        for (int i = 0; i < count; ++i)
            if (calls[i].kind == 'r')
                r.push_back(calls[i].frames);
        return r;
    }
    std::vector<char> kindList() const {
        std::vector<char> k;
        for (int i = 0; i < count; ++i)
            k.push_back(calls[i].kind);
        return k;
    }

    enum class Output { Pattern, Silence, NaN };
    static constexpr int kCapacity = 256;
    lake::Params params{};
    Call calls[kCapacity];
    int count = 0;
    // Index into params, not a count. The tests send their changes to id 5 so that they show up in
    // the snapshots.
    int watched = 5;
    unsigned frame = 0;
    Output output = Output::Pattern;
};

// One host block: its buffers, bus and process data.
struct Block {
    // The fill value 9 lies outside the range of the test pattern, so a sample still at 9 was
    // never written.
    explicit Block(int frames, bool use64 = false, int channels = 2)
        : left(static_cast<size_t>(frames), 9.0f), right(left), left64(static_cast<size_t>(frames), 9.0), right64(left64) {
        ch32[0] = left.data();
        ch32[1] = right.data();
        ch64[0] = left64.data();
        ch64[1] = right64.data();
        // Only the reported count changes; both channel pointers are always set, so a one-channel
        // block still has a second buffer behind it.
        bus.numChannels = channels;
        // An arbitrary start value, so that a test can tell flags that were written from flags
        // left alone.
        bus.silenceFlags = 12345;
        // The two pointers share storage in the VST 3 bus structure, so only the one that matches
        // the sample size may be set.
        if (use64)
            bus.channelBuffers64 = ch64;
        else
            bus.channelBuffers32 = ch32;
        data.numSamples = frames;
        data.symbolicSampleSize = use64 ? kSample64 : kSample32;
        data.numOutputs = 1;
        data.outputs = &bus;
    }
    Block(const Block&) = delete;  // the bus points into the block itself
    Block& operator=(const Block&) = delete;

    // The order matters: the constructor copies right from left and right64 from left64, and
    // members are initialized in the order of their declaration.
    std::vector<float> left, right;
    std::vector<double> left64, right64;
    float* ch32[2];
    double* ch64[2];
    AudioBusBuffers bus{};
    ProcessData data;
};

TEST(HostBlock, RendersInSlicesOf512AfterTheTransport) {
    RecordingEngine e;
    Block b(1200);
    lake::processHostBlock(e, b.data);
    // 1200 frames are cut into 512 + 512 + 176.
    EXPECT_EQ(e.renders(), (std::vector<int>{512, 512, 176}));
    ASSERT_GT(e.count, 0);
    EXPECT_EQ(e.calls[0].kind, 't');
    // The block has no process context, so the engine is told tempo 0, stopped and no valid
    // position, and it is still told before the first render.
    EXPECT_EQ(e.calls[0].bpm, 0.0);
    EXPECT_FALSE(e.calls[0].playing);
    EXPECT_FALSE(e.calls[0].positionValid);
    for (int i = 0; i < 1200; ++i) {
        // The pattern runs on across frames 512 and 1024, which shows that each slice lands at its
        // own offset in the host's buffers.
        ASSERT_EQ(b.left[static_cast<size_t>(i)], RecordingEngine::sampleAt(static_cast<unsigned>(i))) << i;
        ASSERT_EQ(b.right[static_cast<size_t>(i)], -0.5f * RecordingEngine::sampleAt(static_cast<unsigned>(i)));
    }
    EXPECT_EQ(b.bus.silenceFlags, 0u);
}

TEST(HostBlock, PointsChangeTheValueBeforeTheirFrame) {
    RecordingEngine e;
    Block b(512);
    FakeQueue q(5, {{0, 0.1}, {64, 0.2}, {300, 0.3}});
    FakeChanges changes;
    changes.queues = {&q};
    b.data.inputParameterChanges = &changes;
    lake::processHostBlock(e, b.data);
    // The points cut the block at 64 and 300, giving 64, 300 - 64 = 236 and 512 - 300 = 212
    // frames. The point at frame 0 makes no empty render.
    EXPECT_EQ(e.renders(), (std::vector<int>{64, 236, 212}));
    std::vector<float> seen;
    for (int i = 0; i < e.count; ++i)
        if (e.calls[i].kind == 'r')
            seen.push_back(e.calls[i].watched);
    EXPECT_EQ(seen, (std::vector<float>{0.1f, 0.2f, 0.3f}));
}

TEST(HostBlock, ANoteStartsAtItsOffsetAfterThePointsThere) {
    RecordingEngine e;
    Block b(256);
    FakeQueue q(5, {{100, 0.75}});
    FakeChanges changes;
    changes.queues = {&q};
    FakeEvents events;
    events.events = {noteOn(100, 60, 0.8f, 7, 3)};
    b.data.inputParameterChanges = &changes;
    b.data.inputEvents = &events;
    lake::processHostBlock(e, b.data);
    // Point and note share frame 100, so one cut serves both: 100 frames, the new value, the note,
    // then the remaining 156.
    EXPECT_EQ(e.kindList(), (std::vector<char>{'t', 'r', 'n', 'r'}));
    EXPECT_EQ(e.renders(), (std::vector<int>{100, 156}));
    const auto& on = e.calls[2];
    EXPECT_EQ(on.note, 60);
    EXPECT_EQ(on.id, 7);
    EXPECT_EQ(on.channel, 3);
    EXPECT_EQ(on.value, 0.8f);
    EXPECT_EQ(on.watched, 0.75f);  // the note starts with the new value
}

TEST(HostBlock, NoteOffAndPressureReachTheEngineAndOtherEventsAreIgnored) {
    RecordingEngine e;
    Block b(64);
    FakeEvents events;
    Event data{};
    data.type = Event::kDataEvent;
    // The unsupported event stands between two supported ones, so the test also shows that it is
    // skipped and does not end the list.
    events.events = {noteOff(0, 61, 4, 2), data, pressure(0, 62, 0.4f, 5, 1)};
    b.data.inputEvents = &events;
    lake::processHostBlock(e, b.data);
    ASSERT_EQ(e.kindList(), (std::vector<char>{'t', 'f', 'p', 'r'}));
    EXPECT_EQ(e.calls[1].note, 61);
    EXPECT_EQ(e.calls[1].id, 4);
    EXPECT_EQ(e.calls[1].channel, 2);
    EXPECT_EQ(e.calls[2].note, 62);
    EXPECT_EQ(e.calls[2].id, 5);
    EXPECT_EQ(e.calls[2].value, 0.4f);
    EXPECT_EQ(e.calls[2].channel, 1);
}

TEST(HostBlock, ChangesAtOrPastTheEndApplyAfterTheLastFrame) {
    RecordingEngine e;
    Block b(256);
    // In a block of 256 the last frame is 255, so offset 256 is already past the end.
    FakeQueue atEnd(5, {{0, 0.1}, {256, 0.6}});
    FakeQueue pastEnd(0, {{1000, 0.9}});
    FakeChanges changes;
    changes.queues = {&atEnd, &pastEnd};
    FakeEvents events;
    events.events = {noteOn(256, 60, 1.0f), noteOn(999, 61, 1.0f)};
    b.data.inputParameterChanges = &changes;
    b.data.inputEvents = &events;
    lake::processHostBlock(e, b.data);
    // Late changes do not split the block: there is a single render of the whole block and both
    // notes follow it.
    EXPECT_EQ(e.kindList(), (std::vector<char>{'t', 'r', 'n', 'n'}));
    EXPECT_EQ(e.calls[1].watched, 0.1f);
    // The late point is applied before the late notes, so a note at the very end still starts with
    // the new value.
    EXPECT_EQ(e.calls[2].watched, 0.6f);
    EXPECT_EQ(e.calls[3].note, 61);
    EXPECT_EQ(e.params[0], 0.9f);
}

TEST(HostBlock, AnEmptyBlockAppliesEverythingAndRendersNothing) {
    RecordingEngine e;
    Block b(0);
    // With no frames, each offset lies at or past the end. The points are applied in order and the
    // last one, 0.3, stays.
    FakeQueue q(5, {{0, 0.1}, {10, 0.2}, {20, 0.3}});
    FakeChanges changes;
    changes.queues = {&q};
    FakeEvents events;
    // The negative offset is handled like one at the start: the note is passed on, not dropped.
    events.events = {noteOn(-5, 60, 1.0f), noteOn(0, 61, 1.0f), noteOn(5, 62, 1.0f)};
    b.data.inputParameterChanges = &changes;
    b.data.inputEvents = &events;
    lake::processHostBlock(e, b.data);
    EXPECT_EQ(e.kindList(), (std::vector<char>{'t', 'n', 'n', 'n'}));
    EXPECT_EQ(e.params[5], 0.3f);
    // No sample was written, so both channels are reported silent.
    EXPECT_EQ(b.bus.silenceFlags, 3u);
}

TEST(HostBlock, EventsOutOfOrderAreDispatchedAtOnce) {
    RecordingEngine e;
    Block b(512);
    FakeEvents events;
    // Rendering has already reached frame 200 when the note for 100 comes up. It cannot go back,
    // so that note is sent straight after the first, and the events keep the order of their list
    // instead of being sorted.
    events.events = {noteOn(200, 60, 1.0f), noteOn(100, 61, 1.0f), noteOn(300, 62, 1.0f)};
    b.data.inputEvents = &events;
    lake::processHostBlock(e, b.data);
    EXPECT_EQ(e.kindList(), (std::vector<char>{'t', 'r', 'n', 'n', 'r', 'n', 'r'}));
    EXPECT_EQ(e.renders(), (std::vector<int>{200, 100, 212}));
}

TEST(HostBlock, FailedFetchesEndTheirQueueOrTheEvents) {
    RecordingEngine e;
    Block b(512);
    // The last argument is the index of the point whose fetch fails. The queue ends there, so the
    // point at 128 is lost as well and 0.1 stays.
    FakeQueue stops(5, {{0, 0.1}, {64, 0.2}, {128, 0.3}}, 1);
    FakeQueue never(0, {{0, 0.4}}, 0);  // its first point cannot be fetched: not recorded
    FakeChanges changes;
    changes.queues = {&stops, &never};
    FakeEvents events;
    events.events = {noteOn(10, 60, 1.0f), noteOn(20, 61, 1.0f), noteOn(30, 62, 1.0f)};
    // The second event fails to load, which ends the events of this block: the note at 30 is never
    // sent and the remaining 502 frames are rendered in one piece.
    events.failAt = 1;
    b.data.inputParameterChanges = &changes;
    b.data.inputEvents = &events;
    lake::processHostBlock(e, b.data);
    EXPECT_EQ(e.kindList(), (std::vector<char>{'t', 'r', 'n', 'r'}));
    EXPECT_EQ(e.renders(), (std::vector<int>{10, 502}));
    EXPECT_EQ(e.params[5], 0.1f);
    EXPECT_EQ(e.params[0], 0.0f);
}

TEST(HostBlock, OnlyHostParametersChangeAndValuesAreClampedOrDropped) {
    RecordingEngine e;
    // A start value of 0.5 tells the outcomes apart: a dropped change leaves it, a clamped one
    // gives 0 or 1.
    e.params[5] = 0.5f;
    e.params[6] = 0.5f;
    e.params[7] = 0.5f;
    Block b(32);
    const double inf = std::numeric_limits<double>::infinity();
    FakeQueue point(81, {{0, 0.7}});     // a path point: internal
    FakeQueue tape(1381, {{0, 1.0}});    // Has tape: internal
    FakeQueue preset(13, {{0, 4.0 / 17.0}});
    FakeQueue huge(0, {{0, 1e300}});
    FakeQueue negative(1, {{0, -1e300}});
    FakeQueue nan(5, {{0, std::nan("")}});
    FakeQueue infinite(6, {{0, inf}});
    FakeQueue above(7, {{0, 1.5}});
    FakeQueue empty(2, {});
    FakeQueue outside(5000, {{0, 0.3}});
    FakeChanges changes;
    // The null entry and the empty queue sit among working ones, so they have to be skipped
    // without ending the loop. No value is checked for id 5000; the call only has to get past it.
    changes.queues = {&point, nullptr, &tape, &preset, &huge, &negative, &nan, &infinite, &above, &empty, &outside};
    b.data.inputParameterChanges = &changes;
    lake::processHostBlock(e, b.data);
    EXPECT_EQ(e.params[81], 0.0f);
    EXPECT_EQ(e.params[1381], 0.0f);
    EXPECT_EQ(e.params[13], static_cast<float>(4.0 / 17.0));
    EXPECT_EQ(e.params[0], 1.0f);
    EXPECT_EQ(e.params[1], 0.0f);
    // NaN and infinity are dropped and the old value stays, while the finite 1e300 and 1.5 are
    // clamped to 1.
    EXPECT_EQ(e.params[5], 0.5f);
    EXPECT_EQ(e.params[6], 0.5f);
    EXPECT_EQ(e.params[7], 1.0f);
}

TEST(HostBlock, AtMost93QueuesAreConsidered) {
    RecordingEngine e;
    Block b(16);
    std::vector<FakeQueue> queues;
    // changes keeps pointers to the elements, and without the reserve a growing vector would move
    // them and leave those pointers dangling.
    queues.reserve(100);
    FakeChanges changes;
    for (int i = 0; i < 100; ++i) {
        queues.emplace_back(5, std::vector<Point>{{0, i / 100.0}});
        changes.queues.push_back(&queues.back());
    }
    b.data.inputParameterChanges = &changes;
    lake::processHostBlock(e, b.data);
    // All the queues address id 5, so the last one considered decides. Indices 0 to 92 make 93
    // queues and leave 0.92; reading all hundred would leave 0.99.
    EXPECT_EQ(e.params[5], static_cast<float>(92 / 100.0));
}

TEST(HostBlock, TransportFlagsSelectWhatTheEngineIsTold) {
    const struct {
        uint32 state;
        double bpm, ppq;
        bool playing, positionValid;
    } cases[] = {
        {ProcessContext::kTempoValid | ProcessContext::kProjectTimeMusicValid | ProcessContext::kPlaying, 132.0, 8.5, true, true},
        {ProcessContext::kTempoValid, 132.0, 0.0, false, false},
        {ProcessContext::kPlaying, 0.0, 0.0, true, false},
        {ProcessContext::kProjectTimeMusicValid, 0.0, 8.5, false, true},
    };
    for (const auto& c : cases) {
        RecordingEngine e;
        Block b(8);
        ProcessContext ctx{};
        ctx.state = c.state;
        // Tempo and position are filled in for every row and only the state bits differ, so a
        // value without its flag must reach the engine as 0.
        ctx.tempo = 132.0;
        ctx.projectTimeMusic = 8.5;
        b.data.processContext = &ctx;
        lake::processHostBlock(e, b.data);
        EXPECT_EQ(e.calls[0].bpm, c.bpm) << c.state;
        EXPECT_EQ(e.calls[0].ppq, c.ppq) << c.state;
        EXPECT_EQ(e.calls[0].playing, c.playing) << c.state;
        EXPECT_EQ(e.calls[0].positionValid, c.positionValid) << c.state;
    }
}

TEST(HostBlock, SixtyFourBitOutputIsThirtyTwoBitWidened) {
    // Two engines, because the frame counter runs on between calls; both blocks have to start from
    // the pattern's first frame.
    RecordingEngine e32, e64;
    FakeQueue q(5, {{0, 0.2}, {100, 0.9}});
    FakeChanges changes;
    changes.queues = {&q};
    FakeEvents events;
    events.events = {noteOn(50, 60, 1.0f)};
    // 700 frames do not fit in one slice of 512, so the widening is also checked past the first
    // slice, besides the cuts at 50 and 100.
    Block b32(700), b64(700, true);
    b32.data.inputParameterChanges = b64.data.inputParameterChanges = &changes;
    b32.data.inputEvents = b64.data.inputEvents = &events;
    lake::processHostBlock(e32, b32.data);
    lake::processHostBlock(e64, b64.data);
    for (size_t i = 0; i < 700; ++i) {
        // Exact equality is right here, since a float converts to double without loss.
        ASSERT_EQ(b64.left64[i], static_cast<double>(b32.left[i])) << i;
        ASSERT_EQ(b64.right64[i], static_cast<double>(b32.right[i])) << i;
    }
    EXPECT_EQ(b64.left[0], 9.0f);  // the 32-bit buffers of a 64-bit block are not touched
    EXPECT_EQ(b64.bus.silenceFlags, 0u);
}

TEST(HostBlock, WithoutUsableChannelsTheBlockIsRenderedAndDiscarded) {
    for (int channels : {0, 1}) {
        RecordingEngine e;
        Block b(600, false, channels);
        lake::processHostBlock(e, b.data);
        // The engine still renders the full 600 frames, so its state moves on as if the output had
        // been used.
        EXPECT_EQ(e.renders(), (std::vector<int>{512, 88}));
        EXPECT_EQ(b.left[0], 9.0f);
        EXPECT_EQ(b.bus.silenceFlags, 3u);
    }
    RecordingEngine e;
    Block b(100);
    // The bus still reports two channels, but one pointer is null. The left buffer stays unwritten
    // as well: output goes to both channels or to neither.
    b.ch32[1] = nullptr;
    lake::processHostBlock(e, b.data);
    EXPECT_EQ(b.left[0], 9.0f);
    EXPECT_EQ(b.bus.silenceFlags, 3u);
    b.data.numOutputs = 0;  // no bus at all: nothing to flag
    b.bus.silenceFlags = 7;
    lake::processHostBlock(e, b.data);
    EXPECT_EQ(b.bus.silenceFlags, 7u);
    b.data.numOutputs = 1;
    b.data.outputs = nullptr;
    lake::processHostBlock(e, b.data);
    // The last render covers the full 100 frames, so even a null bus list does not stop the
    // engine.
    EXPECT_EQ(e.renders().back(), 100);
}

TEST(HostBlock, SilenceFlagsFollowTheSamplesWritten) {
    RecordingEngine quiet;
    quiet.output = RecordingEngine::Output::Silence;
    Block b(64);
    lake::processHostBlock(quiet, b.data);
    EXPECT_EQ(b.bus.silenceFlags, 3u);
    EXPECT_EQ(b.left[0], 0.0f);
    RecordingEngine broken;
    broken.output = RecordingEngine::Output::NaN;
    // The same block is used again with its flags at 3, so they have to be worked out afresh for
    // each call.
    lake::processHostBlock(broken, b.data);
    // The right channel is all zeros here, yet its flag is cleared too: the two flags are set or
    // cleared together, not per channel.
    EXPECT_EQ(b.bus.silenceFlags, 0u);  // a NaN is not silence
}

TEST(HostBlock, AllocatesNothing) {
    RecordingEngine e;
    Block b(2048);
    FakeQueue q(5, {{0, 0.1}, {64, 0.2}, {300, 0.3}});
    FakeChanges changes;
    changes.queues = {&q};
    FakeEvents events;
    events.events = {noteOn(100, 60, 0.8f), noteOff(900, 60)};
    b.data.inputParameterChanges = &changes;
    b.data.inputEvents = &events;
    // Counting starts only after the buffers, queues and event lists exist, so what is counted
    // comes from the call itself. The block is long enough to need several slices.
    AllocationScope scope;
    lake::processHostBlock(e, b.data);
    EXPECT_EQ(scope.count(), 0u);
}

// The real object.

class KespProcessing : public ::testing::Test {
protected:
    // The same life cycle as in the parameter tests: a fresh object per test, terminated before
    // its reference is released.
    void SetUp() override {
        k = new lake::KESP;
        ASSERT_EQ(k->initialize(nullptr), kResultOk);
    }
    void TearDown() override {
        k->terminate();
        k->release();
    }
    lake::KESP* k = nullptr;
};

TEST_F(KespProcessing, TakesOnlyOneStereoOutputAndNoInput) {
    SpeakerArrangement stereo = SpeakerArr::kStereo, mono = SpeakerArr::kMono;
    SpeakerArrangement two[2] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
    // The one accepted proposal is no input and a single stereo output; the proposals after it
    // each break one part of that.
    EXPECT_EQ(k->setBusArrangements(nullptr, 0, &stereo, 1), kResultTrue);
    EXPECT_EQ(k->setBusArrangements(nullptr, 0, &mono, 1), kResultFalse);
    EXPECT_EQ(k->setBusArrangements(nullptr, 0, two, 2), kResultFalse);
    EXPECT_EQ(k->setBusArrangements(&stereo, 1, &stereo, 1), kResultFalse);
    // Announces one output but passes no array, so the pointer has to be checked before it is
    // read.
    EXPECT_EQ(k->setBusArrangements(nullptr, 0, nullptr, 1), kResultFalse);
    EXPECT_EQ(k->setBusArrangements(nullptr, 0, nullptr, 0), kResultFalse);
    SpeakerArrangement arr = 0;
    EXPECT_EQ(k->getBusArrangement(kOutput, 0, arr), kResultTrue);
    EXPECT_EQ(arr, SpeakerArr::kStereo);  // a refused proposal changes nothing
}

TEST_F(KespProcessing, SampleSizesAndSetup) {
    EXPECT_EQ(k->canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_EQ(k->canProcessSampleSize(kSample64), kResultTrue);
    EXPECT_EQ(k->canProcessSampleSize(2), kResultFalse);
    // The tail lasts 180 seconds at the current rate: 180 * 44100 = 7938000, and after the setup
    // at 48 kHz 180 * 48000 = 8640000.
    EXPECT_EQ(k->getTailSamples(), 7938000u);  // 44.1 kHz until the first setup

    ProcessSetup setup{kRealtime, kSample64, 512, 48000.0};
    EXPECT_EQ(k->setupProcessing(setup), kResultOk);
    EXPECT_EQ(k->getTailSamples(), 8640000u);
    setup.sampleRate = 44100.0;
    setup.symbolicSampleSize = kSample32;
    EXPECT_EQ(k->setupProcessing(setup), kResultOk);
    EXPECT_EQ(k->engine.sampleRate(), 44100.0f);

    setup.symbolicSampleSize = 2;
    setup.sampleRate = 96000.0;
    // The sample size is refused before the new rate is taken over, so the engine and the tail
    // both stay at 44.1 kHz.
    EXPECT_EQ(k->setupProcessing(setup), kResultFalse);
    EXPECT_EQ(k->engine.sampleRate(), 44100.0f);
    EXPECT_EQ(k->getTailSamples(), 7938000u);

    setup.symbolicSampleSize = kSample32;
    setup.sampleRate = std::nan("");
    // A rate that is not a number counts as a bad argument, while an unknown sample size above is
    // only answered with kResultFalse. Both leave the earlier setup in force.
    EXPECT_EQ(k->setupProcessing(setup), kInvalidArgument);
    EXPECT_EQ(k->getTailSamples(), 7938000u);
}

TEST_F(KespProcessing, ActivationAndProcessingStateAlwaysSucceed) {
    // The calls follow the host's order: activate, start processing, stop processing, deactivate.
    EXPECT_EQ(k->setActive(true), kResultOk);
    EXPECT_EQ(k->setProcessing(true), kResultOk);
    EXPECT_EQ(k->setProcessing(false), kResultOk);
    EXPECT_EQ(k->setActive(false), kResultOk);
}

// Blocks of notes and parameter changes through the real engine, in both sample sizes.
void playBlocks(lake::KESP& k, bool use64, std::vector<double>& left, std::vector<double>& right, bool countAllocations) {
    ProcessSetup setup{kRealtime, use64 ? kSample64 : kSample32, 512, 48000.0};
    // An assertion that fails in this helper only leaves the helper; the calling test goes on with
    // whatever left and right hold.
    ASSERT_EQ(k.setupProcessing(setup), kResultOk);
    ASSERT_EQ(k.setActive(true), kResultOk);
    ASSERT_EQ(k.setProcessing(true), kResultOk);
    // All the blocks are built before counting starts, and each keeps its own output so that the
    // samples can be collected afterwards.
    std::vector<std::unique_ptr<Block>> blocks;
    for (int i = 0; i < 12; ++i)
        blocks.push_back(std::make_unique<Block>(700, use64));
    FakeQueue level(5, {{0, 0.9}, {300, 0.8}});
    FakeQueue light(0, {{64, 0.2}});
    FakeChanges changes;
    changes.queues = {&level, &light};
    FakeEvents events;
    // Ids 11 and 12 tell the notes apart. Only note 60 is released later, so note 67 gets no note
    // off and the remaining blocks still have a held note.
    events.events = {noteOn(100, 60, 0.8f, 11), noteOn(200, 67, 0.6f, 12)};
    FakeEvents release;
    release.events = {noteOff(10, 60, 11)};
    ProcessContext ctx{};
    ctx.state = ProcessContext::kTempoValid | ProcessContext::kPlaying | ProcessContext::kProjectTimeMusicValid;
    ctx.tempo = 120.0;
    // Results go into a plain array and are checked after the run, which keeps the test's own
    // assertions out of the counted section.
    tresult results[12];
    AllocationScope scope;
    for (size_t i = 0; i < blocks.size(); ++i) {
        Block& b = *blocks[i];
        b.data.processContext = &ctx;
        // Only the first block carries changes and the two notes; the later ones run on the state
        // they leave behind.
        if (i == 0) {
            b.data.inputParameterChanges = &changes;
            b.data.inputEvents = &events;
        }
        if (i == 6)
            b.data.inputEvents = &release;
        results[i] = k.process(b.data);
        // At 120 BPM and 48 kHz a quarter note lasts 24000 frames, so each block of 700 moves the
        // position on by about 0.029 quarters.
        ctx.projectTimeMusic += 700.0 / 24000.0;
    }
    // Read before the assertions and the push_back calls below, whose allocations would otherwise
    // be counted.
    const auto allocations = scope.count();
    if (countAllocations) {
        EXPECT_EQ(allocations, 0u);
    }
    for (tresult r : results)
        EXPECT_EQ(r, kResultOk);
    for (const auto& b : blocks)
        for (size_t i = 0; i < 700; ++i) {
            // Both sample sizes are gathered as doubles, so the caller can compare the two runs
            // directly.
            left.push_back(use64 ? b->left64[i] : b->left[i]);
            right.push_back(use64 ? b->right64[i] : b->right[i]);
        }
}

TEST_F(KespProcessing, SixtyFourBitEqualsThirtyTwoBitWidenedWithFiniteOutput) {
    // A second object is needed because rendering changes the engine's state; each run has to
    // begin from a fresh one.
    auto* other = new lake::KESP;
    ASSERT_EQ(other->initialize(nullptr), kResultOk);
    std::vector<double> l32, r32, l64, r64;
    playBlocks(*k, false, l32, r32, false);
    playBlocks(*other, true, l64, r64, false);
    ASSERT_EQ(l32.size(), l64.size());
    for (size_t i = 0; i < l32.size(); ++i) {
        // Checked apart from the equality below, because two equal infinities would pass it.
        ASSERT_TRUE(std::isfinite(l32[i]) && std::isfinite(r32[i])) << i;
        ASSERT_EQ(l64[i], l32[i]) << i;
        ASSERT_EQ(r64[i], r32[i]) << i;
    }
    // The last points of the first block, 0.8 and 0.2, are still in force after all twelve blocks.
    EXPECT_EQ(k->engine.params[5], 0.8f);
    EXPECT_EQ(k->engine.params[0], 0.2f);
    // The fixture looks after k only, so this object has to be ended here.
    other->terminate();
    other->release();
}

TEST_F(KespProcessing, ProcessingAllocatesNothing) {
    std::vector<double> l, r;
    l.reserve(12 * 700);
    r.reserve(12 * 700);
    // The last argument turns on the allocation check; the comparison test above passes false and
    // ignores the count.
    playBlocks(*k, false, l, r, true);
}

TEST_F(KespProcessing, OneChannelOutputIsRenderedAndReportedSilent) {
    Block b(1000, false, 1);
    // process is called without setupProcessing or setActive before it and still succeeds, on the
    // rate the object starts with.
    EXPECT_EQ(k->process(b.data), kResultOk);
    EXPECT_EQ(b.left[0], 9.0f);
    EXPECT_EQ(b.bus.silenceFlags, 3u);
}

} // namespace
