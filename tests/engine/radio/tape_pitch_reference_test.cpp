// The pitch estimate of imported audio on signals that are not a pure tone (harmonics,
// a missing fundamental, a sub-octave, vibrato, noise, a loud region late in the file),
// against the estimate evaluated step by step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/radio/tape.h"
#include "tests/engine/radio/pitch_reference.h"

namespace lake {
namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

struct Signal {
    const char* name;
    double f0;           // Hz
    double harmonics[6]; // amplitudes of harmonics 1..6
    double sub;          // amplitude of a tone at f0 / 2
    double vibrato;      // depth in semitones at 5.5 Hz
    double noise;        // amplitude of white noise
    int quietLead;       // samples of a much quieter tone before the signal
    int count;
    double expected;     // what the estimate should find, Hz
};

std::vector<float> make(const Signal& s) {
    std::vector<float> out(static_cast<std::size_t>(s.quietLead + s.count));
    std::uint32_t state = 99u;
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / 48000.0;
        double v = 0.0;
        if (static_cast<int>(i) < s.quietLead) {
            v = 0.02 * std::sin(kTwoPi * 331.0 * t);
        } else {
            phase += s.f0 * std::pow(2.0, s.vibrato * std::sin(kTwoPi * 5.5 * t) / 12.0) / 48000.0;
            for (int h = 0; h < 6; ++h)
                v += s.harmonics[h] * std::sin(kTwoPi * (h + 1) * phase + 0.7 * h);
            v += s.sub * std::sin(kTwoPi * 0.5 * phase);
            state = state * 1664525u + 1013904223u;
            v += s.noise * (static_cast<double>(state >> 8) / 8388608.0 - 1.0);
        }
        out[i] = static_cast<float>(0.3 * v);
    }
    return out;
}

TEST(TapePitchReference, EstimateOfRichSignalsFollowsTheStepByStepEstimate) {
    const Signal signals[] = {
        {"sawtooth-like", 180.0, {1, 0.5, 0.33, 0.25, 0.2, 0.17}, 0, 0, 0, 0, 24000, 180.0},
        {"strong second harmonic", 130.0, {0.3, 1, 0.2, 0, 0, 0}, 0, 0, 0, 0, 24000, 130.0},
        {"missing fundamental", 150.0, {0, 1, 0.8, 0.6, 0, 0}, 0, 0, 0, 0, 24000, 150.0},
        {"weak sub-octave", 300.0, {1, 0.2, 0, 0, 0, 0}, 0.2, 0, 0, 0, 24000, 300.0},
        {"sub-octave just below the threshold", 300.0, {1, 0, 0, 0, 0, 0}, 0.25, 0, 0, 0, 24000, 150.0},
        {"sub-octave below the threshold", 300.0, {1, 0, 0, 0, 0, 0}, 0.3, 0, 0, 0, 24000, 150.0},
        {"strong sub-octave", 300.0, {1, 0, 0, 0, 0, 0}, 0.6, 0, 0, 0, 24000, 150.0},
        {"vibrato", 220.0, {1, 0.3, 0.1, 0, 0, 0}, 0, 0.4, 0, 0, 24000, 220.0},
        // Near the 0.63 floor of the correlation.
        {"barely pitched", 440.0, {1, 0, 0, 0, 0, 0}, 0, 0, 1.6, 0, 24000, 440.0},
        {"hardly pitched", 440.0, {1, 0, 0, 0, 0, 0}, 0, 0, 1.7, 0, 24000, 440.0},
        {"noisy", 440.0, {1, 0.2, 0, 0, 0, 0}, 0, 0, 0.4, 0, 24000, 440.0},
        {"late and loud", 97.0, {1, 0.6, 0.4, 0.3, 0, 0}, 0, 0, 0, 30000, 12000, 97.0},
        {"high", 1200.0, {1, 0.1, 0, 0, 0, 0}, 0, 0, 0, 0, 9000, 1200.0},
        {"shortest period", 12000.0 / 8.9, {1, 0, 0, 0, 0, 0}, 0, 0, 0, 0, 9000, 12000.0 / 8.9},
        {"longest period", 12000.0 / 239.2, {1, 0.5, 0.3, 0, 0, 0}, 0, 0, 0, 0, 24000, 12000.0 / 239.2},
        {"low", 55.0, {1, 0.7, 0.5, 0.3, 0.2, 0.1}, 0, 0, 0, 0, 24000, 55.0},
        {"just long enough", 250.0, {1, 0.4, 0.2, 0, 0, 0}, 0, 0, 0.05, 0, 3360, 250.0},
    };
    for (const Signal& s : signals) {
        auto t = std::make_unique<Tape>();
        ASSERT_TRUE(t->importSamples(make(s))) << s.name;
        const double want = test::referencePitch(t->samples);
        EXPECT_NEAR(t->basePitch, want, want * 2e-6) << s.name;
        // And the step-by-step estimate itself hears the signal as a listener would.
        EXPECT_NEAR(want, s.expected, s.expected * 0.02) << s.name;
    }
}

} // namespace
} // namespace lake
