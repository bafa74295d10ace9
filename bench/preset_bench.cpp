// Speed of every factory preset with sixteen held notes (36, 40, ..., 96 at velocity 0.8,
// 48 kHz, 256-frame blocks), of an idle engine (preset 7, no notes, after its silence has
// settled) and of the plug-in's processing call under sample-accurate automation (the
// first engine construction: startup_bench). realtime_x = seconds of audio rendered per
// second of CPU time.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/presets.h"
#include "plugin/host_block.h"
#include "tests/plugin/vst3_fakes.h"

namespace {

constexpr int kBlock = 256;
constexpr double kRate = 48000.0;

void setRealtime(benchmark::State& state, int framesPerIteration) {
    state.counters["realtime_x"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * framesPerIteration / kRate, benchmark::Counter::kIsRate);
}

std::unique_ptr<lake::Engine> presetEngine(int preset) {
    auto engine = std::make_unique<lake::Engine>();
    lake::Params p;
    lake::loadPreset(p, preset);
    engine->params = p;
    engine->setSampleRate(kRate);
    return engine;
}

void holdSixteen(lake::Engine& engine) {
    for (int k = 0; k < 16; ++k)
        engine.noteOn(36 + 4 * k, 0.8f, 100 + k, 0);
    std::vector<float> l(kBlock), r(kBlock);
    for (int i = 0; i < 100; ++i) // past the attacks
        engine.process(l.data(), r.data(), kBlock);
}

void runBlocks(benchmark::State& state, lake::Engine& engine) {
    std::vector<float> l(kBlock), r(kBlock);
    for (auto _ : state) {
        engine.process(l.data(), r.data(), kBlock);
        benchmark::DoNotOptimize(l.data());
        benchmark::ClobberMemory();
    }
    setRealtime(state, kBlock);
}

// Argument: the preset 0..17.
void PresetSixteenNotes(benchmark::State& state) {
    auto engine = presetEngine(static_cast<int>(state.range(0)));
    holdSixteen(*engine);
    state.SetLabel(lake::presetName(static_cast<int>(state.range(0))));
    runBlocks(state, *engine);
}
BENCHMARK(PresetSixteenNotes)->DenseRange(0, lake::kPresetCount - 1);

// Preset 7 without a note, after 10 s of silence.
void IdlePreset7(benchmark::State& state) {
    auto engine = presetEngine(7);
    std::vector<float> l(kBlock), r(kBlock);
    for (int i = 0; i < 10 * 48000 / kBlock; ++i)
        engine->process(l.data(), r.data(), kBlock);
    runBlocks(state, *engine);
}
BENCHMARK(IdlePreset7)->Unit(benchmark::kMicrosecond);

// The same after sixteen notes were played and released and two minutes of silence passed:
// what an idle engine costs in use.
void IdlePreset7AfterPlaying(benchmark::State& state) {
    auto engine = presetEngine(7);
    holdSixteen(*engine);
    for (int k = 0; k < 16; ++k)
        engine->noteOff(36 + 4 * k, 100 + k, 0);
    std::vector<float> l(kBlock), r(kBlock);
    for (int i = 0; i < 120 * 48000 / kBlock; ++i)
        engine->process(l.data(), r.data(), kBlock);
    runBlocks(state, *engine);
}
BENCHMARK(IdlePreset7AfterPlaying)->Unit(benchmark::kMicrosecond);

// The plug-in's processing call, 256-frame host blocks, preset 7 with sixteen held notes.
struct HostBlock {
    explicit HostBlock(std::vector<lake::test::FakeQueue> q) : queues(std::move(q)) {
        for (auto& queue : queues)
            changes.queues.push_back(&queue);
        channels[0] = left.data();
        channels[1] = right.data();
        bus.numChannels = 2;
        bus.channelBuffers32 = channels;
        data.numSamples = kBlock;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numOutputs = 1;
        data.outputs = &bus;
        data.inputParameterChanges = &changes;
    }
    std::vector<lake::test::FakeQueue> queues;
    lake::test::FakeChanges changes;
    std::vector<float> left = std::vector<float>(kBlock), right = std::vector<float>(kBlock);
    float* channels[2] = {};
    Steinberg::Vst::AudioBusBuffers bus{};
    Steinberg::Vst::ProcessData data{};
};

void runHost(benchmark::State& state, HostBlock& block, lake::Engine& engine) {
    for (auto _ : state) {
        lake::processHostBlock(engine, block.data);
        benchmark::DoNotOptimize(block.left.data());
        benchmark::ClobberMemory();
    }
    setRealtime(state, kBlock);
}

// Eight continuous parameters, each with a point every 16 frames (slow sweeps).
void HostAutomationEvery16(benchmark::State& state) {
    auto engine = presetEngine(7);
    holdSixteen(*engine);
    const int ids[8] = {lake::ParamId::Drift,  lake::ParamId::Space, lake::ParamId::Level, lake::ParamId::WaterX,
                        lake::ParamId::WaterY, lake::ParamId::Modulation, lake::ParamId::Shape, lake::ParamId::Pull};
    std::vector<lake::test::FakeQueue> queues;
    for (int q = 0; q < 8; ++q) {
        const double base = static_cast<double>((*engine).params[ids[q]]);
        std::vector<lake::test::Point> points;
        for (int at = 0; at < kBlock; at += 16)
            points.push_back({at, base + 0.0004 * (at / 16) * (q % 2 == 0 ? 1 : -1)});
        queues.emplace_back(static_cast<Steinberg::Vst::ParamID>(ids[q]), points);
    }
    HostBlock block(std::move(queues));
    runHost(state, block, *engine);
}
BENCHMARK(HostAutomationEvery16);

// A point at every frame on one switch whose setting does not change: argument 0 Voice
// mode (values within Poly), 1 Play water (values within off).
void HostAutomationEveryFrame(benchmark::State& state) {
    auto engine = presetEngine(7);
    holdSixteen(*engine);
    const bool voiceMode = state.range(0) == 0;
    const int id = voiceMode ? lake::ParamId::VoiceMode : lake::ParamId::PlayWater;
    std::vector<lake::test::Point> points;
    for (int at = 0; at < kBlock; ++at)
        points.push_back({at, 0.1 * at / kBlock});
    std::vector<lake::test::FakeQueue> queues;
    queues.emplace_back(static_cast<Steinberg::Vst::ParamID>(id), points);
    HostBlock block(std::move(queues));
    state.SetLabel(voiceMode ? "Voice mode" : "Play water");
    runHost(state, block, *engine);
}
BENCHMARK(HostAutomationEveryFrame)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
