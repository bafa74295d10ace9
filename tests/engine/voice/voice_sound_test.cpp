// What a note sounds like, measured in the rendered output: pitch and pitch bend, the
// voice modes, glide time, release, Hold, and each water.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_core.h"
#include "tests/support/audio_measure.h"

namespace lake {
namespace {

using test::renderTake;
using test::Take;

double noteHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

class VoiceSound : public ::testing::Test {
protected:
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();

    Take render(double seconds, int block = 256) {
        return renderTake(*engine, static_cast<int>(seconds * engine->sampleRate()), block);
    }
    int activeVoices() const {
        int n = 0;
        for (const Voice& v : engine->core->voices)
            n += v.active;
        return n;
    }
    // The strongest peak within 6 % of hz in samples from..to of the left channel.
    double pitchNear(const Take& t, double hz, int from, int to) {
        return test::strongestPeak(t.left.data() + from, to - from, engine->sampleRate(), hz / 1.06, hz * 1.06)
            .frequency;
    }
};

TEST_F(VoiceSound, ANoteSoundsAtItsEqualTemperedPitch) {
    const double rates[] = {48000.0, 44100.0};
    const int notes[] = {40, 57, 69, 81, 93};
    for (double rate : rates) {
        engine->setSampleRate(rate);
        for (int note : notes) {
            engine->reset();
            engine->noteOn(note, 0.8f, 1, 0);
            Take t = render(1.2);
            const int from = static_cast<int>(0.2 * rate), to = static_cast<int>(1.2 * rate);
            const double f = noteHz(note);
            EXPECT_NEAR(pitchNear(t, f, from, to) / f, 1.0, 0.002) << "note " << note << " at " << rate;
            // It is the fundamental: nothing between half and one and a half times it is louder.
            test::SpectrumPeak wide = test::strongestPeak(t.left.data() + from, to - from, rate, 0.6 * f, 1.45 * f);
            EXPECT_NEAR(wide.frequency / f, 1.0, 0.003) << "note " << note << " at " << rate;
        }
    }
}

TEST_F(VoiceSound, PitchBendMovesTheNoteUpToTwoSemitones) {
    struct Case {
        float bend;
        double semitones;
    };
    const Case cases[] = {{1.0f, 2.0}, {0.0f, -2.0}, {0.75f, 1.0}, {0.5f, 0.0}};
    for (const Case& c : cases) {
        engine->reset();
        engine->params[ParamId::PitchBend] = c.bend;
        engine->noteOn(64, 0.8f, 1, 0);
        Take t = render(1.0);
        const double f = noteHz(64) * std::pow(2.0, c.semitones / 12.0);
        EXPECT_NEAR(pitchNear(t, f, 9600, 48000) / f, 1.0, 0.002) << c.bend;
    }
}

TEST_F(VoiceSound, PolyPlaysSixteenVoicesAndLegatoOne) {
    for (int k = 0; k < 16; ++k)
        engine->noteOn(40 + 3 * k, 0.7f, 100 + k, 0);
    render(0.1);
    EXPECT_EQ(activeVoices(), 16);

    // Two keys in Poly: both sound.
    engine->reset();
    engine->noteOn(57, 0.8f, 1, 0);
    engine->noteOn(64, 0.8f, 2, 0);
    Take poly = render(1.0);
    const double lowPoly = test::toneLevel(poly.left.data() + 9600, 38400, 48000.0, noteHz(57));
    const double highPoly = test::toneLevel(poly.left.data() + 9600, 38400, 48000.0, noteHz(64));
    EXPECT_GT(lowPoly, 0.3 * highPoly);

    // The same keys in Legato: one voice, moved to the newer key.
    engine->params[ParamId::VoiceMode] = 0.5f;
    engine->params[ParamId::GlideTime] = 0.0f;
    engine->reset();
    engine->noteOn(57, 0.8f, 1, 0);
    render(0.3);
    engine->noteOn(64, 0.8f, 2, 0);
    Take legato = render(1.0);
    EXPECT_EQ(activeVoices(), 1);
    const double lowLegato = test::toneLevel(legato.left.data() + 9600, 38400, 48000.0, noteHz(57));
    const double highLegato = test::toneLevel(legato.left.data() + 9600, 38400, 48000.0, noteHz(64));
    EXPECT_LT(lowLegato, 0.02 * highLegato);
    EXPECT_NEAR(pitchNear(legato, noteHz(64), 9600, 48000) / noteHz(64), 1.0, 0.002);

    // Releasing the newer key goes back to the older one, still one voice.
    engine->noteOff(64, 2, 0);
    Take back = render(1.0);
    EXPECT_EQ(activeVoices(), 1);
    EXPECT_NEAR(pitchNear(back, noteHz(57), 9600, 48000) / noteHz(57), 1.0, 0.002);
}

// Glide time x gives a glide of 2 x² seconds along s(u) = u (0.7 + 0.3 u (3 - 2 u)) in
// octaves, u = time / glide length.
TEST_F(VoiceSound, GlideTakesTwiceTheSquareOfGlideTime) {
    const float glides[] = {0.5f, 0.3f};
    for (float x : glides) {
        engine->params[ParamId::VoiceMode] = 1.0f; // Glide
        engine->params[ParamId::GlideTime] = x;
        engine->reset();
        engine->noteOn(57, 0.8f, 1, 0); // 220 Hz: no earlier note, so no glide
        render(0.4);
        engine->noteOn(69, 0.8f, 2, 0); // to 440 Hz
        Take t = render(1.2);
        EXPECT_EQ(activeVoices(), 1);
        const double length = 2.0 * x * x;
        for (double u : {0.25, 0.5, 0.75}) {
            const double s = u * (0.7 + 0.3 * u * (3.0 - 2.0 * u));
            const double expected = 220.0 * std::pow(2.0, s);
            const int centre = static_cast<int>(u * length * 48000.0);
            const int half = 480; // a 20 ms window
            double got = test::strongestPeak(t.left.data() + centre - half, 2 * half, 48000.0, 180.0, 520.0).frequency;
            EXPECT_NEAR(got / expected, 1.0, 0.03) << "x " << x << " u " << u;
        }
        const int after = static_cast<int>((length + 0.1) * 48000.0);
        EXPECT_NEAR(pitchNear(t, 440.0, after, after + 19200) / 440.0, 1.0, 0.002) << x;
    }
}

TEST_F(VoiceSound, ReleaseFallsSixtyDecibelsInItsTimeAndFreesTheVoice) {
    engine->params[ParamId::Release] = 0.0f; // T = 0.12 s to fall by 60 dB
    engine->params[ParamId::Space] = 0.0f;
    engine->reset();
    engine->noteOn(69, 0.8f, 1, 0);
    render(0.5);
    engine->noteOff(69, 1, 0);
    Take t = render(3.0);
    const double early = test::rms(t.left, 0, 480);
    const double later = test::rms(t.left, 2880, 3360); // 60 ms on
    const double drop = 20.0 * std::log10(early / later);
    EXPECT_GT(drop, 24.0);
    EXPECT_LT(drop, 36.0);
    // The level reaches 8e-5 (82 dB down) after 0.164 s: the voice is then at rest.
    engine->reset();
    engine->noteOn(69, 0.8f, 1, 0);
    render(0.5);
    engine->noteOff(69, 1, 0);
    render(0.15);
    EXPECT_EQ(activeVoices(), 1);
    render(0.03);
    EXPECT_EQ(activeVoices(), 0);
    EXPECT_EQ(engine->core->voices[0].note, -1);
    EXPECT_EQ(engine->core->voices[0].level, 1.0f);
    // What is left is the short room tail, and then exact silence.
    EXPECT_EQ(test::lastAbove(t.left, 0.0f) < static_cast<int>(2.9 * 48000), true);
}

TEST_F(VoiceSound, HoldKeepsAReleasedNoteSoundingAsIfHeld) {
    auto play = [&](bool release) {
        engine->reset();
        engine->params[ParamId::Hold] = 1.0f;
        engine->noteOn(62, 0.8f, 1, 0);
        Take a = render(0.25);
        if (release)
            engine->noteOff(62, 1, 0);
        Take b = render(0.75);
        a.left.insert(a.left.end(), b.left.begin(), b.left.end());
        return a.left;
    };
    std::vector<float> held = play(false);
    std::vector<float> kept = play(true);
    EXPECT_EQ(test::maxDifference(held, kept), 0.0);

    // Hold off: the release begins at the next control tick.
    engine->params[ParamId::Hold] = 0.0f;
    Take t = render(1.0);
    EXPECT_LT(test::rms(t.left, 38400, 48000), 0.1 * test::rms(t.left, 0, 4800));
}

TEST_F(VoiceSound, EveryWaterSoundsAtTheNotePitch) {
    for (int water = 0; water <= 5; ++water) {
        engine->params[ParamId::Water] = static_cast<float>(water) / 5.0f;
        engine->params[ParamId::Depth] = 0.9f;
        engine->reset();
        engine->noteOn(57, 0.8f, 1, 0);
        Take t = render(1.0);
        const Voice& v = engine->core->voices[0];
        EXPECT_EQ(v.layers.anyActive, water == 0 ? 0 : 1) << water;
        EXPECT_EQ(v.layers.lakeGain == 1.0f, water == 0) << water;
        EXPECT_GT(test::rms(t.left, 9600, 48000), 0.005) << water;
        EXPECT_LT(test::peakAbs(t.left), 0.964) << water;
        // MIST reads its table three times, 0.6 % apart: its peak may sit on either side.
        const double tolerance = water == 2 ? 0.01 : 0.003;
        EXPECT_NEAR(pitchNear(t, 220.0, 9600, 48000) / 220.0, 1.0, tolerance) << water;
    }
    // Depth 0 on a wavetable water: the layer fades out and is cleared.
    engine->params[ParamId::Depth] = 0.0f;
    render(0.5);
    EXPECT_EQ(engine->core->voices[0].layers.anyActive, 0);
    EXPECT_EQ(engine->core->voices[0].layers.lakeGain, 1.0f);
}

TEST_F(VoiceSound, ThePointerPlaysThePentatonicOfItsColumn) {
    struct Case {
        float x;
        int note;
    };
    const Case cases[] = {{0.5f, 62}, {1.0f, 86}, {0.0f, 38}, {0.2f, 48}};
    for (const Case& c : cases) {
        engine->reset();
        engine->params[ParamId::WaterX] = c.x;
        engine->params[ParamId::PlayWater] = 1.0f;
        Take t = render(1.0);
        const Voice* v = engine->core->findVoice(VoiceId::PointerVoice);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->note, c.note) << c.x;
        EXPECT_NEAR(pitchNear(t, noteHz(c.note), 9600, 48000) / noteHz(c.note), 1.0, 0.002) << c.x;
        engine->params[ParamId::PlayWater] = 0.0f;
        render(0.01);
        EXPECT_EQ(engine->core->findVoice(VoiceId::PointerVoice), nullptr);
    }
}

} // namespace
} // namespace lake
