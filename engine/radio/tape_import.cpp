// Turning decoded audio into a custom tape: checks, DC removal and fades, the shared
// loudness rule, and the pitch estimate that tells the radio which note the sample is.
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "engine/radio/tape.h"

namespace lake {

namespace {

constexpr int kPitchMinSamples = 3360; // one analysis region: 840 samples at 12 kHz

// The pitch of conditioned audio, 220 Hz when no period is found.
float estimateTapePitch(const float* x, int count) {
    if (count < kPitchMinSamples)
        return 220.0f;
    // Loudest region: 70 ms stretches every 25 ms, energy from every fourth sample. The
    // first offset of maximal energy wins; offset 0 when all are silent.
    int region = 0;
    double best = 0.0;
    for (int o = 0; o + kPitchMinSamples <= count; o += 1200) {
        double energy = 0.0;
        for (int m = 0; m < 600; ++m) {
            float v = x[o + 4 * m];
            energy += static_cast<double>(v * v);
        }
        if (energy > best) {
            best = energy;
            region = o;
        }
    }

    // Down to 12 kHz by a box sum of four.
    float a[840];
    const float* r = x + region;
    for (int k = 0; k < 840; ++k)
        a[k] = r[4 * k] + r[4 * k + 1] + r[4 * k + 2] + r[4 * k + 3];

    // Normalised correlation for lags 8..240 (1500 Hz down to 50 Hz).
    double corr[241] = {};
    double head = 0.0;
    for (int l = 0; l < 600; ++l)
        head += static_cast<double>(a[l] * a[l]);
    double peak = -1e300;
    for (int lag = 8; lag <= 240; ++lag) {
        double cross = 0.0;
        double tail = 0.0;
        for (int l = 0; l < 600; ++l) {
            cross += static_cast<double>(a[l] * a[l + lag]);
            tail += static_cast<double>(a[l + lag] * a[l + lag]);
        }
        corr[lag] = cross / std::sqrt(head * tail + 1e-20);
        if (corr[lag] > peak)
            peak = corr[lag];
    }

    // The shortest lag that is a local peak near the best one is the period.
    const double threshold = 0.9 * peak > 0.63 ? 0.9 * peak : 0.63;
    for (int lag = 9; lag <= 239; ++lag) {
        const double c0 = corr[lag - 1];
        const double c1 = corr[lag];
        const double c2 = corr[lag + 1];
        if (c1 >= threshold && c1 >= c0 && c1 > c2) {
            // The peak of a parabola through the three values; the denominator is < 0.
            const double refined = lag + 0.5 * (c0 - c2) / (c0 - 2.0 * c1 + c2);
            return static_cast<float>(12000.0 / refined);
        }
    }
    return 220.0f;
}

} // namespace

// [loader thread] or [ui thread]
bool Tape::importSamples(std::vector<float>&& decoded) {
    const std::size_t size = decoded.size();
    if (size < static_cast<std::size_t>(kTapeMinSamples) || size > static_cast<std::size_t>(kTapeMaxSamples))
        return false;
    const int n = static_cast<int>(size);
    float* x = decoded.data();

    double mean = 0.0;
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(x[i]) || std::fabs(x[i]) > 32.0f)
            return false;
        mean += x[i];
    }
    mean /= n;

    // DC removed, a 1 ms fade-in and a 4 ms fade-out.
    double peak = 0.0;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        double in = i < 48 ? i / 48.0 : 1.0;
        double out = n - 1 - i < 192 ? (n - 1 - i) / 192.0 : 1.0;
        x[i] = static_cast<float>((x[i] - mean) * in * out);
        double v = x[i];
        peak = std::fabs(v) > peak ? std::fabs(v) : peak;
        sum += v * v;
    }
    if (peak < 0.000001)
        return false;

    // The loudness rule the built-in tapes share: rms 0.235 unless the peak reaches 0.89.
    const double rms = std::sqrt(sum / n);
    const double g = 0.235 / rms < 0.89 / peak ? 0.235 / rms : 0.89 / peak;
    const float scale = static_cast<float>(g);
    for (int i = 0; i < n; ++i)
        x[i] *= scale;

    gain = scale;
    basePitch = n < kPitchMinSamples ? 220.0f : estimateTapePitch(x, n);
    kind = 1;
    custom = true;
    samples = std::move(decoded);
    prepare();
    return true;
}

} // namespace lake
