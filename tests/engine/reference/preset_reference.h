// The reference renders of the factory presets: the note script they are played with,
// their compact stored form, and the comparison of a new take with a recording.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/presets.h"

namespace lake {

inline constexpr int kRefRate = 48000;
inline constexpr int kRefBlock = 256;
inline constexpr int kRefFrames = 144000; // 3 s
inline constexpr int kRefWindowCount = 6;
inline constexpr int kRefWindowLength = 4096;
inline constexpr int kRefWindowStarts[kRefWindowCount] = {2304, 26112, 49920, 74240, 99840, 129792};
inline constexpr int kRefEnvelopeBlock = 64;
inline constexpr int kRefEnvelopeLength = kRefFrames / kRefEnvelopeBlock;

struct ReferenceTake {
    std::vector<float> left, right;
};

struct ReferencePreset {
    float scale = 0.0f;                // window samples are int16 * scale
    std::vector<std::int16_t> windows; // kRefWindowCount * kRefWindowLength * 2, interleaved
    std::vector<float> envelope;       // kRefEnvelopeLength block RMS values (both channels)
};

struct ReferenceFile {
    std::vector<ReferencePreset> presets;
};

// The note script: a chord built up note by note, a high note with pressure over it, the
// release at 2 s and a soft note in the tail. Events fall on block starts.
inline void referenceEvents(Engine& e, int frame) {
    static constexpr int kChord[6] = {48, 55, 60, 64, 67, 72};
    for (int k = 0; k < 6; ++k)
        if (frame == k * 4864)
            e.noteOn(kChord[k], k % 2 == 0 ? 0.8f : 0.6f, 10 + k, 0);
    if (frame == 48128)
        e.noteOn(79, 0.9f, 20, 0);
    if (frame == 57600)
        e.notePressure(79, 20, 0.7f, 0);
    if (frame == 67328)
        e.noteOff(79, 20, 0);
    if (frame == 96000)
        for (int k = 0; k < 6; ++k)
            e.noteOff(kChord[k], 10 + k, 0);
    if (frame == 115200)
        e.noteOn(84, 0.5f, 30, 0);
    if (frame == 129792)
        e.noteOff(84, 30, 0);
}

// Plays the script on a fresh engine set to preset (48 kHz, 256-frame blocks).
inline ReferenceTake renderReferenceTake(int preset) {
    auto engine = std::make_unique<Engine>();
    Params p;
    loadPreset(p, preset);
    engine->params = p;
    engine->setSampleRate(kRefRate);
    ReferenceTake t;
    t.left.assign(kRefFrames, 0.0f);
    t.right.assign(kRefFrames, 0.0f);
    for (int pos = 0; pos < kRefFrames; pos += kRefBlock) {
        referenceEvents(*engine, pos);
        engine->process(t.left.data() + pos, t.right.data() + pos, std::min(kRefBlock, kRefFrames - pos));
    }
    return t;
}

inline std::vector<float> referenceEnvelope(const ReferenceTake& t) {
    std::vector<float> env(kRefEnvelopeLength);
    for (int b = 0; b < kRefEnvelopeLength; ++b) {
        double s = 0.0;
        for (int i = b * kRefEnvelopeBlock; i < (b + 1) * kRefEnvelopeBlock; ++i)
            s += double(t.left[i]) * t.left[i] + double(t.right[i]) * t.right[i];
        env[b] = static_cast<float>(std::sqrt(s / (2.0 * kRefEnvelopeBlock)));
    }
    return env;
}

inline ReferencePreset encodeReference(const ReferenceTake& t) {
    ReferencePreset r;
    double peak = 0.0;
    for (int w = 0; w < kRefWindowCount; ++w)
        for (int i = 0; i < kRefWindowLength; ++i) {
            const int f = kRefWindowStarts[w] + i;
            peak = std::max({peak, std::fabs(double(t.left[f])), std::fabs(double(t.right[f]))});
        }
    r.scale = peak > 0.0 ? static_cast<float>(peak / 32767.0) : 1.0f;
    r.windows.reserve(kRefWindowCount * kRefWindowLength * 2);
    for (int w = 0; w < kRefWindowCount; ++w)
        for (int i = 0; i < kRefWindowLength; ++i) {
            const int f = kRefWindowStarts[w] + i;
            for (float v : {t.left[f], t.right[f]}) {
                const double q = std::nearbyint(double(v) / r.scale);
                r.windows.push_back(static_cast<std::int16_t>(std::clamp(q, -32767.0, 32767.0)));
            }
        }
    r.envelope = referenceEnvelope(t);
    return r;
}

struct ReferenceComparison {
    double referenceRms = 0.0; // of the recorded windows
    double windowDb = 0.0;     // RMS of the window difference, dB below referenceRms
    double envelopeDb = 0.0;   // RMS of the block-RMS difference, dB below the envelope's RMS
};

inline double dbRatio(double num, double den) {
    if (num <= 0.0)
        return -400.0;
    return den > 0.0 ? 20.0 * std::log10(num / den) : 400.0;
}

inline ReferenceComparison compareWithReference(const ReferenceTake& t, const ReferencePreset& r) {
    ReferenceComparison c;
    double ref2 = 0.0, diff2 = 0.0;
    std::size_t n = 0;
    for (int w = 0; w < kRefWindowCount; ++w)
        for (int i = 0; i < kRefWindowLength; ++i) {
            const int f = kRefWindowStarts[w] + i;
            const float got[2] = {t.left[f], t.right[f]};
            for (int ch = 0; ch < 2; ++ch, ++n) {
                const double want = double(r.windows[n]) * r.scale;
                ref2 += want * want;
                diff2 += (got[ch] - want) * (got[ch] - want);
            }
        }
    c.referenceRms = std::sqrt(ref2 / double(n));
    c.windowDb = dbRatio(std::sqrt(diff2 / double(n)), c.referenceRms);
    const std::vector<float> env = referenceEnvelope(t);
    double e2 = 0.0, d2 = 0.0;
    for (int b = 0; b < kRefEnvelopeLength; ++b) {
        e2 += double(r.envelope[b]) * r.envelope[b];
        d2 += (double(env[b]) - r.envelope[b]) * (double(env[b]) - r.envelope[b]);
    }
    c.envelopeDb = dbRatio(std::sqrt(d2), std::sqrt(e2));
    return c;
}

// File: "KESPREF1", u32 preset count, then per preset: f32 scale, the window samples
// (int16), the envelope (f32); all little-endian.
inline bool writeReference(const std::string& path, const ReferenceFile& ref) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    bool ok = std::fwrite("KESPREF1", 1, 8, f) == 8;
    const std::uint32_t count = static_cast<std::uint32_t>(ref.presets.size());
    ok = ok && std::fwrite(&count, 4, 1, f) == 1;
    for (const ReferencePreset& p : ref.presets) {
        ok = ok && std::fwrite(&p.scale, 4, 1, f) == 1;
        ok = ok && std::fwrite(p.windows.data(), 2, p.windows.size(), f) == p.windows.size();
        ok = ok && std::fwrite(p.envelope.data(), 4, p.envelope.size(), f) == p.envelope.size();
    }
    return std::fclose(f) == 0 && ok;
}

inline bool readReference(const std::string& path, ReferenceFile& ref) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    char magic[8] = {};
    std::uint32_t count = 0;
    bool ok = std::fread(magic, 1, 8, f) == 8 && std::memcmp(magic, "KESPREF1", 8) == 0 &&
              std::fread(&count, 4, 1, f) == 1 && count <= 64;
    for (std::uint32_t k = 0; ok && k < count; ++k) {
        ReferencePreset p;
        p.windows.resize(kRefWindowCount * kRefWindowLength * 2);
        p.envelope.resize(kRefEnvelopeLength);
        ok = std::fread(&p.scale, 4, 1, f) == 1 &&
             std::fread(p.windows.data(), 2, p.windows.size(), f) == p.windows.size() &&
             std::fread(p.envelope.data(), 4, p.envelope.size(), f) == p.envelope.size();
        if (ok)
            ref.presets.push_back(std::move(p));
    }
    std::fclose(f);
    return ok;
}

} // namespace lake
