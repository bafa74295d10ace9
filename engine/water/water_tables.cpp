/*
 * Builds the wavetable bank by summing harmonics and picks the four tables to blend for a given
 * morph and pitch. The constructor fills the sine table first, because the harmonic sums read it,
 * then the bank, then the interleaved quads copied from the bank. select() turns morph and pitch
 * into table pointers and blend weights in a TableCursor, whose read() interpolates. The display
 * preview takes the same path through the one shared instance.
 */
#include "engine/water/water_tables.h"

#include <cmath>

#include "engine/voice/voice_math.h"

namespace lake {

namespace {

// 2^7, the partial count of the last octave table. The build stores a table at each power of two
// up to here, so 256 would write a ninth table past the bank's eight.
constexpr int kHarmonics = 128;

// Sine (a) and cosine (b) amplitude of harmonic n of water w at morph e = frame / 8.
void harmonicAmplitudes(int w, int n, float e, float& a, float& b) {
    const float nf = static_cast<float>(n);
    const bool odd = (n & 1) != 0;
    // Zeroed first because some cases leave them unset: DEEP SEA and ICE never set b, and ICE has
    // nothing above harmonic 3.
    a = 0.0f;
    b = 0.0f;
    switch (w) {
    case 1: { // DEEP SEA: hollow, nearly odd, filling in and brightening with the morph
        float c = odd ? 1.0f : 0.04f + 0.75f * e;
        a = (1.0f + 0.8f * e * std::sin(0.88f * nf)) * c / std::pow(nf, 1.58f - 0.68f * e);
        break;
    }
    case 2: { // MIST: a notched spectrum smoothing out
        if (n == 1) {
            a = 1.0f;
        } else {
            float s = std::sin(1.35f * nf);
            a = (1.0f - 0.72f * (1.0f - e) * s * s) / std::pow(nf, 1.18f - 0.31f * e);
        }
        b = 0.23f * std::sin(2.7f * nf) / nf;
        break;
    }
    case 3: // ICE: a sine with its octave, turning into a sine with its twelfth
        if (n == 1)
            a = 1.0f;
        else if (n == 2)
            a = 0.39f * (1.0f - e);
        else if (n == 3)
            a = 0.31f * e;
        break;
    case 4: { // SURF: a formant moving from the 3rd to the 14th harmonic
        // At e = 0 this is n half turns, so 1 - cos(t) is 2 for odd n and 0 for even n.
        float t = 6.2831855f * nf * (0.5f - 0.42f * e);
        if (n == 1) {
            a = 0.96f;
        } else {
            float d = 0.8f * (nf - 3.0f - 11.0f * e);
            a = (0.62f + 0.85f * e) / (1.0f + d * d) + 0.52f * (1.0f - std::cos(t)) / std::pow(nf, 0.91f);
        }
        b = -0.52f * std::sin(t) / nf;
        break;
    }
    default: { // LAGOON: softer to brighter, nearly 1/n
        float c = odd ? 1.0f : 0.73f + 0.22f * e;
        a = c / std::pow(nf, 0.96f - 0.23f * e);
        b = -0.14f * std::sin(1.13f * nf) / nf;
        break;
    }
    }
}

} // namespace

WaterTables::WaterTables() {
    for (int i = 0; i < kWaterTableSize; ++i)
        sine[i] = std::sin(static_cast<float>(i) * 6.2831855f * (1.0f / 1024.0f));
    sine[kWaterTableSize] = 0.0f;

    float x[kWaterTableSize];
    for (int w = 1; w <= kWaterTableWaters; ++w) {
        for (int k = 0; k < kWaterMorphFrames; ++k) {
            const float e = static_cast<float>(k) * 0.125f;
            for (float& v : x)
                v = 0.0f;
            int octave = 0;
            for (int n = 1; n <= kHarmonics; ++n) {
                float a, b;
                harmonicAmplitudes(w, n, e, a, b);
                if (a != 0.0f || b != 0.0f) {
                    for (int j = 0; j < kWaterTableSize; ++j) {
                        // The mask wraps whole cycles, which needs a power-of-two size; the cosine
                        // is the same table read a quarter cycle (256 entries) ahead.
                        int s = (n * j) & (kWaterTableSize - 1);
                        int c = (n * j + 256) & (kWaterTableSize - 1);
                        x[j] += a * sine[s] + b * sine[c];
                    }
                }
                // x keeps accumulating across octaves: at n = 4 it holds partials 1 to 4 and
                // becomes table 2. Only the stored copy is scaled, so later partials add to the
                // raw sum.
                if (n == (1 << octave)) {
                    // Every octave table normalised to an RMS of 0.62.
                    double sum = 0.0;
                    for (float v : x)
                        sum += static_cast<double>(v) * static_cast<double>(v);
                    double rms = std::sqrt(sum / kWaterTableSize);
                    float scale = static_cast<float>(0.62 / rms);
                    float* t = bank[w - 1][k][octave];
                    for (int j = 0; j < kWaterTableSize; ++j)
                        t[j] = x[j] * scale;
                    t[kWaterTableSize] = t[0];
                    ++octave;
                }
            }
        }
    }
    for (int w = 0; w < kWaterTableWaters; ++w)
        for (int k = 0; k + 1 < kWaterMorphFrames; ++k)
            for (int o = 0; o < kWaterOctaveTables; ++o) {
                // Must match lo and hi in select(), so that quad holds the same tables as t0 to
                // t3.
                const int lo = o > 0 ? o - 1 : 0;
                const float* t[4] = {bank[w][k][lo], bank[w][k + 1][lo], bank[w][k][o], bank[w][k + 1][o]};
                float* q = quads[w][k][o];
                for (int j = 0; j < kWaterQuadEntries; ++j)
                    for (int c = 0; c < 4; ++c)
                        q[4 * j + c] = j <= kWaterTableSize ? t[c][j] : 0.0f;
            }
}

void WaterTables::select(TableCursor& out, int water, float morph, float cyclesPerSample) const {
    float c = cyclesPerSample > 1e-6f ? cyclesPerSample : 1e-6f;
    // At 0.012 cycles per sample, log2(0.445 / 0.012) is about 5.2: tables 4 and 5 blend with
    // weight 0.2, and the top partial sits at 32 * 0.012 = 0.384.
    float level = fastLog2(0.445f / c);
    float m = morph < 0.0f ? 0.0f : 8.0f * (morph < 1.0f ? morph : 1.0f);
    float o = level < 0.0f ? 0.0f : (level < 8.0f ? level : 8.0f);
    int k = static_cast<int>(m);
    // Morph 1 gives m = 8; with k held at 7 the fraction becomes 1, which is frame 8 alone.
    if (k > 7)
        k = 7;
    int oi = static_cast<int>(o);
    if (oi > 7)
        oi = 7;
    // Blending up from the table below avoids a jump: just under level 6 the mix is nearly all
    // table 5, and at 6 it starts from table 5.
    int lo = oi > 0 ? oi - 1 : 0;
    int hi = oi;
    if (water < 1)
        water = 1;
    if (water > kWaterTableWaters)
        water = kWaterTableWaters;
    out.t0 = table(water, k, lo);
    out.t1 = table(water, k + 1, lo);
    out.t2 = table(water, k, hi);
    out.t3 = table(water, k + 1, hi);
    out.quad = quads[water - 1][k][oi];
    out.morphFraction = m - static_cast<float>(k);
    out.octaveFraction = o - static_cast<float>(oi);
}

const WaterTables& waterTables() {
    static const WaterTables tables;
    return tables;
}

// [ui thread]
float waterPreviewSample(int water, float morph, float phase) {
    if (water <= 0 || water > kWaterTableWaters)
        return 0.74f * std::sin(6.2831855f * phase) + 0.23f * std::sin(18.849556f * phase);
    TableCursor cursor{};
    waterTables().select(cursor, water, morph, 0.012f);
    float p = phase - std::floor(phase);
    // Also catches a tiny negative phase whose fraction rounds up to 1.0, and NaN.
    if (!(p >= 0.0f && p < 1.0f))
        p = 0.0f; // a phase too large to carry a fraction
    float v = cursor.read(p);
    return v / std::sqrt(v * v + 1.0f);
}

} // namespace lake
