// A soak of the engine with hostile input: random parameter values (NaN, infinities, huge
// and tiny values among valid ones) stored straight into the block, random notes with
// hostile pitches, velocities and ids, hostile host transports, reset requests, custom
// tapes, block sizes and sample rates. No block may crash, hang or give a sample that is
// not finite or lies outside the output stage's range, and the snapshot stays finite.
//
// By default it runs a fixed sequence (seed 1) in a few seconds of the sanitizer build.
// KESP_SOAK_SECONDS=n runs random sequences for n seconds instead (KESP_SOAK_SEED picks
// the first seed), as tools/soak.sh does.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/presets.h"
#include "engine/radio/tape.h"

namespace lake {
namespace {

// A xorshift generator with 64 bits of state, which gives the same numbers again for the same
// seed. State 0 would map to itself for ever, so a seed of 0 becomes 1; from any other state the
// shifts never reach 0.
class Random {
public:
    explicit Random(std::uint64_t seed) : s(seed ? seed : 1) {}
    std::uint32_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<std::uint32_t>(s >> 32);
    }
    // Both ends are included: range(-2, 2) takes next() % 5, which is 0 to 4, and adds it to -2.
    // hi must not lie below lo, and the span hi - lo + 1 has to fit an int.
    int range(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<std::uint32_t>(hi - lo + 1)); }
    // 24 random bits over 2^24 fit a float exactly, so the result can be 0 but stays below 1;
    // chance(0) is never true and chance(1) always is.
    float unit() { return static_cast<float>(next() >> 8) / 16777216.0f; }
    bool chance(float p) { return unit() < p; }
    template <class T, std::size_t N>
    T pick(const T (&list)[N]) {
        return list[next() % N];
    }

private:
    std::uint64_t s;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

float hostileValue(Random& r) {
    // 1.0000001f is the first float above 1, 3.4e38f lies just under the largest float, so
    // doubling it overflows, and 1e-40f is subnormal.
    static constexpr float kHostile[] = {kNaN, -kNaN, kInf, -kInf, 1e30f, -1e30f, 3.4e38f, -3.4e38f, 1e-40f, -1e-40f,
                                         -0.0f, 1.0000001f, -1e-7f, 2.0f, -1.0f, 100.0f, -7.5f};
    // Of the draws, 40% lie in 0..1, 10% are exactly 0, 0.5 or 1, 10% spread over about -1e6..1e6
    // and 40% come from the list.
    const float u = r.unit();
    if (u < 0.4f)
        return r.unit();
    if (u < 0.5f)
        return static_cast<float>(r.range(0, 2)) * 0.5f;
    if (u < 0.6f)
        return (r.unit() - 0.5f) * 2e6f;
    return r.pick(kHostile);
}

// Mostly the values that steer the sound, sometimes anywhere in the block.
int someIndex(Random& r) {
    // Half the draws take indices 0 to 80, a fifth the span from RadioOn to GlideTime, which
    // relies on their order, and the rest the whole block.
    const float u = r.unit();
    if (u < 0.5f)
        return r.range(0, 80);
    if (u < 0.7f)
        return r.range(ParamId::RadioOn, ParamId::GlideTime);
    return r.range(0, kParamCount - 1);
}

std::shared_ptr<Tape> someTape(Random& r) {
    std::vector<float> v(static_cast<std::size_t>(r.range(kTapeMinSamples, 30000)));
    const double hz = 40.0 + 900.0 * r.unit();
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<float>(0.6 * std::sin(6.283185307179586 * hz * static_cast<double>(i) / 48000.0));
    auto t = std::make_shared<Tape>();
    // A refused import gives null, which the caller hands to setTape just as it does when it draws
    // no tape.
    if (!t->importSamples(std::move(v)))
        return nullptr;
    t->name = "SOAK";
    return t;
}

::testing::AssertionResult saneBlock(const std::vector<float>& l, const std::vector<float>& r, int n) {
    for (int i = 0; i < n; ++i) {
        const float a = l[static_cast<std::size_t>(i)], b = r[static_cast<std::size_t>(i)];
        // NaN > 1 is false, so the range test alone would let a NaN through; hence the isfinite
        // tests.
        if (!std::isfinite(a) || !std::isfinite(b) || std::fabs(a) > 1.0f || std::fabs(b) > 1.0f)
            return ::testing::AssertionFailure() << "sample " << i << ": " << a << ", " << b;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult saneSnapshot(const Snapshot& s) {
    auto finite = [](float v) { return std::isfinite(v); };
    for (const VoiceView& v : s.voices)
        if (!finite(v.x) || !finite(v.y) || !finite(v.loudness) || !finite(v.age))
            return ::testing::AssertionFailure() << "voice view";
    for (const auto& trail : s.trails)
        for (const TrailPoint& p : trail)
            if (!finite(p.x) || !finite(p.y) || !finite(p.w))
                return ::testing::AssertionFailure() << "trail";
    for (const TargetPathState& t : s.targetPaths)
        if (!finite(t.x) || !finite(t.y))
            return ::testing::AssertionFailure() << "path position";
    for (const DropView& d : s.drops)
        if (!finite(d.x) || !finite(d.y) || !finite(d.level))
            return ::testing::AssertionFailure() << "drop";
    for (const auto& row : s.heights)
        for (float h : row)
            if (!finite(h))
                return ::testing::AssertionFailure() << "height";
    if (!finite(s.bpm) || !finite(s.mainPathPhase) || !finite(s.mainPathPosition.x) || !finite(s.mainPathPosition.y) ||
        !finite(s.fxPathPosition.x) || !finite(s.fxPathPosition.y) || !finite(s.radioPathPosition.x) ||
        !finite(s.radioPathPosition.y) || !finite(s.candleGlow) || !finite(s.outputPeak.left))
        return ::testing::AssertionFailure() << "transport or meters";
    return ::testing::AssertionSuccess();
}

// One engine's life: a rate, a preset, then blocks with hostile input between them.
void soakOne(Random& r, int blocks) {
    static constexpr double kRates[] = {8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0,
                                        std::numeric_limits<double>::quiet_NaN(), 1e9, -5.0, 7999.0};
    // Includes empty and single-sample blocks. The largest, 4096, is also the size of the output
    // buffers below, which must grow with it.
    static constexpr int kFrames[] = {0, 1, 2, 7, 47, 48, 49, 64, 256, 512, 1024, 4096};
    static constexpr double kBpm[] = {0.0, 25.0, 30.0, 120.0, 360.0, 400.0, -5.0, 1e300,
                                      std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    auto engine = std::make_unique<Engine>();
    engine->setSampleRate(r.pick(kRates));
    loadPreset(engine->params, r.range(0, kPresetCount - 1));
    engine->reset();
    std::vector<float> left(4096), right(4096);
    double ppq = 0.0;
    for (int b = 0; b < blocks; ++b) {
        const int edits = r.range(0, 6);
        for (int e = 0; e < edits; ++e)
            storeShared(engine->params, someIndex(r), hostileValue(r));
        // Pitches run past both ends of MIDI's 0..127. Note-offs and pressures draw their own
        // pitch and id, so they can name notes that were never started.
        if (r.chance(0.3f))
            engine->noteOn(r.range(-10, 140), r.chance(0.7f) ? r.unit() : hostileValue(r), r.range(-1000001, 40),
                           r.range(-2, 20));
        if (r.chance(0.2f))
            engine->noteOff(r.range(-10, 140), r.range(-1000001, 40), r.range(-2, 20));
        if (r.chance(0.1f))
            engine->notePressure(r.range(-10, 140), r.range(-1000001, 40), hostileValue(r), r.range(-2, 20));
        if (r.chance(0.1f))
            engine->postEvent(NoteEvent{r.range(-10, 140), r.range(-5, 40), hostileValue(r),
                                        static_cast<std::uint8_t>(r.range(0, 3))});
        if (r.chance(0.15f)) {
            const float u = r.unit();
            // The position mostly creeps on by 0.05, else jumps to 0..1000, to 1e300 or to -1e12.
            // From 1e300 the step of 0.05 is lost in rounding, so the position stands still until
            // another jump. The NaN goes straight into the call and never into ppq, where it would
            // last until the next jump.
            ppq = u < 0.6f ? ppq + 0.05 : (u < 0.8f ? 1e3 * r.unit() : (u < 0.9f ? 1e300 : -1e12));
            engine->setHostTransport(r.pick(kBpm), r.chance(0.05f) ? std::numeric_limits<double>::quiet_NaN() : ppq,
                                     r.chance(0.8f), r.chance(0.8f));
        }
        if (r.chance(0.02f))
            engine->requestReset();
        if (r.chance(0.02f))
            engine->loopPreviewRequest.exchange(r.range(-2, 2));
        if (r.chance(0.005f))
            engine->reset();
        if (r.chance(0.01f))
            engine->setTape(r.chance(0.7f) ? someTape(r) : nullptr);
        const int frames = r.chance(0.7f) ? r.pick(kFrames) : r.range(0, 700);
        engine->process(left.data(), right.data(), frames);
        // A failed ASSERT leaves this function only; the caller has to ask HasFatalFailure before
        // it starts another life.
        ASSERT_TRUE(saneBlock(left, right, frames)) << "block " << b << ", " << frames << " frames";
        // Blocks 15, 31, 47 and so on: 5 checks in a life of 80 blocks, 25 in one of 400.
        if (b % 16 == 15) {
            ASSERT_TRUE(saneSnapshot(engine->acquireSnapshot())) << "block " << b;
        }
    }
}

TEST(HostileSoak, NoCrashHangOrBadSampleFromHostileInput) {
    const char* seconds = std::getenv("KESP_SOAK_SECONDS");
    const char* seedText = std::getenv("KESP_SOAK_SEED");
    std::uint64_t seed = seedText ? std::strtoull(seedText, nullptr, 10) : 1;
    if (!seconds) {
        // One generator runs through all eight lives, so each goes on where the last stopped and
        // draws its own rate, preset and events: 8 x 80 = 640 blocks in all.
        Random r(seed);
        for (int life = 0; life < 8; ++life) {
            soakOne(r, 80);
            if (HasFatalFailure())
                return;
        }
        return;
    }
    // The time is looked at between lives only, so the run can end up to one life late.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::atof(seconds));
    int lives = 0;
    while (std::chrono::steady_clock::now() < end) {
        // Each life gets a generator of its own, so the seed in the trace is enough: set as
        // KESP_SOAK_SEED in a timed run, it makes the failing life the first one.
        Random r(seed);
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        soakOne(r, 400);
        if (HasFatalFailure())
            return;
        ++seed;
        ++lives;
    }
    RecordProperty("lives", lives);
}

} // namespace
} // namespace lake
