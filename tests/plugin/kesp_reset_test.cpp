// Deactivating the plug-in, or stopping its processing, silences a held note and its tails;
// each does so by itself, and a plain block boundary does not.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "plugin/kesp.h"
#include "tests/support/audio_measure.h"
#include "vst3_fakes.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace lake::test;

namespace {

// One 32-bit stereo host block.
struct Block {
    explicit Block(int frames) : left(static_cast<size_t>(frames)), right(left) {
        channels[0] = left.data();
        channels[1] = right.data();
        bus.numChannels = 2;
        bus.channelBuffers32 = channels;
        data.numSamples = frames;
        data.symbolicSampleSize = kSample32;
        data.numOutputs = 1;
        data.outputs = &bus;
    }
    Block(const Block&) = delete; // the bus points into the block itself
    Block& operator=(const Block&) = delete;
    std::vector<float> left, right;
    float* channels[2];
    AudioBusBuffers bus{};
    ProcessData data;
};

struct Played {
    double before = 0.0; // RMS of the left channel in the block before the switch
    double after = 0.0;  // and in the block after it
};

enum class Switch { None, Deactivate, StopProcessing, ActivateAgain, StartProcessingAgain };

// One held note, a few blocks to let it and its echoes sound, then the switch (and the
// plug-in started again as a host would), then one more block without any event.
Played holdNoteThen(Switch what) {
    auto* k = new lake::KESP;
    Played out;
    EXPECT_EQ(k->initialize(nullptr), kResultOk);
    ProcessSetup setup{kRealtime, kSample32, 4800, 48000.0};
    EXPECT_EQ(k->setupProcessing(setup), kResultOk);
    EXPECT_EQ(k->setActive(true), kResultOk);
    EXPECT_EQ(k->setProcessing(true), kResultOk);
    FakeEvents events;
    events.events = {noteOn(0, 57, 0.9f, 3)};
    for (int i = 0; i < 5; ++i) {
        auto b = std::make_unique<Block>(4800);
        if (i == 0)
            b->data.inputEvents = &events;
        EXPECT_EQ(k->process(b->data), kResultOk);
        if (i == 4)
            out.before = rms(b->left);
    }
    // Each switch alone: a host usually stops processing before deactivating, but either
    // call must silence the engine by itself.
    if (what == Switch::Deactivate) {
        EXPECT_EQ(k->setActive(false), kResultOk);
        EXPECT_EQ(k->setActive(true), kResultOk);
    } else if (what == Switch::ActivateAgain) {
        EXPECT_EQ(k->setActive(true), kResultOk);
    } else if (what == Switch::StartProcessingAgain) {
        EXPECT_EQ(k->setProcessing(true), kResultOk);
    } else if (what == Switch::StopProcessing) {
        EXPECT_EQ(k->setProcessing(false), kResultOk);
        EXPECT_EQ(k->setProcessing(true), kResultOk);
    }
    auto b = std::make_unique<Block>(4800);
    EXPECT_EQ(k->process(b->data), kResultOk);
    out.after = rms(b->left);
    k->terminate();
    k->release();
    return out;
}

TEST(KespReset, DeactivatingOrStoppingProcessingSilencesAHeldNote) {
    const Played held = holdNoteThen(Switch::None);
    EXPECT_GT(held.before, 0.01);
    EXPECT_GT(held.after, 0.5 * held.before); // the note is still held
    // Switching on what is already on does nothing.
    for (Switch s : {Switch::ActivateAgain, Switch::StartProcessingAgain})
        EXPECT_EQ(holdNoteThen(s).after, held.after) << int(s);
    for (Switch s : {Switch::Deactivate, Switch::StopProcessing}) {
        const Played p = holdNoteThen(s);
        EXPECT_NEAR(p.before, held.before, 1e-9 + 1e-6 * held.before) << int(s);
        EXPECT_LT(p.after, 1e-4 * held.before) << int(s);
    }
}

} // namespace
