// The radio reads its wavetable and one-shot a few samples ahead of the mix. Ticks that
// come after any number of samples (not a multiple of that look-ahead) and change what the
// look-ahead depends on (gains, frame, pitch, tape) must still give the plain per-sample
// formulas (radio_voice_reference.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/params.h"
#include "engine/radio/radio_voice.h"
#include "engine/radio/tape.h"
#include "tests/engine/radio/radio_voice_reference.h"

namespace lake {
namespace {

TEST(RadioTickLengths, UnevenTicksFollowTheFormulas) {
    // Samples between ticks; the radio's gain ramps over the interval it is told.
    const int runs[] = {1, 5, 17, 48, 3, 31, 2, 16, 47, 9};
    struct Case {
        const char* name;
        int source;
        double fog;
    };
    const Case cases[] = {{"brass without fog", 0, 0.0}, {"vowel with fog", 1, 0.6}, {"wire with fog", 2, 0.4}};
    const float sr = 48000.0f;
    for (const Case& c : cases) {
        const Tape* tape = &builtinTapes()[c.source];
        const Tape* other = &builtinTapes()[(c.source + 3) % kBuiltinTapeCount];
        auto radio = std::make_unique<RadioVoice>();
        auto ref = std::make_unique<test::RefRadio>();
        Params p{};
        test::RefRadioControls controls{c.fog, 1.0, 0.5, 0.4, 0.6, 0.5};
        double age = 0.0;
        int n = 0;
        test::RadioComparison cmp;
        for (int tick = 0; tick < 300; ++tick) {
            const int len = runs[tick % 10];
            age += len / 48000.0;
            // Every few ticks the proximity (both gains) and the tune (pitch, band) jump,
            // and for a stretch the tape changes (a cross-fade, then a fresh start).
            controls.proximity = (tick / 7) % 2 ? 0.8 : 0.2;
            controls.tune = (tick / 11) % 2 ? 0.5 + 7.0 / 48.0 : 0.5;
            const Tape* now = tick >= 150 && tick < 170 ? other : tape;
            p[ParamId::RadioFog] = static_cast<float>(controls.fog);
            p[ParamId::RadioBlend] = static_cast<float>(controls.blend);
            p[ParamId::RadioScan] = static_cast<float>(controls.scan);
            p[ParamId::RadioProximity] = static_cast<float>(controls.proximity);
            p[ParamId::RadioPan] = static_cast<float>(controls.pan);
            p[ParamId::RadioTune] = static_cast<float>(controls.tune);
            const float hw = static_cast<float>(0.1 * std::sin(0.05 * tick));
            radio->configure(now, p, sr, 220.0f, 0.3f, len, static_cast<float>(age), hw, 0.5f, 0.2f, 0.0);
            ref->configure(now, controls, sr, 220.0, 0.3, len, age, hw, 0.5, 0.2, 0.0);
            for (int i = 0; i < len; ++i, ++n) {
                cmp.step(*radio, *ref, n);
            }
        }
        // As in the reference comparison: a grain's restart may move by a sample with FOG.
        const double tolerance = c.fog > 0.0 ? 2e-5 + 4e-3 * cmp.peak : 2e-5 + 1e-4 * cmp.peak;
        EXPECT_LT(cmp.worst, tolerance) << c.name << " at sample " << cmp.worstAt << " (radio peak " << cmp.peak
                                        << ")";
        EXPECT_GT(cmp.peak, 0.01) << c.name;
    }
}

} // namespace
} // namespace lake
