#include "engine/params.h"
#include "engine/voice/stereo_stage.h"

#include <cstring>

#include "engine/voice/control_tick.h"
#include "engine/voice/voice.h"
#include "engine/voice/voice_math.h"

namespace lake {

namespace {
inline float onePole(float hz, float sr) { return 1.0f - fastExp(-kTwoPi * hz / sr); }
inline bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
} // namespace

void setupStereoStage(Voice& v, const VoiceTickValues& t, const TickContext& c) {
    const float sr = c.sampleRate;
    const float n = static_cast<float>(c.interval);
    const float a = t.a;

    // Haas delay: up to 0.61 ms x pan, reached within one tick.
    v.haasStep = (0.00061f * sr * v.pan - v.haasDelay) / n;

    // Head shadow: the side the sound moves away from is darker.
    const float cutoff = 19000.0f - 17500.0f * v.pullDepth;
    const float cl = cutoff / (1.0f + 2.35f * (v.pan > 0.0f ? v.pan : 0.0f));
    const float cr = cutoff / (1.0f + 2.35f * (v.pan < 0.0f ? -v.pan : 0.0f));
    if (!(sameBits(cl, v.shadowMadeFrom[0]) && sameBits(cr, v.shadowMadeFrom[1]) && sameBits(sr, v.shadowMadeFrom[2]) &&
          sameBits(v.shadowCoefLeft, v.shadowMade[0]) && sameBits(v.shadowCoefRight, v.shadowMade[1]))) {
        v.shadowCoefLeft = onePole(cl, sr);
        v.shadowCoefRight = onePole(cr, sr);
        v.shadowMadeFrom[0] = cl;
        v.shadowMadeFrom[1] = cr;
        v.shadowMadeFrom[2] = sr;
        v.shadowMade[0] = v.shadowCoefLeft;
        v.shadowMade[1] = v.shadowCoefRight;
    }

    // Damping: the BASS stone darkens, more so low on the lake.
    const float yB = v.kindY[1];
    const float waterY = (*c.work)[ParamId::WaterY];
    v.dampMix += a * (clamp01(0.56f * clamp01(1.95f * (waterY - 0.54f)) + v.bass * (0.55f + 0.4f * yB)) - v.dampMix);
    float w = (1.15f + 1.6f * (1.0f - yB) + 0.56f * v.kindActivity[1]) * t.f / sr;
    v.dampCoef = 1.0f - fastExp(-kTwoPi * (w < 0.41f ? w : 0.41f));

    // Chorus: the CORE stone's two slowly moving taps.
    v.chorus += a * (clamp01(v.core * (0.7f + 0.21f * v.kindY[3] + 0.21f * v.kindActivity[3])) - v.chorus);
    if (v.core < 1e-5f && v.chorus < 1e-5f) {
        v.chorus = 0.0f;
        return;
    }
    const float rate = sr < 192000.0f ? sr : 192000.0f;
    const float d1 = (0.0093f + 0.0023f * fastSin(2.41f * v.age + v.phase)) * rate;
    const float d2 = (0.0161f + 0.0023f * fastSin(3.37f * v.age + v.phase + kPi)) * rate;
    if (v.chorusWrite == 0) {
        v.chorusDelay[0] = d1;
        v.chorusDelay[1] = d2;
        v.chorusStep[0] = v.chorusStep[1] = 0.0f;
        return;
    }
    if (v.chorusDelay[0] == 0.0f)
        v.chorusDelay[0] = d1;
    if (v.chorusDelay[1] == 0.0f)
        v.chorusDelay[1] = d2;
    v.chorusStep[0] = (d1 - v.chorusDelay[0]) / n;
    v.chorusStep[1] = (d2 - v.chorusDelay[1]) / n;
}

} // namespace lake
