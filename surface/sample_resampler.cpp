/*
 * Converts a mono signal to 48 kHz by weighting the input samples around each output position with
 * a windowed sinc. The constructor computes the weights and their row sums once; run only reads
 * them, so one object can convert several signals of the same rate. For each output sample run
 * picks the nearest tabulated phase, sums the taps that lie on the signal and divides by their
 * weights. The free function wraps both steps and skips the filter when the rate already fits.
 */
#include "surface/sample_resampler.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace lake {

namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

SampleResampler::SampleResampler(double rate) : ratio_(rate / 48000.0) {
    // The cut-off as a fraction of the input's Nyquist frequency: below the output's
    // Nyquist frequency when going down.
    const double c = 0.94 / std::max(ratio_, 1.0);
    // A lower cut-off widens the kernel: 44100 Hz gives c = 0.94 and 18 taps a side, 96000 Hz
    // gives c = 0.47 and 35.
    half_ = static_cast<int>(std::ceil(16.0 / c));
    taps_ = 2 * half_;
    table_.resize(static_cast<std::size_t>(kResamplePhases + 1) * taps_);
    rowSums_.resize(kResamplePhases + 1);
    // The last phase is a whole sample on, so a fraction that rounds up to 1 finds its row without
    // moving to the next input sample.
    for (int k = 0; k <= kResamplePhases; ++k) {
        float* row = &table_[static_cast<std::size_t>(k) * taps_];
        double sum = 0.0;
        for (int j = 1 - half_; j <= half_; ++j) {
            const double x = (j - k / static_cast<double>(kResamplePhases)) * kPi;
            const double cx = c * x;
            const double sinc = std::fabs(cx) < 1e-12 ? 1.0 : std::sin(cx) / cx;
            // The window is centred on the output position, not on a tap, and reaches 0 at half_
            // samples from it: 0.42 - 0.5 + 0.08.
            const double window = 0.42 + 0.5 * std::cos(x / half_) + 0.08 * std::cos(2.0 * x / half_);
            const float w = static_cast<float>(sinc * window);
            row[j + half_ - 1] = w;
            // The rounded float is summed, not the double product, so the sum matches the weights
            // run applies.
            sum += w;
        }
        rowSums_[static_cast<std::size_t>(k)] = sum;
    }
}

// [loader thread]
void SampleResampler::run(const std::vector<float>& in, std::vector<float>& out, std::size_t maxOut) const {
    const std::int64_t n = static_cast<std::int64_t>(in.size());
    const long long wanted = std::llround(static_cast<double>(n) / ratio_);
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(wanted, 0LL)), maxOut);
    out.assign(count, 0.0f);
    const float* signal = in.data();
    for (std::size_t i = 0; i < count; ++i) {
        const double pos = static_cast<double>(i) * ratio_;
        const std::int64_t p = static_cast<std::int64_t>(pos);
        // At 44100 Hz output sample 1 lies at 0.91875, so p = 0 and k = 470 (470.4 rounded).
        const int k = static_cast<int>(std::lround((pos - static_cast<double>(p)) * kResamplePhases));
        // These bounds keep p + j within 0..n - 1; at p = 0 the taps start at j = 0.
        const std::int64_t lo = std::max<std::int64_t>(1 - half_, -p);
        const std::int64_t hi = std::min<std::int64_t>(half_, n - 1 - p);
        if (hi < lo)
            continue;
        // The pointer is moved to tap 0, so negative j index the row directly.
        const float* row = &table_[static_cast<std::size_t>(k) * taps_] + (half_ - 1);
        const float* at = signal + p;
        double sum = 0.0;
        double weights = 0.0;
        if (lo == 1 - half_ && hi == half_) {
            for (int j = 1 - half_; j <= half_; ++j)
                sum += static_cast<double>(at[j]) * static_cast<double>(row[j]);
            weights = rowSums_[static_cast<std::size_t>(k)];
        } else {
            // The kernel runs over an end of the signal: only the taps on the signal count.
            for (std::int64_t j = lo; j <= hi; ++j) {
                sum += static_cast<double>(at[j]) * static_cast<double>(row[j]);
                weights += static_cast<double>(row[j]);
            }
        }
        out[i] = weights != 0.0 ? static_cast<float>(sum / weights) : 0.0f;
    }
}

std::vector<float> resampleTo48k(std::vector<float>&& in, double rate, std::size_t maxOut) {
    if (rate == 48000.0) {
        if (in.size() > maxOut)
            in.resize(maxOut);
        return std::move(in);
    }
    std::vector<float> out;
    SampleResampler(rate).run(in, out, maxOut);
    return out;
}

} // namespace lake
