#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_core.h"
#include "engine/radio/tape.h"

namespace lake {
namespace {

std::shared_ptr<Tape> smallTape(const char* name) {
    auto t = std::make_shared<Tape>();
    t->name = name;
    return t;
}

class TapeExchangeTest : public ::testing::Test {
protected:
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    TapeExchange& x() { return engine->core->tapeExchange; }
    bool take() { return takeHandedOverTape(*engine->core); }
};

TEST_F(TapeExchangeTest, StartsEmptyWithItsSlots) {
    EXPECT_EQ(engine->getTape(), nullptr);
    EXPECT_EQ(x().uiSlot, 0);
    EXPECT_EQ(x().audioSlot, 2);
    EXPECT_EQ(x().sharedSlot.load(), 1);
    EXPECT_FALSE(take());
}

TEST_F(TapeExchangeTest, GetTapeAnswersBeforeTheAudioSideTakesOver) {
    auto a = smallTape("A");
    engine->setTape(a);
    EXPECT_EQ(engine->getTape(), a);
    EXPECT_TRUE(x().fresh());
    EXPECT_EQ(x().audioTape(), nullptr);
    EXPECT_TRUE(take());
    EXPECT_EQ(x().audioTape(), a.get());
    EXPECT_FALSE(x().fresh());
    EXPECT_FALSE(take());

    engine->setTape(nullptr); // no custom tape is a normal request
    EXPECT_EQ(engine->getTape(), nullptr);
    EXPECT_TRUE(take());
    EXPECT_EQ(x().audioTape(), nullptr);
}

// Two hand-overs before one block: only the newest reaches the audio side; the other is
// released by a later setTape, on the UI side.
TEST_F(TapeExchangeTest, OnlyTheNewestReachesTheAudioSide) {
    std::weak_ptr<Tape> first;
    {
        auto a = smallTape("A");
        first = a;
        engine->setTape(a);
    }
    auto b = smallTape("B");
    engine->setTape(b);
    EXPECT_FALSE(first.expired()); // still in the UI side's next slot
    EXPECT_TRUE(take());
    EXPECT_EQ(x().audioTape(), b.get());
    engine->setTape(smallTape("C"));
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(x().audioTape(), b.get()); // the audio side keeps B until it takes C
    EXPECT_TRUE(take());
    EXPECT_EQ(x().audioTape()->name, "C");
}

// The tape the audio side gives back stays alive in the shared slot; only a later setTape
// releases it.
TEST_F(TapeExchangeTest, TheAudioSideNeverReleasesATape) {
    std::weak_ptr<Tape> first;
    {
        auto a = smallTape("A");
        first = a;
        engine->setTape(a);
    }
    EXPECT_TRUE(take());
    engine->setTape(smallTape("B"));
    EXPECT_TRUE(take()); // A goes back to the shared slot
    EXPECT_FALSE(first.expired());
    engine->setTape(smallTape("C"));
    engine->setTape(smallTape("D"));
    EXPECT_TRUE(first.expired()); // released inside setTape
}

// A new custom tape restarts every radio that still plays the old one, clears the tick's
// radio tape and makes the block begin with a control tick; the other radios play on.
TEST_F(TapeExchangeTest, NewTapeRestartsRadiosOfTheOldOne) {
    auto a = smallTape("A");
    a->samples.assign(4800, 0.1f);
    a->prepare();
    engine->setTape(a);
    ASSERT_TRUE(take());

    Params p{};
    p[ParamId::RadioBlend] = 1.0f;
    const Tape* builtin = builtinTapes() + 3;
    EngineCore& core = *engine->core;
    core.voices[0].radio.configure(a.get(), p, 48000.0f, 220.0f, 0.5f, 48, 0.001f, 0.0f, 0.0f, 0.0f, 0.0);
    core.voices[5].radio.configure(builtin, p, 48000.0f, 220.0f, 0.5f, 48, 0.001f, 0.0f, 0.0f, 0.0f, 0.0);
    core.voices[9].radio.configure(a.get(), p, 48000.0f, 330.0f, 0.5f, 48, 0.001f, 0.0f, 0.0f, 0.0f, 0.0);
    for (int i = 0; i < 100; ++i) {
        float m = 0.0f, s = 0.0f;
        core.voices[0].radio.process(m, s);
    }
    const float held = core.voices[0].radio.lastDelta[0];
    core.radio.tickTape = a.get();
    core.samplesLeftInTick = 17;

    engine->setTape(smallTape("B"));
    EXPECT_EQ(core.voices[0].radio.tape, a.get()); // nothing changes before the block
    ASSERT_TRUE(take());
    EXPECT_EQ(core.voices[0].radio.tape, nullptr);
    EXPECT_EQ(core.voices[0].radio.fade, 1.0f);
    EXPECT_EQ(core.voices[0].radio.hold[0], held);
    EXPECT_EQ(core.voices[9].radio.tape, nullptr);
    EXPECT_EQ(core.voices[5].radio.tape, builtin);
    EXPECT_EQ(core.radio.tickTape, nullptr);
    EXPECT_EQ(core.samplesLeftInTick, 0);
    EXPECT_EQ(x().audioTape()->name, "B");
}

TEST(RadioTapeChoice, FollowsRadioOnBlendAndSource) {
    auto engine = std::make_unique<Engine>();
    TapeExchange& x = engine->core->tapeExchange;
    const Tape* builtins = builtinTapes();
    Params p{};
    p[ParamId::RadioOn] = 1.0f;
    p[ParamId::RadioBlend] = 1.0f;
    struct Case {
        float source;
        int builtin; // -1: the custom tape
    };
    const Case cases[] = {{0.0f, 0}, {-0.3f, 0}, {1.0f / 6, 1}, {0.5f, 3}, {0.74f, 4}, {0.76f, 5}, {0.95f, 6}, {1.0f, -1}, {7.0f, -1}};
    for (const Case& c : cases) {
        p[ParamId::RadioSource] = c.source;
        const Tape* expected = c.builtin < 0 || c.builtin == 6 ? nullptr : builtins + c.builtin;
        EXPECT_EQ(chooseRadioTape(p, x, builtins), expected) << c.source;
    }
    auto custom = std::make_shared<Tape>();
    engine->setTape(custom);
    takeHandedOverTape(*engine->core);
    p[ParamId::RadioSource] = 1.0f;
    EXPECT_EQ(chooseRadioTape(p, x, builtins), custom.get());

    p[ParamId::RadioSource] = 0.0f;
    p[ParamId::RadioOn] = 0.49f;
    EXPECT_EQ(chooseRadioTape(p, x, builtins), nullptr);
    p[ParamId::RadioOn] = 0.5f;
    p[ParamId::RadioBlend] = 0.0f;
    EXPECT_EQ(chooseRadioTape(p, x, builtins), nullptr);
}

// The UI thread hands over tapes while the audio thread takes them and reads them: the
// audio thread never frees one, never sees one go backwards, and never reads a freed one.
TEST(TapeExchangeThreadSafety, HandOverUnderTwoThreads) {
    auto engine = std::make_unique<Engine>();
    EngineCore& core = *engine->core;
    std::atomic<std::thread::id> audioId{};
    std::atomic<int> freedOnAudio{0};
    std::atomic<bool> done{false};
    auto release = [&](Tape* t) {
        if (std::this_thread::get_id() == audioId.load())
            freedOnAudio.fetch_add(1);
        delete t;
    };

    std::atomic<int> newestSeen{0};
    int takes = 0;
    bool ordered = true;
    bool intact = true;
    std::thread audio([&] {
        audioId.store(std::this_thread::get_id());
        while (!done.load()) {
            if (takeHandedOverTape(core)) {
                ++takes;
                if (const Tape* t = core.tapeExchange.audioTape()) {
                    const int id = std::stoi(t->name);
                    ordered = ordered && id > newestSeen.load();
                    newestSeen.store(id);
                    for (float v : t->samples)
                        intact = intact && v == static_cast<float>(id);
                }
            }
            if (const Tape* t = core.tapeExchange.audioTape())
                intact = intact && t->samples[7] == static_cast<float>(std::stoi(t->name));
        }
    });
    while (audioId.load() == std::thread::id{})
        std::this_thread::yield();

    constexpr int kTapes = 400;
    bool answered = true;
    for (int k = 1; k <= kTapes; ++k) {
        std::shared_ptr<Tape> t(new Tape(), release);
        t->name = std::to_string(k);
        t->samples.assign(64, static_cast<float>(k));
        engine->setTape(t);
        answered = answered && engine->getTape() == t;
        if (k % 50 == 0)
            engine->setTape(nullptr);
    }
    std::shared_ptr<Tape> last(new Tape(), release);
    last->name = std::to_string(kTapes + 1);
    last->samples.assign(64, static_cast<float>(kTapes + 1));
    engine->setTape(last);
    while (newestSeen.load() != kTapes + 1)
        std::this_thread::yield();
    done.store(true);
    audio.join();

    EXPECT_TRUE(answered);
    EXPECT_TRUE(ordered);
    EXPECT_TRUE(intact);
    EXPECT_GT(takes, 0);
    EXPECT_EQ(freedOnAudio.load(), 0);
    last.reset();
    engine.reset(); // the core releases the slots and the current tape here
    EXPECT_EQ(freedOnAudio.load(), 0);
}

} // namespace
} // namespace lake
