// processBlock reads the grains grain by grain over many samples and mixes them in one
// pass; however a tick's samples are cut into blocks, and with either kernel (four lanes
// or eight), it must give what process gives sample by sample, to the bit, through grain
// restarts, tape changes and their fades, BLEND and FOG changes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/params.h"
#include "engine/radio/radio_voice.h"
#include "engine/radio/tape.h"
#include "engine/voice/voice_synthesis.h"
#include "tests/support/alloc_counter.h"

namespace lake {
namespace {

std::unique_ptr<Tape> makeCustom(int count, double hz) {
    std::vector<float> v(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        v[static_cast<std::size_t>(i)] = static_cast<float>(0.5 * std::sin(6.283185307179586 * hz * i / 48000.0));
    auto t = std::make_unique<Tape>();
    EXPECT_TRUE(t->importSamples(std::move(v)));
    return t;
}

struct Case {
    const char* name;
    int tape;         // builtin index, or -1 for the custom tape
    float fog;
    float blend;
    float tune;       // Radio tune (0.5: none)
    float frequency;
};

// Puts the process-wide kernel back as it was.
struct KernelScope {
    VoiceKernel saved = voiceKernel();
    ~KernelScope() { setVoiceKernel(saved); }
};

// Plays every case with processBlock in blocks of many lengths against process; returns
// what processBlock gave, all cases in a row (mid and side interleaved).
std::vector<float> expectCutsGiveProcess(const char* kernelName) {
    std::vector<float> taken;
    // Samples between ticks, and the lengths of the blocks a tick is cut into.
    const int ticks[] = {48, 64, 1, 130, 5, 17, 200, 3, 47, 96};
    const int cuts[] = {1, 2, 3, 4, 5, 7, 8, 13, 16, 31, 63, 64, 65, 200};
    const Case cases[] = {
        {"brass without fog", 0, 0.0f, 1.0f, 0.5f, 220.0f},
        {"vowel with fog", 1, 0.7f, 1.0f, 0.5f, 330.0f},
        {"wire with fog, half blend", 2, 0.4f, 0.6f, 0.5f, 110.0f},
        {"fog, high and fast", 3, 1.0f, 1.0f, 1.0f, 880.0f},
        {"short custom tape, fast", -1, 0.8f, 0.8f, 1.0f, 1500.0f},
        {"short custom tape, slow", -1, 0.3f, 1.0f, 0.0f, 60.0f},
    };
    const auto custom = makeCustom(3000, 440.0);
    const float sr = 48000.0f;
    for (const Case& c : cases) {
        const Tape* tape = c.tape < 0 ? custom.get() : &builtinTapes()[c.tape];
        const Tape* other = &builtinTapes()[(c.tape + 5) % kBuiltinTapeCount];
        auto one = std::make_unique<RadioVoice>();
        auto block = std::make_unique<RadioVoice>();
        Params p{};
        p[ParamId::RadioPan] = 0.3f;
        p[ParamId::RadioProximity] = 0.45f;
        p[ParamId::RadioScan] = 0.5f;
        p[ParamId::RadioTune] = c.tune;
        int n = 0, cut = 0, first = -1;
        double age = 0.0;
        for (int tick = 0; tick < 240; ++tick) {
            const int len = ticks[tick % 10];
            age += len / 48000.0;
            // Stretches of another tape (a cross-fade while it plays), of none (the fade
            // alone), FOG off and on (grains reseeded) and BLEND moving.
            const int phase = tick % 80;
            const Tape* now = phase < 40 ? tape : (phase < 50 ? other : (phase < 56 ? nullptr : tape));
            p[ParamId::RadioFog] = (tick / 30) % 2 ? 0.0f : c.fog;
            p[ParamId::RadioBlend] = (tick / 13) % 2 ? c.blend : 1.0f;
            const float hw = static_cast<float>(0.1 * std::sin(0.05 * tick));
            for (RadioVoice* r : {one.get(), block.get()})
                r->configure(now, p, sr, c.frequency, 0.3f, len, static_cast<float>(age), hw, 0.5f, 0.2f, 0.0);
            std::vector<float> mid1(static_cast<std::size_t>(len)), side1(mid1.size());
            for (int i = 0; i < len; ++i) {
                mid1[static_cast<std::size_t>(i)] = static_cast<float>(0.1 * std::sin(0.0288 * (n + i)));
                side1[static_cast<std::size_t>(i)] = static_cast<float>(0.03 * std::sin(0.011 * (n + i)));
            }
            std::vector<float> mid2 = mid1, side2 = side1;
            for (int i = 0; i < len && one->sounding(); ++i)
                one->process(mid1[static_cast<std::size_t>(i)], side1[static_cast<std::size_t>(i)]);
            for (int i = 0; i < len;) {
                int m = cuts[cut++ % 14];
                m = m < len - i ? m : len - i;
                block->processBlock(mid2.data() + i, side2.data() + i, m);
                i += m;
            }
            for (int i = 0; i < len && first < 0; ++i)
                if (std::memcmp(&mid1[static_cast<std::size_t>(i)], &mid2[static_cast<std::size_t>(i)], 4) != 0 ||
                    std::memcmp(&side1[static_cast<std::size_t>(i)], &side2[static_cast<std::size_t>(i)], 4) != 0)
                    first = n + i;
            for (std::size_t i = 0; i < mid2.size(); ++i) {
                taken.push_back(mid2[i]);
                taken.push_back(side2[i]);
            }
            n += len;
        }
        EXPECT_EQ(first, -1) << kernelName << ", " << c.name << ": first differing sample";
        // The state left behind matches too, so the next tick starts the same.
        EXPECT_EQ(block->samplePos, one->samplePos) << kernelName << ", " << c.name;
        EXPECT_EQ(block->tablePhase, one->tablePhase) << kernelName << ", " << c.name;
        EXPECT_EQ(block->gain, one->gain) << kernelName << ", " << c.name;
        EXPECT_EQ(block->seed, one->seed) << kernelName << ", " << c.name;
        EXPECT_EQ(block->lastDelta[0], one->lastDelta[0]) << kernelName << ", " << c.name;
        EXPECT_EQ(block->lastDelta[1], one->lastDelta[1]) << kernelName << ", " << c.name;
        for (int g = 0; g < 4; ++g) {
            EXPECT_EQ(block->grains[g].pos, one->grains[g].pos) << kernelName << ", " << c.name << " grain " << g;
            EXPECT_EQ(block->grains[g].phase, one->grains[g].phase) << kernelName << ", " << c.name << " grain " << g;
        }
    }
    return taken;
}

TEST(RadioBlock, AnyCutGivesTheSamplesOfProcess) {
    KernelScope scope;
    std::vector<float> taken[2];
    for (const VoiceKernel kernel : {VoiceKernel::Sse2, VoiceKernel::Avx2}) {
        if (!setVoiceKernel(kernel))
            continue;
        const bool wide = kernel == VoiceKernel::Avx2;
        taken[wide] = expectCutsGiveProcess(wide ? "AVX2" : "SSE2");
    }
    // process itself takes its wavetable and one-shot reads from the kernel's run, so the
    // kernels are also held to each other.
    if (taken[1].empty())
        return; // no AVX2 on this processor
    ASSERT_EQ(taken[0].size(), taken[1].size());
    EXPECT_EQ(std::memcmp(taken[0].data(), taken[1].data(), taken[0].size() * sizeof(float)), 0);
}

// Reads that run off the end of the sample: the eight-lane reads drop their range masks
// only where every lane of a stretch lies inside, so whichever lane of a pass first meets
// the last pair, the samples are what one-sample reads give. The rates are exactly 1, so
// some position falls exactly on the limit.
TEST(RadioBlock, ReadsRunningOffTheSampleGiveOneSampleReads) {
    KernelScope scope;
    Tape tape;
    tape.samples.resize(1200);
    for (std::size_t i = 0; i < tape.samples.size(); ++i)
        tape.samples[i] = static_cast<float>(0.4 * std::sin(0.05 * static_cast<double>(i)) + 0.1);
    tape.prepare();
    const double limit = static_cast<double>(tape.samples.size() - 1);
    Params p{};
    p[ParamId::RadioFog] = 0.6f;
    p[ParamId::RadioBlend] = 1.0f;
    p[ParamId::RadioTune] = 0.5f;
    p[ParamId::RadioScan] = 0.5f;
    p[ParamId::RadioProximity] = 0.5f;
    p[ParamId::RadioPan] = 0.5f;
    constexpr int kLen = 64;
    // The one-shot's and the grains' distances from the limit at the start of the pass.
    for (int k = 0; k < kLen; ++k) {
        const auto play = [&](VoiceKernel kernel, bool block, float* mid, float* side) {
            if (!setVoiceKernel(kernel))
                return false;
            auto r = std::make_unique<RadioVoice>();
            r->configure(&tape, p, 48000.0f, tape.basePitch, 0.5f, kLen, 0.01f, 0.0f, 0.3f, 0.0f, 0.0);
            EXPECT_EQ(r->sampleInc, 1.0f);
            r->samplePos = limit - k;
            for (int g = 0; g < 4; ++g) {
                Grain& grain = r->grains[g];
                grain.pos = limit - k - 3 * g;
                grain.rate = 1.0f;
                grain.phase = 0.2f + 0.1f * static_cast<float>(g);
                r->setLanes(g);
            }
            for (int i = 0; i < kLen; ++i) {
                mid[i] = 0.01f * static_cast<float>(i % 7);
                side[i] = -0.02f;
            }
            if (block) {
                r->processBlock(mid, side, kLen);
            } else {
                for (int i = 0; i < kLen; ++i)
                    r->process(mid[i], side[i]);
            }
            EXPECT_GT(r->samplePos, limit);
            return true;
        };
        float refMid[kLen], refSide[kLen];
        ASSERT_TRUE(play(VoiceKernel::Sse2, false, refMid, refSide));
        for (const VoiceKernel kernel : {VoiceKernel::Sse2, VoiceKernel::Avx2}) {
            for (const bool block : {false, true}) {
                float mid[kLen], side[kLen];
                if (!play(kernel, block, mid, side))
                    continue;
                EXPECT_EQ(std::memcmp(mid, refMid, sizeof mid), 0)
                    << "offset " << k << (kernel == VoiceKernel::Avx2 ? ", AVX2" : ", SSE2")
                    << (block ? ", block" : ", one by one");
                EXPECT_EQ(std::memcmp(side, refSide, sizeof side), 0) << "offset " << k;
            }
        }
    }
}

// A grain whose window ends at any sample of a pass (the first after its start, either side
// of a group of eight, the last, just past it) restarts there in a block as one by one.
// Each case puts one grain half a step short of 1 that many samples ahead; the others are
// far from their end.
TEST(RadioBlock, ARestartAtAnySampleOfAPassGivesTheSamplesOfProcess) {
    KernelScope scope;
    Params p{};
    p[ParamId::RadioFog] = 0.7f;
    p[ParamId::RadioBlend] = 1.0f;
    p[ParamId::RadioTune] = 0.5f;
    p[ParamId::RadioScan] = 0.5f;
    p[ParamId::RadioProximity] = 0.4f;
    p[ParamId::RadioPan] = 0.6f;
    const Tape* tape = &builtinTapes()[1];
    for (const VoiceKernel kernel : {VoiceKernel::Sse2, VoiceKernel::Avx2}) {
        if (!setVoiceKernel(kernel))
            continue;
        for (const int n : {13, 48, 64}) {
            for (const int at : {1, 2, 7, 8, 9, n - 2, n - 1, n, n + 1}) {
                for (const int ending : {0, 3}) {
                    std::unique_ptr<RadioVoice> r[2];
                    float mid[2][64], side[2][64];
                    for (int v = 0; v < 2; ++v) {
                        r[v] = std::make_unique<RadioVoice>();
                        r[v]->configure(tape, p, 48000.0f, 247.0f, 0.4f, n, 0.2f, 0.05f, 0.3f, 0.1f, 0.0);
                        for (int g = 0; g < 4; ++g) {
                            Grain& grain = r[v]->grains[g];
                            grain.phase = g == ending ? 1.0f - (static_cast<float>(at) - 0.5f) * grain.phaseInc
                                                      : 0.1f + 0.05f * static_cast<float>(g);
                            r[v]->setLanes(g);
                        }
                        for (int i = 0; i < n; ++i) {
                            mid[v][i] = 0.02f * static_cast<float>(i % 5);
                            side[v][i] = 0.01f;
                        }
                    }
                    r[1]->processBlock(mid[1], side[1], n);
                    for (int i = 0; i < n; ++i)
                        r[0]->process(mid[0][i], side[0][i]);
                    const char* name = kernel == VoiceKernel::Avx2 ? "AVX2" : "SSE2";
                    EXPECT_EQ(std::memcmp(mid[0], mid[1], sizeof(float) * n), 0)
                        << name << ", n " << n << ", restart at " << at << ", grain " << ending;
                    EXPECT_EQ(std::memcmp(side[0], side[1], sizeof(float) * n), 0)
                        << name << ", n " << n << ", restart at " << at << ", grain " << ending;
                    EXPECT_EQ(r[1]->seed, r[0]->seed) << name << ", n " << n << ", restart at " << at;
                    for (int g = 0; g < 4; ++g) {
                        EXPECT_EQ(r[1]->grains[g].pos, r[0]->grains[g].pos) << name << ", grain " << g;
                        EXPECT_EQ(r[1]->grains[g].phase, r[0]->grains[g].phase) << name << ", grain " << g;
                    }
                    // The restart really fell where the case puts it: within the pass the
                    // grain started over (its seed moved on), past it not yet.
                    RadioVoice fresh;
                    fresh.configure(tape, p, 48000.0f, 247.0f, 0.4f, n, 0.2f, 0.05f, 0.3f, 0.1f, 0.0);
                    EXPECT_EQ(r[0]->seed != fresh.seed, at < n) << name << ", n " << n << ", restart at " << at;
                }
            }
        }
    }
}

// The last contribution of a block is what a letting go holds and fades out.
TEST(RadioBlock, LettingGoAfterABlockFadesItsLastSample) {
    Params p{};
    p[ParamId::RadioProximity] = 0.5f;
    p[ParamId::RadioBlend] = 1.0f;
    p[ParamId::RadioTune] = 0.5f;
    p[ParamId::RadioScan] = 0.5f;
    p[ParamId::RadioPan] = 0.7f;
    p[ParamId::RadioFog] = 0.5f;
    auto r = std::make_unique<RadioVoice>();
    r->configure(&builtinTapes()[1], p, 48000.0f, 220.0f, 0.5f, 48, 0.01f, 0.0f, 0.3f, 0.0f, 0.0);
    float mid[48], side[48];
    for (int i = 0; i < 48; ++i) {
        mid[i] = 0.05f;
        side[i] = -0.02f;
    }
    r->processBlock(mid, side, 48);
    EXPECT_EQ(r->lastDelta[0], mid[47] - 0.05f);
    EXPECT_EQ(r->lastDelta[1], side[47] - -0.02f);
    ASSERT_NE(r->lastDelta[0], 0.0f);
    r->configure(nullptr, p, 48000.0f, 220.0f, 0.5f, 48, 0.011f, 0.0f, 0.3f, 0.0f, 0.0);
    // 5.6 ms at 48 kHz: the fade steps 180 / 48000 a sample, so it ends within 267 samples.
    float m[300] = {}, s[300] = {};
    r->processBlock(m, s, 300);
    EXPECT_EQ(m[0], r->hold[0]);
    EXPECT_EQ(s[0], r->hold[1]);
    EXPECT_FALSE(r->sounding());
    EXPECT_EQ(m[299], 0.0f);
}

TEST(RadioBlock, AllocatesNothing) {
    Params p{};
    p[ParamId::RadioFog] = 0.6f;
    p[ParamId::RadioBlend] = 1.0f;
    p[ParamId::RadioTune] = 0.5f;
    auto r = std::make_unique<RadioVoice>();
    float mid[64] = {}, side[64] = {};
    test::AllocationScope scope;
    for (int tick = 0; tick < 50; ++tick) {
        r->configure(&builtinTapes()[2], p, 48000.0f, 220.0f, 0.5f, 64, 0.001f * tick, 0.0f, 0.3f, 0.0f, 0.0);
        r->processBlock(mid, side, 64);
    }
    EXPECT_EQ(scope.count(), 0u);
}

} // namespace
} // namespace lake
