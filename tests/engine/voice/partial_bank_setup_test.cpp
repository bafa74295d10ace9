// The bank's setup and the voice tick to the bit: both kernels set the same partials and
// run, and what one voice leaves in the tick's context (the age terms, the body decay)
// serves the next voice only when its inputs are the same (two engines in the same state,
// one worked as the other's reference).
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_core.h"
#include "engine/presets.h"
#include "engine/voice/control_tick.h"
#include "engine/voice/partial_bank.h"
#include "engine/voice/voice.h"
#include "engine/voice/voice_synthesis.h"

namespace lake {
namespace {

// A chord held on preset 7 past its attacks: every voice has the same age.
std::unique_ptr<Engine> heldChord() {
    auto engine = std::make_unique<Engine>();
    Params p;
    loadPreset(p, 7);
    engine->params = p;
    engine->setSampleRate(48000.0);
    for (int k = 0; k < 4; ++k)
        engine->noteOn(48 + 5 * k, 0.8f, 10 + k, 0);
    std::vector<float> l(256), r(256);
    for (int i = 0; i < 20; ++i)
        engine->process(l.data(), r.data(), 256);
    return engine;
}

VoiceTickValues tickValues(float f) {
    VoiceTickValues t{};
    t.f = f;
    t.amp = 0.1f;
    t.env = 0.6f;
    t.a = 0.03f;
    t.s1 = 0.3f;
    t.s2 = -0.5f;
    t.hV = 0.1f;
    t.hP = -0.05f;
    t.dotTone = 0.4f;
    t.total[1] = 0.3f;
    t.total[2] = 0.5f;
    return t;
}

// Every byte of the partials and of the run up to its last member (not the padding after).
bool sameBank(const Voice& a, const Voice& b) {
    constexpr std::size_t runBytes = offsetof(PartialRun, stale) + sizeof(PartialRun::stale);
    return std::memcmp(a.partials, b.partials, sizeof a.partials) == 0 && std::memcmp(&a.run, &b.run, runBytes) == 0;
}

TEST(PartialBankSetup, BothKernelsSetTheSameBank) {
    if (!voiceKernelAvailable(VoiceKernel::Avx2))
        GTEST_SKIP() << "no AVX2";
    // Frequencies across the range: below the low fade, inside it, ordinary, partials past
    // the top fade and beyond half the rate (the rotation stops at 0.48 turns), and 0.
    const float frequencies[] = {3.0f, 12.0f, 220.0f, 1800.0f, 7000.0f, 30000.0f, 0.0f};
    const VoiceKernel best = voiceKernel();
    auto sse = heldChord(), avx = heldChord();
    for (float f : frequencies) {
        for (int k = 0; k < 4; ++k) {
            Voice& a = sse->core->voices[k];
            Voice& b = avx->core->voices[k];
            ASSERT_TRUE(a.active && b.active);
            a.glass = b.glass = 0.2f * static_cast<float>(k); // the stretch and the GLASS partials
            const VoiceTickValues t = tickValues(f * (1.0f + 0.25f * static_cast<float>(k)));
            TickContext ca{}, cb{};
            prepareTick(ca, *sse->core, sse->params, sse->params);
            prepareTick(cb, *avx->core, avx->params, avx->params);
            ASSERT_TRUE(setVoiceKernel(VoiceKernel::Sse2));
            setupPartialBank(a, t, ca);
            ASSERT_TRUE(setVoiceKernel(VoiceKernel::Avx2));
            setupPartialBank(b, t, cb);
            EXPECT_TRUE(sameBank(a, b)) << "f " << t.f << " voice " << k;
        }
    }
    setVoiceKernel(best);
}

// The partials are stored whole vectors at a time, each one's last lane over the partial
// after it: the last partial's must stop at the bank's end, and the field after the bank
// keeps its value with either kernel.
TEST(PartialBankSetup, StoresNothingPastTheLastPartial) {
    static_assert(offsetof(Voice, haasLeft) == offsetof(Voice, partials) + sizeof(Voice::partials),
                  "the ring follows the bank");
    const VoiceKernel best = voiceKernel();
    for (VoiceKernel kernel : {VoiceKernel::Sse2, VoiceKernel::Avx2}) {
        if (!setVoiceKernel(kernel))
            continue;
        auto engine = heldChord();
        Voice& v = engine->core->voices[0];
        const float mark = 12345.5f;
        v.haasLeft[0] = mark;
        TickContext c{};
        prepareTick(c, *engine->core, engine->params, engine->params);
        setupPartialBank(v, tickValues(330.0f), c);
        EXPECT_EQ(v.haasLeft[0], mark) << "kernel " << static_cast<int>(kernel);
        // and the partial the last lane of partial 7 ran over was stored after it
        EXPECT_EQ(v.partials[8].re, v.run.baseRe[8]) << "kernel " << static_cast<int>(kernel);
    }
    setVoiceKernel(best);
}

// The setup settles a rendered run itself: the same bank as the renderer's settle followed
// by a setup of the settled partials, wherever the run stopped (on a group's edge or inside
// a group, where the phasors take a power of the rotation).
TEST(PartialBankSetup, SettlesTheRunWhereverItStopped) {
    const std::int32_t offsets[] = {0, 1, 7, 8, 9, 23, 44, 48};
    const VoiceKernel best = voiceKernel();
    for (VoiceKernel kernel : {VoiceKernel::Sse2, VoiceKernel::Avx2}) {
        if (!setVoiceKernel(kernel))
            continue;
        for (std::int32_t offset : offsets) {
            auto own = heldChord(), settled = heldChord();
            for (int k = 0; k < 4; ++k) {
                Voice& a = own->core->voices[k];
                Voice& b = settled->core->voices[k];
                ASSERT_TRUE(a.active && b.active && a.run.live && b.run.live);
                for (Voice* v : {&a, &b}) {
                    v->run.offset = offset;
                    v->run.stale = 1;
                }
                const VoiceTickValues t = tickValues(150.0f * static_cast<float>(k + 1));
                TickContext ca{}, cb{};
                prepareTick(ca, *own->core, own->params, own->params);
                prepareTick(cb, *settled->core, settled->params, settled->params);
                setupPartialBank(a, t, ca);
                settlePartialBank(b);
                ASSERT_EQ(b.run.stale, 0);
                setupPartialBank(b, t, cb);
                EXPECT_EQ(a.run.stale, 0);
                EXPECT_TRUE(sameBank(a, b)) << "offset " << offset << " voice " << k;
            }
        }
    }
    setVoiceKernel(best);
}

TEST(PartialBankSetup, AgeTermsServeOnlyTheSameAgeAndSpray) {
    struct Step {
        int voice;
        float age;   // set before the setup
        float spray;
    };
    // In one tick's context: a repeated age, a new one, back to the first, the same age
    // with another Spray, and -0 after 0 (equal, but not the same bits).
    const Step steps[] = {{0, 0.5f, 0.3f}, {1, 0.5f, 0.3f}, {2, 0.75f, 0.3f}, {3, 0.5f, 0.3f},
                          {0, 0.5f, 0.9f}, {1, 0.0f, 0.9f}, {2, -0.0f, 0.9f}, {3, 1e-30f, 0.9f}};
    auto shared = heldChord(), fresh = heldChord();
    TickContext c{};
    prepareTick(c, *shared->core, shared->params, shared->params);
    int i = 0;
    for (const Step& s : steps) {
        Voice& a = shared->core->voices[s.voice];
        Voice& b = fresh->core->voices[s.voice];
        a.age = b.age = s.age;
        shared->params[ParamId::Spray] = fresh->params[ParamId::Spray] = s.spray;
        const VoiceTickValues t = tickValues(110.0f * static_cast<float>(s.voice + 1));
        setupPartialBank(a, t, c);
        TickContext own{};
        prepareTick(own, *fresh->core, fresh->params, fresh->params);
        setupPartialBank(b, t, own);
        EXPECT_TRUE(sameBank(a, b)) << "step " << i;
        ++i;
    }
}

// The comb of the harmonics is kept with the bits of the angle it was made from; the other
// engine forgets it before every setup, as a voice just back from rest would.
TEST(PartialBankSetup, CombServesOnlyTheSameAngleBits) {
    struct Step {
        float waterX;
        float x;       // the voice's lake position
        bool newComb;  // the angle's bits change, and with them the comb
    };
    const float x0 = 0.4f;
    const float nearX = std::nextafter(0.7f, 1.0f);
    // The same inputs twice; Water X moved far, then by one step of the float (the angle
    // moves by two); the position moved by one step (too little to move the angle: the
    // kept comb is right), then by a few; back to the start.
    const Step steps[] = {{0.3f, x0, true},
                          {0.3f, x0, false},
                          {0.7f, x0, true},
                          {nearX, x0, true},
                          {nearX, std::nextafter(x0, 1.0f), false},
                          {nearX, x0 + 1e-6f, true},
                          {0.3f, x0, true}};
    const VoiceKernel best = voiceKernel();
    for (VoiceKernel kernel : {VoiceKernel::Sse2, VoiceKernel::Avx2}) {
        if (!setVoiceKernel(kernel))
            continue;
        auto shared = heldChord(), fresh = heldChord();
        Voice& a = shared->core->voices[0];
        Voice& b = fresh->core->voices[0];
        auto setup = [&](const VoiceTickValues& t) {
            TickContext ca{}, cb{};
            prepareTick(ca, *shared->core, shared->params, shared->params);
            prepareTick(cb, *fresh->core, fresh->params, fresh->params);
            b.combMade = 0;
            setupPartialBank(a, t, ca);
            setupPartialBank(b, t, cb);
        };
        float before[12] = {};
        int i = 0;
        for (const Step& s : steps) {
            shared->params[ParamId::WaterX] = fresh->params[ParamId::WaterX] = s.waterX;
            a.position.x = b.position.x = s.x;
            setup(tickValues(220.0f));
            EXPECT_TRUE(sameBank(a, b)) << "step " << i;
            EXPECT_EQ(std::memcmp(a.comb, b.comb, sizeof a.comb), 0) << "step " << i;
            // Each new angle must show in the comb, or a stale comb would pass unseen.
            EXPECT_EQ(std::memcmp(before, b.comb, sizeof before) != 0, s.newComb) << "step " << i;
            std::memcpy(before, b.comb, sizeof before);
            ++i;
        }
        // A voice back at rest makes its comb again: spoil the kept one, rest, and set up
        // at the same angle.
        for (float& k : a.comb)
            k = 5.0f;
        a.init();
        b.init();
        for (Voice* v : {&a, &b}) {
            v->active = 1;
            v->position.x = x0;
        }
        setup(tickValues(220.0f));
        EXPECT_TRUE(sameBank(a, b)) << "after init";
        EXPECT_EQ(std::memcmp(a.comb, b.comb, sizeof a.comb), 0) << "after init";
    }
    setVoiceKernel(best);
}

TEST(PartialBankSetup, RunRowsSitOnCacheLines) {
    // The engine's voices are on the heap: its allocation must keep the run's alignment.
    auto engine = std::make_unique<Engine>();
    for (const Voice& v : engine->core->voices) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&v.run.powRe[0][0]) % 64, 0u);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&v.run.powIm[0][0]) % 64, 0u);
    }
}

