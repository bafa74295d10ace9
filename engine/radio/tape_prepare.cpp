// The analysis the radio voice plays from: decimated levels of a custom tape, the sine
// table and 32 wavetable frames of the first 40 harmonics of the base pitch, in four
// bandwidths.
#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/radio/tape.h"
#include "engine/radio/tape_math.h"

namespace lake {
namespace {

using tapemath::cosCycles;
using tapemath::sinCosCycles;
using tapemath::sinCycles;

// Half the length of src, low-passed by the 9-tap binomial kernel (1 8 28 56 70 56 28 8 1)
// / 256 centred on every even sample, edges clamped.
void decimate(const std::vector<float>& src, std::vector<float>& dst) {
    static const float kTaps[9] = {1.0f, 8.0f, 28.0f, 56.0f, 70.0f, 56.0f, 28.0f, 8.0f, 1.0f};
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(src.size());
    const std::ptrdiff_t m = n >> 1;
    dst.assign(static_cast<std::size_t>(m), 0.0f);
    const float* s = src.data();
    for (std::ptrdiff_t i = 0; i < m; ++i) {
        const std::ptrdiff_t c = 2 * i;
        float sum = 0.0f;
        if (c >= 4 && c + 4 < n) {
            for (int k = 0; k < 9; ++k)
                sum += kTaps[k] * s[c - 4 + k];
        } else {
            for (int k = 0; k < 9; ++k) {
                std::ptrdiff_t j = c - 4 + k;
                j = j < 0 ? 0 : (j > n - 1 ? n - 1 : j);
                sum += kTaps[k] * s[j];
            }
        }
        dst[static_cast<std::size_t>(i)] = sum / 256.0f;
    }
}

// First sample of analysis frame i (0..31) in a tape of n samples.
int frameStart(const Tape& tape, int i, int n) {
    const double c = static_cast<double>(i) / 31.0;
    if (tape.custom) {
        const int span = n > kTapeWindow ? n - kTapeWindow : 0;
        return static_cast<int>(c * span);
    }
    // Built-in tapes: struck sounds crowd their frames towards the attack; the sustained
    // ones spread them evenly from 28 ms on.
    if (tape.kind == 0 || tape.kind == 2)
        return static_cast<int>(1.32 * c * c * 48000.0);
    return static_cast<int>((2.67 * c + 0.028) * 48000.0);
}

} // namespace

// [ui thread] or [loader thread]
void Tape::prepare() {
    const int n = static_cast<int>(samples.size());

    if (custom) {
        decimate(samples, levels[0]);
        for (int c = 1; c < kTapeLevels; ++c)
            decimate(levels[c - 1], levels[c]);
    } else {
        for (std::vector<float>& level : levels)
            std::vector<float>().swap(level);
    }

    for (int q = 0; q <= kTapeTableSize; ++q)
        sineTable[q] = std::sin(6.28318530717958647692f * static_cast<float>(q) / 1024.0f);

    constexpr int H = kTapeHarmonics;
    constexpr int Q = kTapeTableSize + 1;
    const int window = n < kTapeWindow ? n : kTapeWindow;

    // Work area: the harmonic waveforms P_h, each starting at its own fixed phase, and the
    // analysing exponentials exp(i 2 pi h f0 j / 48000) laid out [j][h], so the inner loop
    // over h runs on contiguous memory.
    std::vector<double> waves(static_cast<std::size_t>(H) * Q);
    std::vector<double> expRe(static_cast<std::size_t>(window) * H);
    std::vector<double> expIm(static_cast<std::size_t>(window) * H);
    std::vector<double> weighted(static_cast<std::size_t>(window));
    std::vector<double> hann(static_cast<std::size_t>(window));
    std::vector<double> acc(Q);

    for (int h = 1; h <= H; ++h) {
        const double start = 0.39 * std::sin(0.88 * h) / tapemath::kTwoPi; // cycles
        double* w = &waves[static_cast<std::size_t>(h - 1) * Q];
        for (int q = 0; q < Q; ++q)
            w[q] = sinCycles(start + static_cast<double>(h) * q / 1024.0);
    }
    const double f0 = static_cast<double>(basePitch);
    for (int j = 0; j < window; ++j)
        for (int h = 1; h <= H; ++h) {
            std::size_t k = static_cast<std::size_t>(j) * H + static_cast<std::size_t>(h - 1);
            sinCosCycles(static_cast<double>(h) * f0 * j / 48000.0, expIm[k], expRe[k]);
        }

    int hannLength = -1;
    for (int i = 0; i < kTapeFrames; ++i) {
        double amp[H] = {};
        const int start = frameStart(*this, i, n);
        if (n - start >= 1) {
            const int len = n - start < kTapeWindow ? n - start : kTapeWindow;
            if (len != hannLength) {
                for (int j = 0; j < len; ++j)
                    hann[static_cast<std::size_t>(j)] = 0.5 - 0.5 * cosCycles(static_cast<double>(j) / len);
                hannLength = len;
            }
            for (int j = 0; j < len; ++j)
                weighted[static_cast<std::size_t>(j)] =
                    hann[static_cast<std::size_t>(j)] * static_cast<double>(samples[static_cast<std::size_t>(start + j)]);
            double re[H] = {};
            double im[H] = {};
            for (int j = 0; j < len; ++j) {
                const double x = weighted[static_cast<std::size_t>(j)];
                const double* er = &expRe[static_cast<std::size_t>(j) * H];
                const double* ei = &expIm[static_cast<std::size_t>(j) * H];
                for (int h = 0; h < H; ++h) {
                    re[h] += x * er[h];
                    im[h] += x * ei[h];
                }
            }
            for (int h = 0; h < H; ++h) {
                amp[h] = std::sqrt(re[h] * re[h] + im[h] * im[h]);
                // An imported tape keeps no harmonic above 22 kHz.
                if (custom && static_cast<double>(h + 1) * f0 > 22000.0)
                    amp[h] = 0.0;
            }
        }

        double energy = 0.0;
        for (double a : amp)
            energy += a * a;
        const double scale = 0.48 / std::sqrt(energy > 0.0001 ? energy : 0.0001);

        // Band b sums harmonics 1..40 >> b; they share the norm of all 40, so band 0 holds
        // the full spectrum. Built from the narrowest band outwards.
        for (double& a : acc)
            a = 0.0;
        int summed = 0;
        for (int b = kTapeBands - 1; b >= 0; --b) {
            const int top = H >> b;
            for (; summed < top; ++summed) {
                const double a = amp[summed];
                if (a == 0.0)
                    continue;
                const double* w = &waves[static_cast<std::size_t>(summed) * Q];
                for (int q = 0; q < Q; ++q)
                    acc[static_cast<std::size_t>(q)] += a * w[q];
            }
            float* table = wavetables[b][i];
            for (int q = 0; q < kTapeTableSize; ++q)
                table[q] = static_cast<float>(scale * acc[static_cast<std::size_t>(q)]);
            table[kTapeTableSize] = table[0];
        }
    }
}

} // namespace lake
