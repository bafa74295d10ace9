// The Paper Radio voice against its description evaluated plainly (radio_voice_reference.h):
// each tape kind and a custom tape, with and without FOG, over the scan, proximity, pan,
// tune and blend settings, sample by sample through the first tenths of a second.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/params.h"
#include "engine/radio/radio_voice.h"
#include "engine/radio/tape.h"
#include "tests/engine/radio/radio_voice_reference.h"

namespace lake {
namespace {

struct Case {
    const char* name;
    int source; // built-in tape 0..5, or 6 for a custom tape
    test::RefRadioControls controls;
    double startAge;  // the voice's age at the radio's first tick
    int letGoAt;      // tick at which the tape goes away (-1 never)
};

std::unique_ptr<Tape> customTape() {
    std::vector<float> x(40000);
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = static_cast<double>(i) / 48000.0;
        x[i] = static_cast<float>(0.4 * std::sin(6.283185307179586 * 180.0 * t) +
                                  0.2 * std::sin(6.283185307179586 * 530.0 * t + 0.3) * std::exp(-3.0 * t));
    }
    auto tape = std::make_unique<Tape>();
    EXPECT_TRUE(tape->importSamples(std::move(x)));
    return tape;
}

TEST(RadioVoiceReference, PerSampleMixFollowsTheFormulas) {
    const Case cases[] = {
        // fog, blend, scan, proximity, pan, tune
        {"brass, wavetable and one-shot", 0, {0.0, 1.0, 0.5, 0.5, 0.5, 0.5}, 0.0, -1},
        {"vowel with fog", 1, {0.6, 1.0, 0.5, 0.3, 0.7, 0.5}, 0.0, -1},
        {"wire, near, scanned late", 2, {0.4, 0.8, 0.9, 0.9, 0.2, 0.5}, 0.0, -1},
        {"shortwave, far, scan pinned low", 3, {0.2, 1.0, 0.1, 0.1, 0.5, 0.5}, 0.0, -1},
        {"wood, full fog, an octave up", 4, {1.0, 0.6, 0.5, 0.5, 0.9, 0.75}, 0.0, -1},
        {"rain fading in over an older voice", 5, {0.5, 1.0, 0.5, 0.6, 0.4, 0.5}, 0.3, -1},
        {"custom tape, fog, two octaves up", 6, {0.7, 1.0, 0.5, 0.5, 0.5, 1.0}, 0.0, -1},
        // About 3.1 times its speed: just below the rate that reads the first decimated copy.
        {"custom tape, sixteen semitones up", 6, {0.3, 1.0, 0.5, 0.7, 0.5, 40.0 / 48.0}, 0.0, -1},
        {"custom tape, scan pinned at the end", 6, {0.3, 1.0, 1.0, 0.8, 0.6, 0.5}, 0.0, -1},
        {"brass let go mid-way", 0, {0.5, 1.0, 0.5, 0.5, 0.5, 0.5}, 0.0, 12},
    };
    const std::unique_ptr<Tape> custom = customTape();
    const float sr = 48000.0f;
    const int N = 48;
    for (const Case& c : cases) {
        const Tape* tape = c.source == 6 ? custom.get() : &builtinTapes()[c.source];
        Params p{};
        p[ParamId::RadioFog] = static_cast<float>(c.controls.fog);
        p[ParamId::RadioBlend] = static_cast<float>(c.controls.blend);
        p[ParamId::RadioScan] = static_cast<float>(c.controls.scan);
        p[ParamId::RadioProximity] = static_cast<float>(c.controls.proximity);
        p[ParamId::RadioPan] = static_cast<float>(c.controls.pan);
        p[ParamId::RadioTune] = static_cast<float>(c.controls.tune);
        auto radio = std::make_unique<RadioVoice>();
        auto ref = std::make_unique<test::RefRadio>();
        test::RadioComparison cmp;
        for (int tick = 0; tick < 400; ++tick) {
            const double age = c.startAge + (tick + 1) * N / 48000.0;
            const Tape* now = c.letGoAt >= 0 && tick >= c.letGoAt ? nullptr : tape;
            // The controls move after a while, so the per-tick smoothing is compared too.
            test::RefRadioControls controls = c.controls;
            if (tick >= 100) {
                controls.proximity = 1.0 - controls.proximity;
                controls.pan = 1.0 - controls.pan;
                p[ParamId::RadioProximity] = static_cast<float>(controls.proximity);
                p[ParamId::RadioPan] = static_cast<float>(controls.pan);
            }
            const float hw = static_cast<float>(0.1 * std::sin(0.05 * tick));
            const double song = tick * 0.01;
            radio->configure(now, p, sr, 220.0f, 0.3f, N, static_cast<float>(age), hw, 0.5f, 0.2f, song);
            ref->configure(now, controls, sr, 220.0, 0.3, N, age, hw, 0.5, 0.2, song);
            for (int i = 0; i < N; ++i) {
                cmp.step(*radio, *ref, tick * N + i);
            }
        }
        // A grain restarts when its float phase passes 1; a last-bit difference in its length
        // can move that restart by a sample, so with FOG the comparison allows a little more.
        const double tolerance = c.controls.fog > 0.0 ? 2e-5 + 4e-3 * cmp.peak : 2e-5 + 1e-4 * cmp.peak;
        EXPECT_LT(cmp.worst, tolerance) << c.name << " at sample " << cmp.worstAt << " (radio peak " << cmp.peak
                                        << ")";
        EXPECT_GT(cmp.peak, 0.01) << c.name;
    }
}

} // namespace
} // namespace lake