TEST(VoiceTickMemo, BodyDecayServesOnlyTheSameExponent) {
    // Voices of one age in one tick's context: CORE (part of the decay's time) the same,
    // then another, then the first again; each against a tick with a context of its own.
    const float coreAmounts[] = {0.0f, 0.0f, 0.5f, 0.0f};
    auto shared = heldChord(), fresh = heldChord();
    TickContext c{};
    prepareTick(c, *shared->core, shared->params, shared->params);
    const float age = shared->core->voices[0].age; // before the tick moves it on
    for (int k = 0; k < 4; ++k) {
        Voice& a = shared->core->voices[k];
        Voice& b = fresh->core->voices[k];
        ASSERT_EQ(a.age, age) << "voice " << k;
        a.core = b.core = coreAmounts[k];
        tickVoice(*shared->core, a, c);
        TickContext own{};
        prepareTick(own, *fresh->core, fresh->params, fresh->params);
        tickVoice(*fresh->core, b, own);
        ASSERT_LT(a.decay, 1.0f) << "voice " << k; // past the attack: the decay runs
        EXPECT_EQ(std::memcmp(&a.decay, &b.decay, sizeof a.decay), 0) << "voice " << k;
        EXPECT_TRUE(sameBank(a, b)) << "voice " << k;
    }
}

} // namespace
} // namespace lake
