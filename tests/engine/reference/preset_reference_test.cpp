// Every factory preset played through one fixed note script and compared with renders
// recorded earlier (presets.ref beside this file): a speed-up may reorder sums or fuse a
// multiply-add, but the difference from the recording must stay below -60 dB of the
// recording's RMS. A changed constant, a skipped stage or a lost grain fails.
//
// The file keeps, per preset, six windows of 4096 frames as 16-bit samples scaled to the
// window peak, and the RMS of every 64-frame block of the whole take (both channels), so a
// change between the windows shows too. Re-record after an intended change of sound with
// tools/record_reference.sh.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/presets.h"
#include "engine/voice/voice_synthesis.h"
#include "tests/engine/reference/preset_reference.h"

namespace lake {
namespace {

std::string referencePath() { return std::string(LAKE_SOURCE_DIR) + "/tests/engine/reference/presets.ref"; }

// Each preset with every kernel of the partial bank the processor has (SSE2, and AVX2 +
// FMA where present): each take sounds as recorded, and the two kernels' whole takes agree
// with each other within the same bound.
TEST(PresetReference, EveryPresetSoundsAsRecordedWithEveryKernel) {
    ReferenceFile ref;
    ASSERT_TRUE(readReference(referencePath(), ref)) << "cannot read " << referencePath();
    ASSERT_EQ(ref.presets.size(), static_cast<std::size_t>(kPresetCount));
    const VoiceKernel best = voiceKernel();
    const bool avx2 = voiceKernelAvailable(VoiceKernel::Avx2);
    for (int preset = 0; preset < kPresetCount; ++preset) {
        SCOPED_TRACE(std::string("preset ") + std::to_string(preset) + " " + presetName(preset));
        ReferenceTake takes[2];
        for (int k = 0; k < (avx2 ? 2 : 1); ++k) {
            SCOPED_TRACE(k == 0 ? "SSE2" : "AVX2");
            ASSERT_TRUE(setVoiceKernel(k == 0 ? VoiceKernel::Sse2 : VoiceKernel::Avx2));
            takes[k] = renderReferenceTake(preset);
            const ReferenceComparison c = compareWithReference(takes[k], ref.presets[preset]);
            EXPECT_GT(c.referenceRms, 1e-4) << "the recording is silent";
            EXPECT_LT(c.windowDb, -60.0) << "window difference";
            EXPECT_LT(c.envelopeDb, -60.0) << "block-RMS difference";
        }
        if (!avx2)
            continue;
        const ReferenceTake& sse = takes[0];
        const ReferenceTake& avx = takes[1];
        double s2 = 0.0, d2 = 0.0;
        for (int i = 0; i < kRefFrames; ++i) {
            s2 += double(sse.left[i]) * sse.left[i] + double(sse.right[i]) * sse.right[i];
            d2 += (double(avx.left[i]) - sse.left[i]) * (double(avx.left[i]) - sse.left[i]) +
                  (double(avx.right[i]) - sse.right[i]) * (double(avx.right[i]) - sse.right[i]);
        }
        EXPECT_LT(dbRatio(std::sqrt(d2), std::sqrt(s2)), -60.0) << "SSE2 against AVX2";
    }
    setVoiceKernel(best);
}

// Sanity of the measure itself: a take compared with its own recording is far below the
// bound, and one preset's take against another's recording is far above it.
TEST(PresetReference, TheMeasureSeparatesPresets) {
    ReferenceFile ref;
    ASSERT_TRUE(readReference(referencePath(), ref));
    ASSERT_EQ(ref.presets.size(), static_cast<std::size_t>(kPresetCount));
    const ReferenceTake take = renderReferenceTake(3);
    const ReferencePreset own = encodeReference(take);
    EXPECT_LT(compareWithReference(take, own).windowDb, -70.0);
    EXPECT_GT(compareWithReference(take, ref.presets[4]).windowDb, -20.0);
}

// Writes presets.ref from the current engine. Run on purpose only (tools/record_reference.sh,
// which sets KESP_RECORD_REFERENCE): a wide filter with the disabled tests must not overwrite it.
TEST(PresetReference, DISABLED_Record) {
    const char* on = std::getenv("KESP_RECORD_REFERENCE");
    if (on == nullptr || std::string(on) != "1")
        GTEST_SKIP() << "set KESP_RECORD_REFERENCE=1 to record";
    ReferenceFile ref;
    for (int preset = 0; preset < kPresetCount; ++preset)
        ref.presets.push_back(encodeReference(renderReferenceTake(preset)));
    ASSERT_TRUE(writeReference(referencePath(), ref));
}

// Every preset's take with every kernel of the partial bank the processor has, in turn;
// the best kernel is chosen again after.
template <class Fn>
void forEachPresetTake(Fn fn) {
    const VoiceKernel best = voiceKernel();
    for (const VoiceKernel kernel : {VoiceKernel::Sse2, VoiceKernel::Avx2}) {
        if (!setVoiceKernel(kernel))
            continue;
        for (int preset = 0; preset < kPresetCount; ++preset)
            fn(kernel == VoiceKernel::Sse2 ? "SSE2" : "AVX2", preset, renderReferenceTake(preset));
    }
    setVoiceKernel(best);
}

// Prints how far below the bound every preset's take lies with every kernel, for a change
// that moves results at rounding level: run it before and after.
TEST(PresetReference, DISABLED_PrintMargins) {
    ReferenceFile ref;
    ASSERT_TRUE(readReference(referencePath(), ref));
    forEachPresetTake([&](const char* kernel, int preset, const ReferenceTake& take) {
        const ReferenceComparison c = compareWithReference(take, ref.presets[preset]);
        std::printf("%s preset %2d window %7.1f dB envelope %7.1f dB\n", kernel, preset, c.windowDb, c.envelopeDb);
    });
}

// Prints a hash of every preset's take with every kernel, so a change meant to leave the
// samples as they are can be checked to the bit: run before and after, compare the lines.
TEST(PresetReference, DISABLED_PrintTakeHashes) {
    forEachPresetTake([](const char* kernel, int preset, const ReferenceTake& take) {
        std::uint64_t h = 1469598103934665603ull; // FNV-1a over the sample bits
        for (std::size_t i = 0; i < take.left.size(); ++i) {
            std::uint32_t bits[2];
            std::memcpy(&bits[0], &take.left[i], 4);
            std::memcpy(&bits[1], &take.right[i], 4);
            for (std::uint32_t b : bits)
                for (int byte = 0; byte < 4; ++byte) {
                    h ^= (b >> (8 * byte)) & 0xffu;
                    h *= 1099511628211ull;
                }
        }
        std::printf("%s preset %2d %016llx\n", kernel, preset, static_cast<unsigned long long>(h));
    });
}

} // namespace
} // namespace lake
