// Measurements of rendered audio for tests: spectral peaks (pitch), levels, silence, and
// a driver that renders an engine in host blocks of a chosen size with events at exact
// sample positions.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace lake {
class Engine;
}

namespace lake::test {

struct SpectrumPeak {
    double frequency = 0.0; // Hz, interpolated between bins
    double magnitude = 0.0; // of the Hann-windowed spectrum, relative
};

// The strongest spectral peak of x between loHz and hiHz (Hann window, zero-padded FFT,
// parabolic interpolation on the log magnitude).
SpectrumPeak strongestPeak(const float* x, int count, double sampleRate, double loHz, double hiHz);
inline SpectrumPeak strongestPeak(const std::vector<float>& x, double sampleRate, double loHz, double hiHz) {
    return strongestPeak(x.data(), static_cast<int>(x.size()), sampleRate, loHz, hiHz);
}

// Magnitude of the Hann-windowed spectrum at one frequency (a single DFT bin), relative
// to a full-scale sine at that frequency: about 1 for a sine of amplitude 1.
double toneLevel(const float* x, int count, double sampleRate, double hz);

double rms(const float* x, int count);
inline double rms(const std::vector<float>& x) { return rms(x.data(), static_cast<int>(x.size())); }
double rms(const std::vector<float>& x, int from, int to);
double peakAbs(const float* x, int count);
inline double peakAbs(const std::vector<float>& x) { return peakAbs(x.data(), static_cast<int>(x.size())); }

// Index of the last sample whose magnitude exceeds threshold, -1 when none does.
int lastAbove(const std::vector<float>& x, float threshold);
// Largest difference between two equally long signals; infinity when their sizes differ.
double maxDifference(const std::vector<float>& a, const std::vector<float>& b);

// Rendered stereo audio.
struct Take {
    std::vector<float> left, right;
};

// An action at a sample position of a take (note events, parameter changes).
struct TimedAction {
    int frame;
    std::function<void(Engine&)> action;
};

// Renders frames samples in host blocks of blockSize, cutting a block short wherever an
// action is due so that every action lands on its exact sample, whatever the block size.
// Actions run in order before the sample they name.
Take renderTake(Engine& engine, int frames, int blockSize, const std::vector<TimedAction>& actions = {});

} // namespace lake::test
