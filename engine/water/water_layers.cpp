#include "engine/params.h"
#include "engine/water/water_layers.h"

#include <cmath>

#include "engine/voice/voice_math.h"

namespace lake {

namespace {


inline float wrapPhase(float p) { return p >= 1.0f ? p - 1.0f : p; }

// The LAGOON vowels' formants in Hz; the layer sways along these four segments.
constexpr float kVowelF1[5] = {310.0f, 480.0f, 810.0f, 530.0f, 310.0f};
constexpr float kVowelF2[5] = {820.0f, 960.0f, 1260.0f, 1860.0f, 2350.0f};

} // namespace

void Svf::setCoefficients(float cutoffHz, float sampleRate, float q) {
    float w = cutoffHz / sampleRate;
    float g = w < 5e-5f ? fastTan(0.00015707963f) : fastTan(kPi * (w < 0.39f ? w : 0.39f));
    k = 1.0f / q;
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

void WaterLayer::rest() {
    cursor = TableCursor{nullptr, nullptr, nullptr, nullptr, 0.0f, 0.0f};
    filter1 = Svf{};
    filter2 = Svf{};
    gain = gainStep = 0.0f;
    level = 0.0f;
    phaseA = 0.0f;
    phaseB = 0.13f;
    phaseC = 0.72f;
    incA = incB = incC = 0.0f;
    settingA = settingB = settingC = settingD = 0.0f;
}

void WaterLayers::rest() {
    for (WaterLayer& l : layers)
        l.rest();
    anyActive = 0;
    first = 1;
    lakeGain = 1.0f;
    morph = 0.5f;
    tone = 0.5f;
    pan = 0.0f;
}

// [audio thread]
float WaterLayers::configure(int water, float depth, float morphTarget, float toneTarget, float f,
                             float sr, int controlInterval, float br, float dd, float bass,
                             float glass, float core, float panTarget, float decay, bool pathVoice,
                             float amplitude) {
    const WaterTables& tables = waterTables();
    const float n = static_cast<float>(controlInterval);
    const float q = first ? 1.0f : clamp01(37.0f * n / sr);
    morph += q * (morphTarget - morph);
    tone += q * (toneTarget - tone);
    pan += q * (panTarget - pan);

    // Equal-power balance between the LAKE partials and the water's layer.
    const float d = water != 0 ? depth : 0.0f;
    double sd, cd;
    sinCos(1.5707963267948966 * static_cast<double>(d), sd, cd);
    lakeGain += q * (static_cast<float>(cd) - lakeGain);
    if (d == 0.0f && lakeGain > 0.99999f)
        lakeGain = 1.0f;
    const float layerTarget = static_cast<float>(sd);

    const float ratio = f / sr;
    const float inc = ratio < 0.455f ? ratio : 0.455f;
    const float low = clamp01((f - 9.0f) / 15.0f);
    const float high = clamp01(16.0f * (0.46f - ratio));

    const float u = 0.09f + 0.91f * decay;
    const float M = morph, T = tone;

    anyActive = 0;
    for (int i = 1; i <= 5; ++i) {
        WaterLayer& l = layers[i - 1];
        const float target = i == water ? layerTarget : 0.0f;
        l.level += q * (target - l.level);
        if (target == 0.0f && l.level < 1e-5f) {
            if (!(l.level == 0.0f && l.gain == 0.0f))
                l.rest();
            continue;
        }
        anyActive = 1;
        float g = l.level * amplitude * high * low;
        l.incA = inc;
        tables.select(l.cursor, i, morph, 1.015f * inc);

        switch (i) {
        case 1: { // DEEP SEA: low-passed, driven, with a sine an octave below
            float e = pathVoice ? u : 0.69f + 0.31f * decay;
            l.incB = 0.5f * inc;
            l.filter1.setCoefficients((1.6f * M + 0.92f + 2.7f * br + 6.0f * T * decay) * f, sr, 1.37f * T + 0.64f);
            l.settingA = 0.73f - 0.4f * bass;
            l.settingB = 0.48f + 1.6f * T;
            l.settingC = 0.2f * (1.0f - M) + 0.91f + 0.66f * bass;
            g *= 0.84f * e;
            break;
        }
        case 2: { // MIST: three detuned readers, the beat between two of them in the side
            float e = pathVoice ? u : 0.78f + 0.08f * decay;
            float E = 0.0011f + 0.008f * T + 0.0028f * core + 0.0014f * dd;
            l.incB = (1.0f - E) * inc;
            l.incC = (1.0f + 1.13f * E) * inc;
            float cutoff = (7.0f * M + 2.0f + 14.0f * br) * f;
            l.filter1.setCoefficients(cutoff, sr, 0.68f);
            l.filter2.setCoefficients(cutoff, sr, 0.68f);
            l.settingD = 0.33f + 0.45f * T;
            g *= 0.89f * e;
            break;
        }
        case 3: { // ICE: the table read with a phase modulated by a sine at ratio I
            float e = pathVoice ? u : 0.22f + 0.78f * decay;
            float I = 2.001f * M + 1.414214f + 0.006f * glass;
            float b = I * inc;
            l.incB = b < 0.45f ? b : 0.45f;
            float H = clamp01((0.43f / inc - 1.0f) / (5.0f * I)) * (0.36f * T + 0.07f + 0.09f * glass) *
                      (0.22f + 0.78f * decay) * (0.55f + 0.45f * br);
            l.settingB = H;
            // The modulation widens the spectrum: band-limit for its sidebands too.
            tables.select(l.cursor, 3, morph, ((7.0f * H + 1.1f) * I + 1.0f) * inc);
            g *= 1.28f * e;
            break;
        }
        case 4: { // SURF: resonant low-pass, driven and folded back at low pitches
            float e = pathVoice ? u : 0.69f + 0.31f * decay;
            l.filter1.setCoefficients((6.0f * M + 7.0f * decay * T + 1.4f + 9.0f * br) * f, sr, 2.8f * T + 0.68f);
            l.settingB = 1.36f * T + 0.85f;
            l.settingC = clamp01(0.5f - 4.0f * inc);
            g *= 0.585f * e;
            break;
        }
        default: { // LAGOON: three readers through two vowel formants
            float e = pathVoice ? u : 0.91f - 0.17f * decay;
            l.incB = (1.0036f + 0.0035f * dd + 0.003f * core) * inc;
            l.incC = (0.9976f - 0.001f * T) * inc;
            float v = M - (0.16f * T + 0.12f) * decay + 0.04f * fastSin(6.283185f * (l.phaseC - l.phaseA));
            float p = 4.0f * clamp01(v);
            int j = static_cast<int>(p);
            if (j > 3)
                j = 3;
            float t = p - static_cast<float>(j);
            float s = fastPow(f / 170.0f, 0.23f);
            s = (s < 0.71f ? 0.71f : (s > 2.1f ? 2.1f : s)) * (0.9f + 0.23f * br);
            float f1 = (kVowelF1[j] + t * (kVowelF1[j + 1] - kVowelF1[j])) * s;
            float f2 = (kVowelF2[j] + t * (kVowelF2[j + 1] - kVowelF2[j])) * s;
            l.filter1.setCoefficients(f1, sr, 5.1f * T + 2.4f);
            l.filter2.setCoefficients(f2, sr, 6.0f * T + 3.0f);
            l.settingA = 0.52f + 0.53f * br + 0.16f * glass;
            l.settingB = 0.34f - 0.22f * T;
            g *= 0.81f * e;
            break;
        }
        }
        l.gainStep = (g - l.gain) / n;
    }
    first = 0;
    return lakeGain;
}

namespace {

// One layer of one water over n samples: the same steps as a sample at a time, with the
// layer's state in registers. Layers are independent and each sample still receives them
// in the order 1..5, so the sums come out the same to the bit.
template <int I>
void processLayer(WaterLayer& layer, const WaterTables& tables, float pan, float sidePan, float* mid, float* side,
                  int n) {
    WaterLayer l = layer;
    for (int k = 0; k < n; ++k) {
        l.phaseA = wrapPhase(l.phaseA + l.incA);
        float w;
        float s = 0.0f;
        if constexpr (I == 1) {
            l.phaseB = wrapPhase(l.phaseB + l.incB);
            float y = l.filter1.process(l.cursor.read(l.phaseA), false);
            float z = l.settingB * y;
            w = l.settingA * z / std::sqrt(z * z + 1.0f) + l.settingC * tables.sinAt(l.phaseB);
        } else if constexpr (I == 2) {
            l.phaseB = wrapPhase(l.phaseB + l.incB);
            l.phaseC = wrapPhase(l.phaseC + l.incC);
            float tA = l.cursor.read(l.phaseA);
            float tB = l.cursor.read(l.phaseB);
            float tC = l.cursor.read(l.phaseC);
            w = l.filter1.process(0.61f * tA + 0.45f * (tB + tC), false);
            s = l.settingD * l.filter2.process(0.45f * (tC - tB), false);
        } else if constexpr (I == 3) {
            l.phaseB = wrapPhase(l.phaseB + l.incB);
            float m = tables.sinAt(l.phaseB) * l.settingB + l.phaseA;
            int whole = static_cast<int>(m);
            if (m < static_cast<float>(whole))
                --whole;
            m -= static_cast<float>(whole);
            w = 0.84f * l.cursor.read(m) + 0.28f * tables.sinAt(l.phaseA);
        } else if constexpr (I == 4) {
            float y = l.filter1.process(l.cursor.read(l.phaseA), false);
            float z = l.settingB * y;
            w = 0.73f * y + l.settingC * (1.26f * z / std::sqrt(z * z + 1.0f) - 0.73f * y);
        } else {
            l.phaseB = wrapPhase(l.phaseB + l.incB);
            l.phaseC = wrapPhase(l.phaseC + l.incC);
            float x = 0.8f * l.cursor.read(l.phaseA) + 0.42f * l.cursor.read(l.phaseB) +
                      0.36f * l.cursor.read(l.phaseC);
            float b1 = l.filter1.process(x, true);
            float b2 = l.filter2.process(x, true);
            float v = 0.52f * l.settingA * b2 + 0.67f * b1 + l.settingB * x;
            w = v / std::sqrt(v * v + 1.0f);
            s = 0.092f * (b2 - b1);
        }
        l.gain += l.gainStep;
        mid[k] += l.gain * w;
        side[k] += l.gain * (w * pan + sidePan * s);
    }
    layer = l;
}

} // namespace

// [audio thread]
void WaterLayers::process(float& mid, float& side) { processBlock(&mid, &side, 1); }

// [audio thread]
void WaterLayers::processBlock(float* mid, float* side, int n) {
    const WaterTables& tables = waterTables();
    const float sidePan = 1.0f - std::fabs(pan);
    if (layers[0].level != 0.0f)
        processLayer<1>(layers[0], tables, pan, sidePan, mid, side, n);
    if (layers[1].level != 0.0f)
        processLayer<2>(layers[1], tables, pan, sidePan, mid, side, n);
    if (layers[2].level != 0.0f)
        processLayer<3>(layers[2], tables, pan, sidePan, mid, side, n);
    if (layers[3].level != 0.0f)
        processLayer<4>(layers[3], tables, pan, sidePan, mid, side, n);
    if (layers[4].level != 0.0f)
        processLayer<5>(layers[4], tables, pan, sidePan, mid, side, n);
}

} // namespace lake
