// The block paths of the effects against their one-sample paths: the same samples and
// states to the bit, whatever the block sizes (chunk edges included), through the hold,
// the drain, waking and the other branches.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/fx/candle_fx.h"
#include "engine/fx/echo.h"
#include "engine/fx/shimmer_reverb.h"
#include "engine/fx/space_reverb.h"
#include "engine/params.h"

namespace lake {
namespace {

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Block sizes 1..300: single samples, chunk-sized runs and runs over several chunks.
int blockSize(std::mt19937& rng) {
    const int sizes[] = {1, 2, 3, 5, 63, 64, 65, 128, 200, 300};
    return sizes[std::uniform_int_distribution<int>(0, 9)(rng)];
}

void expectSameShimmerState(const ShimmerReverb& a, const ShimmerReverb& b) {
    EXPECT_EQ(a.hold, b.hold);
    EXPECT_TRUE(sameBits(a.follower, b.follower));
    for (int k = 0; k < 8; ++k) {
        EXPECT_TRUE(sameBits(a.damped[k], b.damped[k])) << k;
        EXPECT_EQ(a.lines[k].position, b.lines[k].position) << k;
        EXPECT_EQ(a.lines[k].buffer, b.lines[k].buffer) << k;
    }
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(a.allpasses[k].position, b.allpasses[k].position) << k;
        EXPECT_EQ(a.allpasses[k].buffer, b.allpasses[k].buffer) << k;
    }
    for (int s = 0; s < 2; ++s) {
        EXPECT_EQ(a.shifters[s].write, b.shifters[s].write);
        EXPECT_EQ(a.shifters[s].index, b.shifters[s].index);
        EXPECT_EQ(a.shifters[s].buffer, b.shifters[s].buffer);
    }
}

// Sound, silence long enough for the hold to run out (at 8 kHz, where an allpass is
// shorter than a chunk), shimmer 0 with and without input, and moving x and colour.
TEST(FxBlocks, ShimmerBlocksMatchSampleBySample) {
    for (float rate : {8000.0f, 48000.0f}) {
        SCOPED_TRACE(rate);
        auto one = std::make_unique<ShimmerReverb>();
        auto block = std::make_unique<ShimmerReverb>();
        one->setSampleRate(rate);
        block->setSampleRate(rate);
        std::mt19937 rng{7};
        std::uniform_real_distribution<float> noise{-0.6f, 0.6f};
        const int total = 8000 * 14;
        std::vector<float> l(total), r(total), x(total), c(total);
        for (int i = 0; i < total; ++i) {
            const int part = i / 1000;
            const bool quiet = (i > 20000 && i < 20000 + 8000 * 12) || part % 7 == 3;
            l[i] = quiet ? 0.0f : noise(rng);
            r[i] = quiet || part % 5 == 2 ? 0.0f : noise(rng);
            x[i] = part % 6 == 1 ? 0.0f : (part % 4 == 0 ? 1.0f : 0.5f + 0.45f * std::sin(0.001f * i));
            c[i] = part % 3 == 0 ? 0.54f : 0.5f + 0.5f * std::cos(0.0007f * i);
        }
        std::vector<float> bl = l, br = r;
        for (int i = 0; i < total; ++i)
            one->process(l[i], r[i], x[i], c[i]);
        for (int i = 0; i < total;) {
            const int n = std::min(blockSize(rng), total - i);
            block->processBlock(bl.data() + i, br.data() + i, x.data() + i, c.data() + i, n);
            i += n;
        }
        for (int i = 0; i < total; ++i) {
            ASSERT_TRUE(sameBits(l[i], bl[i])) << "sample " << i;
            ASSERT_TRUE(sameBits(r[i], br[i])) << "sample " << i;
        }
        expectSameShimmerState(*one, *block);
    }
}

// Sound and silence long enough to come to rest, at 8 kHz (the shortest lines) and 48 kHz,
// with moving amount and blend; the rest count must agree at every block edge.
TEST(FxBlocks, SpaceBlocksMatchSampleBySample) {
    for (float rate : {8000.0f, 48000.0f}) {
        SCOPED_TRACE(rate);
        SpaceReverb one, block;
        one.setSampleRate(rate);
        block.setSampleRate(rate);
        std::mt19937 rng{9};
        std::uniform_real_distribution<float> noise{-0.8f, 0.8f};
        // The last stretch: silence with the shortest decay, long enough to reach rest.
        const int sounding = 30000;
        const int total = sounding + static_cast<int>(6.0f * rate);
        std::vector<float> l(total), r(total), amount(total), blend(total);
        for (int i = 0; i < total; ++i) {
            const bool quiet = (i / 3000) % 3 == 2 || i >= sounding;
            l[i] = quiet ? (i % 2 ? 0.0f : -0.0f) : noise(rng);
            r[i] = quiet || (i / 500) % 5 == 1 ? 0.0f : noise(rng);
            amount[i] = i >= sounding ? 0.0f : 0.5f + 0.45f * std::sin(0.0003f * i);
            blend[i] = (i / 4000) % 2 || i >= sounding ? 0.0f : 0.5f + 0.5f * std::cos(0.0002f * i);
        }
        std::vector<float> tl(total), tr(total);
        for (int i = 0; i < total;) {
            const int n = std::min(blockSize(rng), total - i);
            block.processBlock(l.data() + i, r.data() + i, amount.data() + i, blend.data() + i, tl.data() + i,
                               tr.data() + i, n);
            for (int k = i; k < i + n; ++k) {
                float a, b;
                one.process(l[k], r[k], amount[k], blend[k], a, b);
                ASSERT_TRUE(sameBits(a, tl[k])) << "sample " << k;
                ASSERT_TRUE(sameBits(b, tr[k])) << "sample " << k;
            }
            ASSERT_EQ(one.silentRun, block.silentRun) << "after sample " << i + n;
            i += n;
        }
        EXPECT_TRUE(block.atRest());
        for (int k = 0; k < SpaceReverb::kLines; ++k) {
            EXPECT_TRUE(sameBits(one.states[k], block.states[k]));
            EXPECT_EQ(one.lines[k].position, block.lines[k].position);
            EXPECT_EQ(one.lines[k].buffer, block.lines[k].buffer);
        }
        for (int k = 0; k < SpaceReverb::kAllpasses; ++k) {
            EXPECT_EQ(one.allpasses[k].position, block.allpasses[k].position);
            EXPECT_EQ(one.allpasses[k].buffer, block.allpasses[k].buffer);
        }
        EXPECT_TRUE(sameBits(one.tiltLeft, block.tiltLeft));
        EXPECT_TRUE(sameBits(one.tiltRight, block.tiltRight));
    }
}

// The echo's block path against process: forward and reverse taps, time changes with
// their cross-fades, feedback, switching off (the fade-out and the reset within a block)
// and on again, with a configure call every 96 samples and blocks of any size between.
// At 8 kHz the ring (64112 frames) wraps before the echo is switched off.
TEST(FxBlocks, EchoBlocksMatchSampleBySample) {
    for (float rate : {48000.0f, 8000.0f}) {
        SCOPED_TRACE(rate);
        auto one = std::make_unique<Echo>();
        auto block = std::make_unique<Echo>();
        one->setSampleRate(rate);
        block->setSampleRate(rate);
        struct Stretch {
            float on, y, reverse, feedback, level, bpm;
            int ticks;
        };
        // At 20000 bpm a quarter beat is 36 frames at 48 kHz (16 at 8 kHz), shorter than a
        // block: the taps read frames written within it.
        const Stretch stretches[] = {
            {1.0f, 0.0f, 0.0f, 0.6f, 0.9f, 137.0f, 300},   // 2 beats forward, loud, fed back
            {1.0f, 0.5f, 1.0f, 0.8f, 0.7f, 137.0f, 300},   // a change to reverse: the cross-fade
            {1.0f, 1.0f, 1.0f, 0.3f, 0.8f, 137.0f, 200},   // another reverse time
            {1.0f, 1.0f, 0.0f, 0.9f, 0.8f, 20000.0f, 100}, // short forward
            {1.0f, 1.0f, 1.0f, 0.9f, 0.8f, 20000.0f, 100}, // short reverse
            {0.0f, 1.0f, 1.0f, 0.3f, 0.8f, 137.0f, 400},   // off: the fade-out and the reset
            {1.0f, 0.17f, 0.0f, 0.95f, 0.5f, 137.0f, 300}, // on again, empty
        };
        std::mt19937 rng{5};
        std::uniform_real_distribution<float> noise{-0.7f, 0.7f};
        Params p{};
        p[ParamId::EchoX] = 0.3f;
        constexpr int kTick = 96; // samples between configure calls
        for (const Stretch& st : stretches) {
            p[ParamId::EchoOn] = st.on;
            p[ParamId::EchoY] = st.y;
            p[ParamId::Reverse] = st.reverse;
            p[ParamId::Feedback] = st.feedback;
            p[ParamId::EchoLevel] = st.level;
            for (int tick = 0; tick < st.ticks; ++tick) {
                one->configure(p, st.bpm);
                block->configure(p, st.bpm);
                float l[kTick], r[kTick], bl[kTick], br[kTick], levels[kTick];
                for (int i = 0; i < kTick; ++i) {
                    l[i] = bl[i] = (tick / 20) % 3 == 2 ? 0.0f : noise(rng);
                    r[i] = br[i] = (tick / 30) % 4 == 1 ? 0.0f : noise(rng);
                }
                for (int i = 0; i < kTick;) {
                    const int n = std::min(blockSize(rng), kTick - i);
                    block->processBlock(bl + i, br + i, n, levels + i);
                    for (int k = i; k < i + n; ++k) {
                        one->process(l[k], r[k]);
                        ASSERT_TRUE(sameBits(l[k], bl[k])) << "tick " << tick << " sample " << k;
                        ASSERT_TRUE(sameBits(r[k], br[k])) << "tick " << tick << " sample " << k;
                        ASSERT_TRUE(sameBits(one->level, levels[k])) << "tick " << tick << " sample " << k;
                    }
                    i += n;
                }
            }
            EXPECT_EQ(one->writeIndex, block->writeIndex);
            EXPECT_EQ(one->filled, block->filled);
            EXPECT_EQ(one->silentRun, block->silentRun);
            EXPECT_EQ(one->current.phase, block->current.phase);
            EXPECT_TRUE(sameBits(one->fade, block->fade));
            for (int c = 0; c < 2; ++c) {
                EXPECT_TRUE(sameBits(one->lowpass[c], block->lowpass[c]));
                EXPECT_TRUE(sameBits(one->highpass[c], block->highpass[c]));
                EXPECT_TRUE(sameBits(one->meters[c], block->meters[c]));
                EXPECT_TRUE(sameBits(one->bouncePeak[c], block->bouncePeak[c]));
            }
        }
        EXPECT_GT(block->filled, 0);
    }
}

// Reverse taps with short grain cycles once the smoothers have settled, in blocks of every
// size from 1 up in turn, so that blocks and the stretches within them end on every phase
// of both grains, their restarts included: a cycle of 36 frames (blocks up to 40), and one
// of 144 (blocks up to 150, several stretches a block).
TEST(FxBlocks, ShortReverseGrainsMatchSampleBySample) {
    struct Case {
        float y;
        int delay, largestBlock, total;
    };
    for (const Case& c : {Case{1.0f, 36, 40, 40000}, Case{0.3f, 144, 150, 150000}}) {
        SCOPED_TRACE(c.delay);
        auto one = std::make_unique<Echo>();
        auto block = std::make_unique<Echo>();
        one->setSampleRate(48000.0f);
        block->setSampleRate(48000.0f);
        Params p{};
        p[ParamId::EchoOn] = 1.0f;
        p[ParamId::EchoY] = c.y;
        p[ParamId::Reverse] = 1.0f;
        p[ParamId::Feedback] = 0.7f;
        p[ParamId::EchoLevel] = 0.8f;
        p[ParamId::EchoX] = 0.6f;
        one->configure(p, 20000.0f);
        block->configure(p, 20000.0f);
        ASSERT_EQ(block->current.delay, c.delay);
        std::mt19937 rng{11};
        std::uniform_real_distribution<float> noise{-0.5f, 0.5f};
        std::vector<float> l(c.total), r(c.total), levels(c.total);
        for (int i = 0; i < c.total; ++i) {
            l[i] = noise(rng);
            r[i] = noise(rng);
        }
        std::vector<float> bl = l, br = r;
        for (int i = 0, size = 1; i < c.total; size = size % c.largestBlock + 1) {
            const int n = std::min(size, c.total - i);
            block->processBlock(bl.data() + i, br.data() + i, n, levels.data() + i);
            i += n;
        }
        for (int i = 0; i < c.total; ++i) {
            one->process(l[i], r[i]);
            ASSERT_TRUE(sameBits(l[i], bl[i])) << "sample " << i;
            ASSERT_TRUE(sameBits(r[i], br[i])) << "sample " << i;
        }
        EXPECT_EQ(one->current.phase, block->current.phase);
        EXPECT_EQ(one->silentRun, block->silentRun);
        for (int k = 0; k < 2; ++k) {
            EXPECT_TRUE(sameBits(one->meters[k], block->meters[k]));
            EXPECT_TRUE(sameBits(one->bouncePeak[k], block->bouncePeak[k]));
        }
    }
}

// body with each drive kernel this machine has, SSE2 first; the kernel chosen at start-up
// is taken again after.
template <class Body>
void forEachDriveKernel(Body body) {
    const bool avx2Before = driveAvx2Available();
    for (bool avx2 : {false, true}) {
        if (avx2 && !driveAvx2Available())
            continue;
        ASSERT_TRUE(setDriveAvx2(avx2));
        SCOPED_TRACE(avx2 ? "AVX2" : "SSE2");
        body();
    }
    setDriveAvx2(avx2Before);
}

void expectSameDrive(const CandleFx& a, const CandleFx& b) {
    EXPECT_TRUE(sameBits(a.inputPower, b.inputPower));
    EXPECT_TRUE(sameBits(a.outputPower, b.outputPower));
    EXPECT_TRUE(sameBits(a.gain, b.gain));
    for (int s = 0; s < 2; ++s) {
        EXPECT_TRUE(sameBits(a.stages[s].dc, b.stages[s].dc));
        EXPECT_TRUE(sameBits(a.stages[s].shaped, b.stages[s].shaped));
        EXPECT_TRUE(sameBits(a.stages[s].low, b.stages[s].low));
        EXPECT_TRUE(sameBits(a.stages[s].mid2350, b.stages[s].mid2350));
        EXPECT_TRUE(sameBits(a.stages[s].mid665, b.stages[s].mid665));
        EXPECT_TRUE(sameBits(a.stages[s].high1, b.stages[s].high1));
        EXPECT_TRUE(sameBits(a.stages[s].high2, b.stages[s].high2));
        EXPECT_TRUE(sameBits(a.stages[s].base[0], b.stages[s].base[0]));
        EXPECT_TRUE(sameBits(a.stages[s].base[1], b.stages[s].base[1]));
        for (int h = 0; h < 16; ++h)
            EXPECT_TRUE(sameBits(a.stages[s].history[h], b.stages[s].history[h]));
    }
}

// The drive on runs against drive on each pair: amounts through 0 and past 1, the hard
// knee, silent stretches (taken one pair at a time) and a single quiet channel.
TEST(FxBlocks, DriveRunsMatchDriveOnEachPair) {
    forEachDriveKernel([&] {
        auto one = std::make_unique<CandleFx>();
        auto run = std::make_unique<CandleFx>();
        one->setSampleRate(48000.0f);
        run->setSampleRate(48000.0f);
        std::mt19937 rng{21};
        std::uniform_real_distribution<float> noise{-1.2f, 1.2f};
        const int total = 60000;
        std::vector<float> l(total), r(total), amount(total), colour(total);
        for (int i = 0; i < total; ++i) {
            const int part = i / 1500;
            const bool quiet = part % 5 == 4 || (i > 40000 && i < 52000);
            l[i] = quiet ? 0.0f : noise(rng) * (part % 3 == 0 ? 0.01f : 1.0f);
            r[i] = quiet || part % 7 == 2 ? 0.0f : noise(rng);
            amount[i] = part % 9 == 5 ? 0.0f : 1.1f * std::fabs(std::sin(0.0002f * i));
            colour[i] = part % 4 == 1 ? -0.2f : 0.5f + 0.6f * std::sin(0.0005f * i);
        }
        std::vector<float> rl = l, rr = r;
        for (int i = 0; i < total;) {
            const int n = std::min(blockSize(rng), total - i);
            run->driveRun(rl.data() + i, rr.data() + i, amount.data() + i, colour.data() + i, n);
            i += n;
        }
        for (int i = 0; i < total; ++i) {
            one->drive(l[i], r[i], amount[i], colour[i]);
            ASSERT_TRUE(sameBits(l[i], rl[i])) << "sample " << i;
            ASSERT_TRUE(sameBits(r[i], rr[i])) << "sample " << i;
        }
        expectSameDrive(*one, *run);
    });
}

// The candle through lit, unlit (fade out, drain to its end), waking, drive 0 and above
// the hard knee, FX Y 1, a path, and stretches of silence, with both drive kernels.
TEST(FxBlocks, CandleBlocksMatchSampleBySample) {
    struct Scene {
        float on, bypass, drive, y, colour, mix, path; // path < 0: none
        int frames;
    };
    const Scene scenes[] = {
        {1, 0, 0.48f, 0.49f, 0.54f, 0.82f, -1, 6000},
        // Settled, then one smoother at a time moves while the others stay.
        {1, 0, 0.48f, 0.8f, 0.54f, 0.82f, -1, 3000},  {1, 0, 0.48f, 0.8f, 0.1f, 0.82f, -1, 3000},
        {1, 0, 0.48f, 0.8f, 0.1f, 0.5f, -1, 3000},    {1, 0, 0.3f, 0.8f, 0.1f, 0.5f, -1, 3000},
        {1, 0, 0.95f, 0.1f, 1.0f, 1.0f, -1, 6000},
        {1, 0, 0.0f, 0.3f, 0.0f, 0.7f, -1, 3000},     {1, 0, 0.8f, 1.0f, 0.3f, 0.6f, -1, 3000},
        {0, 0, 0.8f, 0.4f, 0.3f, 0.6f, -1, 8000 * 13}, {1, 0, 0.6f, 0.2f, 0.7f, 0.9f, 0.3f, 5000},
        {1, 1, 0.6f, 0.2f, 0.7f, 0.9f, -1, 4000},     {1, 0, 0.75f, 0.05f, 0.2f, 0.5f, 0.9f, 5000},
    };
    forEachDriveKernel([&] {
        auto one = std::make_unique<CandleFx>();
        auto block = std::make_unique<CandleFx>();
        for (CandleFx* fx : {one.get(), block.get()}) {
            fx->setSampleRate(8000.0f);
            fx->shimmer.setSampleRate(8000.0f);
        }
        Params p{};
        std::mt19937 rng{3};
        std::uniform_real_distribution<float> noise{-0.7f, 0.7f};
        one->reset(p);
        block->reset(p);
        int at = 0;
        for (const Scene& s : scenes) {
            p[ParamId::FxOn] = s.on;
            p[ParamId::FxBypass] = s.bypass;
            p[ParamId::FxDrive] = s.drive;
            p[ParamId::FxY] = s.y;
            p[ParamId::FxColor] = s.colour;
            p[ParamId::FxMix] = s.mix;
            const bool follow = s.path >= 0.0f;
            const PointXY path{s.path, 1.0f - s.path};
            for (int done = 0; done < s.frames;) {
                const int n = std::min(blockSize(rng), s.frames - done);
                std::vector<float> l(n), r(n), mix(n), x(n), y(n);
                for (int i = 0; i < n; ++i) {
                    const bool quiet = ((at + done + i) / 700) % 4 == 3;
                    l[i] = quiet ? 0.0f : noise(rng);
                    r[i] = quiet ? 0.0f : noise(rng);
                }
                std::vector<float> bl = l, br = r;
                block->processBlock(bl.data(), br.data(), n, p, follow, path, mix.data(), x.data(), y.data());
                for (int i = 0; i < n; ++i) {
                    one->process(l[i], r[i], p, follow, path);
                    ASSERT_TRUE(sameBits(l[i], bl[i])) << "sample " << at + done + i;
                    ASSERT_TRUE(sameBits(r[i], br[i])) << "sample " << at + done + i;
                    ASSERT_TRUE(sameBits(mix[i], one->mix));
                    ASSERT_TRUE(sameBits(x[i], one->position.x));
                    ASSERT_TRUE(sameBits(y[i], one->position.y));
                }
                done += n;
            }
            at += s.frames;
            EXPECT_EQ(one->drainLeft, block->drainLeft);
            EXPECT_TRUE(sameBits(one->colour, block->colour));
            expectSameDrive(*one, *block);
            expectSameShimmerState(one->shimmer, block->shimmer);
        }
    });
}

} // namespace
} // namespace lake
