// The process-wide wavetable bank of the five wavetable waters (DEEP SEA .. LAGOON): for
// each water nine morph frames, each frame in eight band-limited octave tables, plus a
// sine table. Built once on first use, read-only afterwards.
#pragma once

namespace lake {

inline constexpr int kWaterTableSize = 1024;  // entries per cycle; entry 1024 repeats entry 0
inline constexpr int kWaterTableWaters = 5;   // waters 1..5
inline constexpr int kWaterMorphFrames = 9;
inline constexpr int kWaterOctaveTables = 8;  // table h holds partials 1 .. 2^h
// Entries of an interleaved block (1025 used, padded so that every block starts a cache line).
inline constexpr int kWaterQuadEntries = 1028;

// Four tables around a morph position and a pitch, and the weights between them.
struct TableCursor {
    const float* t0; // frame k,     octave lo
    const float* t1; // frame k + 1, octave lo
    const float* t2; // frame k,     octave hi
    const float* t3; // frame k + 1, octave hi
    float morphFraction;
    float octaveFraction;
    // The same four tables interleaved entry by entry, {t0[i], t1[i], t2[i], t3[i]}: the
    // neighbours i, i + 1 of all four lie in 32 bytes, one cache line mostly.
    const float* quad;

    // The four-way interpolated sample at phase 0..1.
    float read(float phase) const {
        float x = phase * static_cast<float>(kWaterTableSize);
        int i = static_cast<int>(x);
        if (i > kWaterTableSize - 1)
            i = kWaterTableSize - 1;
        float f = x - static_cast<float>(i);
        float s0 = t0[i] + f * (t0[i + 1] - t0[i]);
        float s1 = t1[i] + f * (t1[i + 1] - t1[i]);
        float s2 = t2[i] + f * (t2[i + 1] - t2[i]);
        float s3 = t3[i] + f * (t3[i + 1] - t3[i]);
        float lowMix = s0 + morphFraction * (s1 - s0);
        float highMix = s2 + morphFraction * (s3 - s2);
        return lowMix + octaveFraction * (highMix - lowMix);
    }
};

struct WaterTables {
    WaterTables(); // builds every table
    WaterTables(const WaterTables&) = delete;
    WaterTables& operator=(const WaterTables&) = delete;

    // Chooses the tables for water 1..5 at morph 0..1 and a pitch in cycles per sample,
    // so that no partial lies above 0.445 of the sample rate.
    void select(TableCursor& out, int water, float morph, float cyclesPerSample) const;

    const float* table(int water, int frame, int octave) const {
        return bank[water - 1][frame][octave];
    }
    // The sine table read with linear interpolation at phase 0..1.
    float sinAt(float phase) const {
        float x = phase * static_cast<float>(kWaterTableSize);
        int i = static_cast<int>(x);
        if (i > kWaterTableSize - 1)
            i = kWaterTableSize - 1;
        return sine[i] + (x - static_cast<float>(i)) * (sine[i + 1] - sine[i]);
    }

    float sine[kWaterTableSize + 1];
    float bank[kWaterTableWaters][kWaterMorphFrames][kWaterOctaveTables][kWaterTableSize + 1];
    // For frames k, k + 1 and the octave pair of table level o (lo = max(o - 1, 0), hi = o).
    alignas(64) float quads[kWaterTableWaters][kWaterMorphFrames - 1][kWaterOctaveTables][4 * kWaterQuadEntries];
};

// The bank, built on first use under a thread-safe one-time initialisation.
const WaterTables& waterTables();
inline const WaterTables& ensureWaterTables() { return waterTables(); }

// One cycle of a water's waveform for the display: water 0..5, phase in cycles (any real
// value). Water 0 (LAKE) ignores morph; the others lie inside (-1, 1).
float waterPreviewSample(int water, float morph, float phase);

} // namespace lake
