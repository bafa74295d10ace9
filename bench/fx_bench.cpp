// Speed of the candle FX, the shimmer reverb and the echo, per sample and inside the engine.
// The "realtime" counter is seconds of audio rendered per second: the engine with sixteen
// voices, candle and echo on and SPACE 0.8 should reach 15 natively and 8 under Wine. The
// idle pair (fresh, and after tails have died away) shows any subnormal slowdown as a gap.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/fx/candle_fx.h"
#include "engine/fx/echo.h"
#include "engine/engine.h"
#include "engine/params.h"
#include "engine/fx/shimmer_reverb.h"
#include "engine/fx/space_reverb.h"

namespace {

using namespace lake;

constexpr float kRate = 48000.0f;
constexpr int kBlock = 256;

std::vector<float> noiseBlock(int frames, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
    std::vector<float> v(static_cast<std::size_t>(2 * frames));
    for (float& x : v)
        x = noise(rng);
    return v;
}

// Interleaved frames into the two channels' blocks.
void splitChannels(const std::vector<float>& in, std::vector<float>& l, std::vector<float>& r) {
    for (std::size_t i = 0; i < l.size(); ++i) {
        l[i] = in[2 * i];
        r[i] = in[2 * i + 1];
    }
}

void setRealtime(benchmark::State& state, std::int64_t framesPerIteration) {
    state.SetItemsProcessed(state.iterations() * framesPerIteration);
    state.counters["realtime"] = benchmark::Counter(
        static_cast<double>(state.iterations() * framesPerIteration) / kRate, benchmark::Counter::kIsRate);
}

// process(l, r) on each block of in's two channels, taken afresh each time, so every
// block meets the same signal.
template <class Process>
void timeStereoBlocks(benchmark::State& state, const std::vector<float>& in, Process process) {
    std::vector<float> l(kBlock), r(kBlock);
    for (auto _ : state) {
        splitChannels(in, l, r);
        process(l.data(), r.data());
        benchmark::DoNotOptimize(l.data());
        benchmark::DoNotOptimize(r.data());
    }
    setRealtime(state, kBlock);
}

Params candleParams(float drive, float y) {
    Params p{};
    p[ParamId::FxOn] = 1.0f;
    p[ParamId::FxDrive] = drive;
    p[ParamId::FxY] = y;
    p[ParamId::FxColor] = 0.54f;
    p[ParamId::FxMix] = 0.82f;
    p[ParamId::EchoOn] = 1.0f;
    p[ParamId::EchoX] = 0.8f;
    p[ParamId::EchoY] = 0.55f;
    p[ParamId::EchoLevel] = 0.62f;
    p[ParamId::Feedback] = 0.55f;
    return p;
}

// The candle on noise; arg 0: drive in percent (above 72 the hard term runs).
void BM_CandleProcess(benchmark::State& state) {
    auto fx = std::make_unique<CandleFx>();
    fx->setSampleRate(kRate);
    fx->shimmer.setSampleRate(kRate);
    Params p = candleParams(static_cast<float>(state.range(0)) / 100.0f, 0.3f);
    fx->reset(p);
    const std::vector<float> in = noiseBlock(kBlock, 1);
    for (auto _ : state) {
        for (int i = 0; i < kBlock; ++i) {
            float l = in[2 * i], r = in[2 * i + 1];
            fx->process(l, r, p, false, PointXY{0.0f, 0.0f});
            benchmark::DoNotOptimize(l);
            benchmark::DoNotOptimize(r);
        }
    }
    setRealtime(state, kBlock);
}
BENCHMARK(BM_CandleProcess)->Arg(48)->Arg(100);

void BM_DriveOnly(benchmark::State& state) {
    auto fx = std::make_unique<CandleFx>();
    fx->setSampleRate(kRate);
    const std::vector<float> in = noiseBlock(kBlock, 2);
    for (auto _ : state) {
        for (int i = 0; i < kBlock; ++i) {
            float l = in[2 * i], r = in[2 * i + 1];
            fx->drive(l, r, 0.9f, 0.54f);
            benchmark::DoNotOptimize(l);
            benchmark::DoNotOptimize(r);
        }
    }
    setRealtime(state, kBlock);
}
BENCHMARK(BM_DriveOnly);

// The drive a block at a time.
void BM_DriveRun(benchmark::State& state) {
    auto fx = std::make_unique<CandleFx>();
    fx->setSampleRate(kRate);
    std::vector<float> amount(kBlock, 0.9f), colour(kBlock, 0.54f);
    timeStereoBlocks(state, noiseBlock(kBlock, 2),
                     [&](float* l, float* r) { fx->driveRun(l, r, amount.data(), colour.data(), kBlock); });
}
BENCHMARK(BM_DriveRun);

// The candle a block at a time; arg 0: drive in percent.
void BM_CandleBlock(benchmark::State& state) {
    auto fx = std::make_unique<CandleFx>();
    fx->setSampleRate(kRate);
    fx->shimmer.setSampleRate(kRate);
    Params p = candleParams(static_cast<float>(state.range(0)) / 100.0f, 0.3f);
    fx->reset(p);
    std::vector<float> mix(kBlock), x(kBlock), y(kBlock);
    timeStereoBlocks(state, noiseBlock(kBlock, 1), [&](float* l, float* r) {
        fx->processBlock(l, r, kBlock, p, false, PointXY{0.0f, 0.0f}, mix.data(), x.data(), y.data());
    });
}
BENCHMARK(BM_CandleBlock)->Arg(48)->Arg(100);

void BM_ShimmerProcess(benchmark::State& state) {
    auto reverb = std::make_unique<ShimmerReverb>();
    reverb->setSampleRate(kRate);
    const std::vector<float> in = noiseBlock(kBlock, 3);
    for (auto _ : state) {
        for (int i = 0; i < kBlock; ++i) {
            float l = in[2 * i], r = in[2 * i + 1];
            reverb->process(l, r, 0.8f, 0.54f);
            benchmark::DoNotOptimize(l);
            benchmark::DoNotOptimize(r);
        }
    }
    setRealtime(state, kBlock);
}
BENCHMARK(BM_ShimmerProcess);

// The SPACE reverb on noise, a block at a time.
void BM_SpaceBlock(benchmark::State& state) {
    auto reverb = std::make_unique<SpaceReverb>();
    reverb->setSampleRate(kRate);
    const std::vector<float> in = noiseBlock(kBlock, 6);
    std::vector<float> l(kBlock), r(kBlock), amount(kBlock, 0.7f), blend(kBlock, 0.2f), tapL(kBlock), tapR(kBlock);
    splitChannels(in, l, r);
    for (auto _ : state) {
        reverb->processBlock(l.data(), r.data(), amount.data(), blend.data(), tapL.data(), tapR.data(), kBlock);
        benchmark::DoNotOptimize(tapL.data());
        benchmark::DoNotOptimize(tapR.data());
    }
    setRealtime(state, kBlock);
}
BENCHMARK(BM_SpaceBlock);

// The shimmer reverb a block at a time.
void BM_ShimmerBlock(benchmark::State& state) {
    auto reverb = std::make_unique<ShimmerReverb>();
    reverb->setSampleRate(kRate);
    std::vector<float> amount(kBlock, 0.8f), colour(kBlock, 0.54f);
    timeStereoBlocks(state, noiseBlock(kBlock, 3),
                     [&](float* l, float* r) { reverb->processBlock(l, r, amount.data(), colour.data(), kBlock); });
}
BENCHMARK(BM_ShimmerBlock);

// The echo on noise; arg 0: Reverse.
void BM_EchoProcess(benchmark::State& state) {
    auto echo = std::make_unique<Echo>();
    echo->setSampleRate(kRate);
    Params p = candleParams(0.5f, 0.5f);
    p[ParamId::Reverse] = state.range(0) ? 1.0f : 0.0f;
    const std::vector<float> in = noiseBlock(kBlock, 4);
    for (auto _ : state) {
        for (int i = 0; i < kBlock; ++i) {
            if (i % 48 == 0)
                echo->configure(p, 100.0f);
            float l = in[2 * i], r = in[2 * i + 1];
            echo->process(l, r);
            benchmark::DoNotOptimize(l);
            benchmark::DoNotOptimize(r);
        }
    }
    setRealtime(state, kBlock);
}
BENCHMARK(BM_EchoProcess)->Arg(0)->Arg(1);

// The same through processBlock, a control tick of 48 pairs a call.
void BM_EchoBlock(benchmark::State& state) {
    auto echo = std::make_unique<Echo>();
    echo->setSampleRate(kRate);
    Params p = candleParams(0.5f, 0.5f);
    p[ParamId::Reverse] = state.range(0) ? 1.0f : 0.0f;
    std::vector<float> l(kBlock), r(kBlock), levels(48);
    splitChannels(noiseBlock(kBlock, 4), l, r);
    std::vector<float> bl(l.size()), br(r.size());
    for (auto _ : state) {
        bl = l;
        br = r;
        for (int i = 0; i + 48 <= kBlock; i += 48) {
            echo->configure(p, 100.0f);
            echo->processBlock(bl.data() + i, br.data() + i, 48, levels.data());
        }
        benchmark::DoNotOptimize(bl.data());
        benchmark::DoNotOptimize(br.data());
    }
    setRealtime(state, kBlock);
}
BENCHMARK(BM_EchoBlock)->Arg(0)->Arg(1);

// Candle and echo on silence: fresh (arg 0), or after a second of noise and 40 s of
// tails (arg 1). Equal speeds mean the tails end in exact zeros, not subnormals.
void BM_FxIdle(benchmark::State& state) {
    auto fx = std::make_unique<CandleFx>();
    auto echo = std::make_unique<Echo>();
    fx->setSampleRate(kRate);
    fx->shimmer.setSampleRate(kRate);
    echo->setSampleRate(kRate);
    Params p = candleParams(0.9f, 0.1f);
    fx->reset(p);
    auto run = [&](int frames, bool loud) {
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
        for (int i = 0; i < frames; ++i) {
            if (i % 48 == 0)
                echo->configure(p, 100.0f);
            float l = loud ? noise(rng) : 0.0f, r = loud ? noise(rng) : 0.0f;
            fx->process(l, r, p, false, PointXY{0.0f, 0.0f});
            echo->process(l, r);
            benchmark::DoNotOptimize(l);
        }
    };
    if (state.range(0)) {
        run(48000, true);
        run(40 * 48000, false);
    }
    for (auto _ : state)
        run(kBlock, false);
    setRealtime(state, kBlock);
}
BENCHMARK(BM_FxIdle)->Arg(0)->Arg(1);

std::unique_ptr<Engine> fxEngine(float space) {
    auto engine = std::make_unique<Engine>();
    Params p = candleParams(0.48f, 0.49f);
    for (int i : {ParamId::FxOn, ParamId::FxDrive, ParamId::FxY, ParamId::FxColor, ParamId::FxMix, ParamId::EchoOn,
                  ParamId::EchoX, ParamId::EchoY, ParamId::EchoLevel, ParamId::Feedback})
        engine->params[i] = p[i];
    engine->params[ParamId::Space] = space;
    engine->reset();
    return engine;
}

// The idle engine with candle and echo on: after notes and tails (arg 1) as fast as fresh.
void BM_EngineIdleWithFx(benchmark::State& state) {
    auto engine = fxEngine(0.8f);
    std::vector<float> left(kBlock), right(kBlock);
    if (state.range(0)) {
        for (int n = 0; n < 8; ++n)
            engine->noteOn(50 + 3 * n, 0.9f, 1 + n, 0);
        for (int b = 0; b < 48000 / kBlock; ++b)
            engine->process(left.data(), right.data(), kBlock);
        for (int n = 0; n < 8; ++n)
            engine->noteOff(50 + 3 * n, 1 + n, 0);
        for (int b = 0; b < 60 * 48000 / kBlock; ++b)
            engine->process(left.data(), right.data(), kBlock);
    }
    for (auto _ : state) {
        engine->process(left.data(), right.data(), kBlock);
        benchmark::DoNotOptimize(left.data());
    }
    setRealtime(state, kBlock);
}
BENCHMARK(BM_EngineIdleWithFx)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The complete engine: sixteen voices held, candle and echo on, SPACE 0.8.
void BM_EngineSixteenVoicesWithFx(benchmark::State& state) {
    auto engine = fxEngine(0.8f);
    std::vector<float> left(kBlock), right(kBlock);
    for (int n = 0; n < 16; ++n)
        engine->noteOn(45 + 2 * n, 0.8f, 1 + n, 0);
    for (int b = 0; b < 20; ++b)
        engine->process(left.data(), right.data(), kBlock);
    for (auto _ : state) {
        engine->process(left.data(), right.data(), kBlock);
        benchmark::DoNotOptimize(left.data());
    }
    setRealtime(state, kBlock);
}
BENCHMARK(BM_EngineSixteenVoicesWithFx)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
