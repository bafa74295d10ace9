// Conversion of a mono signal to the tapes' 48 kHz: a windowed-sinc filter (Blackman
// window) tabulated at 513 sub-sample phases, its cut-off at 94 % of the lower Nyquist
// frequency. [loader thread]
#pragma once

#include <cstdint>
#include <vector>

namespace lake {

inline constexpr int kResamplePhases = 512; // phases 0..512 are tabulated

class SampleResampler {
public:
    // The filter for converting from `rate` Hz (> 0) to 48 kHz.
    explicit SampleResampler(double rate);

    // out := in at 48 kHz, at most maxOut samples (lround(in.size() / ratio) unless cut).
    // Every output sample is normalised by the sum of the weights it used, so the level
    // holds where the kernel runs over an end of the signal.
    void run(const std::vector<float>& in, std::vector<float>& out, std::size_t maxOut) const;

    double ratio() const { return ratio_; }
    int halfTaps() const { return half_; }
    // Weight of tap j (1 - half .. half) at phase k (0..512).
    float weight(int k, int j) const { return table_[static_cast<std::size_t>(k) * taps_ + (j + half_ - 1)]; }

private:
    double ratio_;
    int half_;
    int taps_;                 // 2 x half
    std::vector<float> table_; // 513 rows of taps_
    std::vector<double> rowSums_; // the sum of each whole row, in tap order
};

// The signal at 48 kHz; unchanged when rate is exactly 48000. At most maxOut samples.
std::vector<float> resampleTo48k(std::vector<float>&& in, double rate, std::size_t maxOut);

} // namespace lake
