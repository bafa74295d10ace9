// A busy display snapshot for pictures and timing: a rippled field, sixteen moving voices
// with full wakes, sixteen live drops and active objects. Deterministic in `phase`.
#pragma once

#include <cmath>

#include "engine/snapshot.h"

namespace lake::test {

inline void fillLivelySnapshot(Snapshot& s, float phase = 0.0f) {
    s.clear();
    for (int r = 0; r < kFieldHeight; ++r)
        for (int c = 0; c < kFieldWidth; ++c) {
            const float fr = static_cast<float>(r), fc = static_cast<float>(c);
            // Two swells and the rings of three disturbances.
            float h = 0.012f * std::sin(0.21f * fc + 0.13f * fr + phase) + 0.008f * std::sin(0.07f * fc - 0.31f * fr);
            const float centres[3][2] = {{60.0f, 40.0f}, {150.0f, 90.0f}, {110.0f, 120.0f}};
            for (const auto& ctr : centres) {
                const float d = std::hypot(fc - ctr[0], fr - ctr[1]);
                h += 0.03f * std::exp(-0.04f * d) * std::cos(0.9f * d - 3.0f * phase);
            }
            s.heights[r][c] = h;
        }
    for (int v = 0; v < kVoiceCount; ++v) {
        const float base = static_cast<float>(v) / kVoiceCount;
        for (int j = 0; j < kTrailPoints; ++j) {
            const float k = static_cast<float>(j) * 0.012f;
            s.trails[v][j] = {0.06f + 0.88f * base + 0.5f * k * std::sin(static_cast<float>(v)),
                              0.1f + 0.8f * std::fmod(base * 3.7f + k, 1.0f), 1.0f};
        }
        s.voices[v] = {s.trails[v][0].x, s.trails[v][0].y, 0.2f + 0.04f * static_cast<float>(v), 0.5f, 48 + v};
    }
    for (int d = 0; d < kDropCount; ++d)
        s.drops[d] = {0.03f + 0.06f * static_cast<float>(d), 0.15f + 0.05f * static_cast<float>(d % 15), 0.7f, 0.1f, -1};
    for (int k = 0; k < 8; ++k)
        s.objectActivity[k] = 0.12f * static_cast<float>(k);
    s.echoActivity = {0.6f, 0.4f};
    s.outputPeak = {0.3f, 0.35f};
    s.candleGlow = 0.5f;
    s.mainPathStep = 2;
}

} // namespace lake::test
