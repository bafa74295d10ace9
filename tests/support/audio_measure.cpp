/*
 * Renders audio from an engine and measures it. renderTake produces a stereo take with actions
 * applied at exact frames, and the other functions reduce sample buffers to single figures. The
 * two spectral measures share a Hann window and a scale of 4 / count, so a sine's amplitude reads
 * about the same from either one.
 */
#include "tests/support/audio_measure.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

#include "engine/engine.h"

namespace lake::test {

namespace {

constexpr double kPi = 3.14159265358979323846;

// In-place radix-2 transform without scaling; the size must be a power of two.
void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    // Bit-reversed reordering: j counts with its carry running downwards, for n = 8 through 4, 2,
    // 6, 1, 5, 3, 7. Swapping only when i < j keeps a pair from being swapped back.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        double ang = -2.0 * kPi / static_cast<double>(len);
        std::complex<double> wl(std::cos(ang), std::sin(ang));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0, 0.0);
            for (std::size_t k = 0; k < len / 2; ++k) {
                std::complex<double> u = a[i + k];
                std::complex<double> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

} // namespace

SpectrumPeak strongestPeak(const float* x, int count, double sampleRate, double loHz, double hiHz) {
    SpectrumPeak best;
    if (count < 4)
        return best;
    // Zero padding to at least four times the length narrows the bin spacing: 480 samples give n =
    // 2048, or 23.4 Hz per bin at 48000 Hz.
    std::size_t n = 1;
    while (n < static_cast<std::size_t>(count) * 4)
        n <<= 1;
    std::vector<std::complex<double>> a(n);
    for (int i = 0; i < count; ++i) {
        double w = 0.5 - 0.5 * std::cos(2.0 * kPi * (i + 0.5) / count);
        a[static_cast<std::size_t>(i)] = x[i] * w;
    }
    fft(a);
    auto mag = [&](std::size_t k) { return std::abs(a[k]); };
    // These limits keep bestK - 1 and bestK + 1 inside the lower half of the spectrum for the
    // interpolation below.
    std::size_t lo = static_cast<std::size_t>(std::max(1.0, std::floor(loHz * n / sampleRate)));
    std::size_t hi = static_cast<std::size_t>(std::min(n / 2.0 - 2.0, std::ceil(hiHz * n / sampleRate)));
    std::size_t bestK = 0;
    double bestM = -1.0;
    for (std::size_t k = lo; k <= hi; ++k)
        if (mag(k) > bestM) {
            bestM = mag(k);
            bestK = k;
        }
    if (bestK == 0)
        return best;
    // A parabola through three log magnitudes places the peak between bins: 0, 2, 1 give den = -3
    // and an offset of +0.17 bin. The tiny addend keeps the log finite for an empty bin.
    double m0 = std::log(mag(bestK - 1) + 1e-300), m1 = std::log(mag(bestK) + 1e-300),
           m2 = std::log(mag(bestK + 1) + 1e-300);
    double den = m0 - 2.0 * m1 + m2;
    double offset = den != 0.0 ? 0.5 * (m0 - m2) / den : 0.0;
    best.frequency = (static_cast<double>(bestK) + offset) * sampleRate / static_cast<double>(n);
    best.magnitude = bestM * 4.0 / count; // a Hann-windowed sine of amplitude 1 peaks at count / 4
    return best;
}

// Correlates with a single complex tone, so hz need not fall on a bin; count must be positive.
double toneLevel(const float* x, int count, double sampleRate, double hz) {
    std::complex<double> s(0.0, 0.0);
    for (int i = 0; i < count; ++i) {
        double w = 0.5 - 0.5 * std::cos(2.0 * kPi * (i + 0.5) / count);
        double ph = -2.0 * kPi * hz * i / sampleRate;
        s += std::complex<double>(std::cos(ph), std::sin(ph)) * (x[i] * w);
    }
    return std::abs(s) * 4.0 / count;
}

double rms(const float* x, int count) {
    if (count <= 0)
        return 0.0;
    double s = 0.0;
    for (int i = 0; i < count; ++i)
        s += static_cast<double>(x[i]) * x[i];
    return std::sqrt(s / count);
}

double rms(const std::vector<float>& x, int from, int to) {
    from = std::max(from, 0);
    to = std::min(to, static_cast<int>(x.size()));
    return to > from ? rms(x.data() + from, to - from) : 0.0;
}

double peakAbs(const float* x, int count) {
    double p = 0.0;
    for (int i = 0; i < count; ++i)
        p = std::max(p, static_cast<double>(std::fabs(x[i])));
    return p;
}

int lastAbove(const std::vector<float>& x, float threshold) {
    for (int i = static_cast<int>(x.size()) - 1; i >= 0; --i)
        if (std::fabs(x[static_cast<std::size_t>(i)]) > threshold)
            return i;
    return -1;
}

double maxDifference(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size())
        return std::numeric_limits<double>::infinity();
    double d = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        double e = std::fabs(static_cast<double>(a[i]) - b[i]);
        if (!(e <= d))
            d = e; // NaN counts as the largest difference
    }
    return d;
}

Take renderTake(Engine& engine, int frames, int blockSize, const std::vector<TimedAction>& actions) {
    Take t;
    t.left.assign(static_cast<std::size_t>(frames), 0.0f);
    t.right.assign(static_cast<std::size_t>(frames), 0.0f);
    std::vector<TimedAction> sorted = actions;
    // Stable, so actions for the same frame run in the order given.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TimedAction& a, const TimedAction& b) { return a.frame < b.frame; });
    std::size_t next = 0;
    int pos = 0;
    while (pos < frames) {
        while (next < sorted.size() && sorted[next].frame <= pos)
            sorted[next++].action(engine);
        int len = std::min(blockSize, frames - pos);
        // Ends the block at the next action: with blocks of 256 and an action at frame 300, the
        // lengths are 256, 44, then 256 again. Due actions have already run, so len stays above
        // zero as long as blockSize is positive.
        if (next < sorted.size())
            len = std::min(len, sorted[next].frame - pos);
        engine.process(t.left.data() + pos, t.right.data() + pos, len);
        pos += len;
    }
    // Actions at or past the end still run, after the last frame, and leave the engine changed for
    // the caller.
    while (next < sorted.size())
        sorted[next++].action(engine);
    return t;
}

} // namespace lake::test
