#include "engine/fx/echo.h"
#include "engine/fx/fx_lines.h"

#include <array>
#include <bit>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define LAKE_ECHO_SSE 1
#endif

namespace lake {

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

// One period of the raised cosine 0.5 - 0.5 cos(2 pi k / 2048) that cross-fades the two
// reverse grains, plus a guard point. Linear interpolation errs by at most 6e-7; a cosf
// per sample would cost about 45 ns on the Windows C runtime.
constexpr int kGrainTableSize = 2048;
using GrainTable = std::array<float, kGrainTableSize + 1>;

const GrainTable& grainWindowTable() {
    static const GrainTable table = [] {
        GrainTable t{};
        for (int k = 0; k <= kGrainTableSize; ++k)
            t[static_cast<std::size_t>(k)] = static_cast<float>(
                0.5 - 0.5 * std::cos(6.283185307179586 * k / kGrainTableSize));
        return t;
    }();
    return table;
}

// 0.5 - 0.5 cos(2 pi n / a) for 0 <= n < a, with scale = 2048 / a.
float grainWindowScaled(std::int32_t n, float scale) {
    const GrainTable& t = grainWindowTable();
    float x = static_cast<float>(n) * scale;
    int i = static_cast<int>(x);
    if (i >= kGrainTableSize)
        i = kGrainTableSize - 1;
    float f = x - static_cast<float>(i);
    return t[static_cast<std::size_t>(i)] + f * (t[static_cast<std::size_t>(i) + 1] - t[static_cast<std::size_t>(i)]);
}

// The same, scale formed here.
float grainWindow(std::int32_t n, std::int32_t a) {
    return grainWindowScaled(n, static_cast<float>(kGrainTableSize) / static_cast<float>(a));
}


float smoothstep01(float u) {
    float c = clamp01(u);
    return c * c * (3.0f - 2.0f * c);
}

// The reverse grains' cycle A of a tap: twice half its delay, at least 2 frames.
std::int32_t grainCycle(std::int32_t delay) {
    const std::int32_t a = 2 * (delay / 2);
    return a < 2 ? 2 : a;
}

// Echo times in beats for Echo Y choices 0..6 (top of the lake: the longest).
constexpr float kEchoBeats[7] = {0.25f, 1.0f / 3.0f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f};

} // namespace

std::int32_t echoDelayFrames(float beats, float bpm, float sampleRate) {
    float seconds = beats * 60.0f / bpm;
    if (!(seconds < 4.0f)) // also a tempo of 0 or NaN
        seconds = 4.0f;
    if (!(seconds > 0.0f))
        return 16;
    std::int32_t frames = static_cast<std::int32_t>(seconds * sampleRate + 0.5f);
    return frames <= 16 ? 16 : frames;
}

bool Echo::atRest() const {
    if ((!on && level < 0.00005f) || ring.empty())
        return true;
    // Zero frames in the ring (of either sign) read as +0 into the filters, so a zero input
    // leaves the filters at +0 and writes and adds +0, whatever the smoothers and the
    // cross-fade do meanwhile.
    return silentRun >= filled && lowpass[0] == 0.0f && lowpass[1] == 0.0f && highpass[0] == 0.0f &&
           highpass[1] == 0.0f && meters[0] == 0.0f && meters[1] == 0.0f;
}

void Echo::skipSilence(int n) {
    if (n <= 0 || ring.empty())
        return;
    const std::int32_t length = static_cast<std::int32_t>(ring.size());
    const float k = smoothing;
    for (int i = 0; i < n; ++i) {
        // Off and faded out: back to rest once, then nothing changes.
        if (!on && level < 0.00005f) {
            if (filled != 0)
                reset();
            return;
        }
        level = flush(level + (levelTarget - level) * k);
        feedback = flush(feedback + (feedbackTarget - feedback) * k);
        pan = flush(pan + (panTarget - pan) * k);
        if (current.reverse)
            current.phase = current.phase + 1 < grainCycle(current.delay) ? current.phase + 1 : 0;
        if (fade < 1.0f) {
            if (previous.reverse)
                previous.phase = previous.phase + 1 < grainCycle(previous.delay) ? previous.phase + 1 : 0;
            fade += fadeStep;
        }
        ring[static_cast<std::size_t>(writeIndex)] = EchoFrame{0.0f, 0.0f};
        writeIndex = writeIndex + 1 == length ? 0 : writeIndex + 1;
        if (filled < length)
            ++filled;
        silentRun = silentRun < length ? silentRun + 1 : length;
    }
}

namespace {

// The ring as Echo::past reads it, with the write position and fill count at hand.
struct RingView {
    const EchoFrame* ring;
    std::int32_t length, writeIndex, filled;
    EchoFrame past(std::int32_t back) const {
        if (filled < back || back < 1)
            return EchoFrame{0.0f, 0.0f};
        std::int32_t i = writeIndex - back;
        if (i < 0)
            i += length;
        return ring[i];
    }
};

EchoFrame readTap(EchoTap& tap, const RingView& view) {
    if (!tap.reverse)
        return view.past(tap.delay);
    // Two grains half a cycle apart, each reading backwards one frame per sample from
    // 2 frames back to 2A frames back, cross-faded by a raised cosine.
    const std::int32_t a = grainCycle(tap.delay);
    tap.phase = tap.phase + 1 < a ? tap.phase + 1 : 0;
    std::int32_t n = tap.phase;
    std::int32_t m = (tap.delay / 2 + n) % a;
    EchoFrame g1 = view.past(2 * n + 2);
    EchoFrame g2 = view.past(2 * m + 2);
    float w = grainWindow(n, a);
    return EchoFrame{w * g1.left + (1.0f - w) * g2.left, w * g1.right + (1.0f - w) * g2.right};
}

// A tap's reads over a block: the reverse grains' positions n (the phase) and
// m = (delay / 2 + n) mod A move on by one a sample (mod A), so they are kept rather than
// formed again, and the window's scale 2048 / A is formed once.
struct TapCursor {
    EchoTap* tap;
    std::int32_t a = 2, n = 0, m = 0;
    float scale = 0.0f;

    explicit TapCursor(EchoTap& t) : tap(&t) {
        if (!t.reverse)
            return;
        a = grainCycle(t.delay);
        n = t.phase + 1 < a ? t.phase + 1 : 0;
        m = (t.delay / 2 + n) % a;
        scale = static_cast<float>(kGrainTableSize) / static_cast<float>(a);
    }
    // Whether the next read reaches further back than `written` frames.
    bool readsBefore(int written) const {
        if (!tap->reverse)
            return tap->delay > written;
        return 2 * n + 2 > written && 2 * m + 2 > written;
    }
    // The same as readTap.
    EchoFrame read(const RingView& view) {
        if (!tap->reverse)
            return view.past(tap->delay);
        tap->phase = n;
        const EchoFrame g1 = view.past(2 * n + 2);
        const EchoFrame g2 = view.past(2 * m + 2);
        const float w = grainWindowScaled(n, scale);
        n = n + 1 < a ? n + 1 : 0;
        m = m + 1 < a ? m + 1 : 0;
        return EchoFrame{w * g1.left + (1.0f - w) * g2.left, w * g1.right + (1.0f - w) * g2.right};
    }
};

// Every one of the len levels equals known (so the gain formed for it stays).
inline bool sameLevel(const float* levels, int len, float known) {
    bool same = true;
    for (int i = 0; i < len; ++i)
        same = same && !(levels[i] != known);
    return same;
}

} // namespace

EchoFrame EchoTap::read(const Echo& echo) {
    return readTap(*this, RingView{echo.ring.data(), static_cast<std::int32_t>(echo.ring.size()), echo.writeIndex,
                                   echo.filled});
}

void Echo::setSampleRate(float rate) {
    if (!std::isfinite(rate))
        rate = 48000.0f;
    rate = rate < 8000.0f ? 8000.0f : (rate > 768000.0f ? 768000.0f : rate);
    grainWindowTable(); // built once, before any audio runs
    sampleRate = rate;
    // A new vector rather than a resize, so a lower rate also gives the memory back.
    std::vector<EchoFrame>(static_cast<std::size_t>(static_cast<std::int32_t>(8.01f * rate) + 32),
                           EchoFrame{0.0f, 0.0f})
        .swap(ring);
    lowpassCoef = 1.0f - std::exp(-kTwoPi * 4750.0f / rate);
    highpassCoef = 1.0f - std::exp(-kTwoPi * 65.0f / rate);
    fadeStep = 1.0f / (0.045f * rate);
    smoothing = 1.0f - std::exp(-72.0f / rate);
    meterDecay = std::exp(-9.0f / rate);
    reset();
}

void Echo::reset() {
    current = EchoTap{};
    previous = EchoTap{};
    lowpass[0] = lowpass[1] = 0.0f;
    highpass[0] = highpass[1] = 0.0f;
    writeIndex = 0;
    filled = 0;
    silentRun = 0;
    fade = 1.0f;
    level = feedback = pan = 0.0f;
    meters[0] = meters[1] = 0.0f;
    bouncePeak[0] = bouncePeak[1] = 0.0f;
    levelTarget = feedbackTarget = 0.0f;
    on = 0;
}

void Echo::configure(const Params& p, float bpm) {
    on = decodeToggle(p[ParamId::EchoOn]) ? 1 : 0;
    panTarget = (2.0f * p[ParamId::EchoX] - 1.0f) * 0.92f;
    if (!on) {
        levelTarget = 0.0f;
        feedbackTarget = 0.0f;
        return;
    }
    levelTarget = p[ParamId::EchoLevel];
    feedbackTarget = p[ParamId::Feedback] * 0.88f;

    float fromTop = 1.0f - p[ParamId::EchoY];
    int choice = decodeList(fromTop, 6);
    std::int32_t frames = echoDelayFrames(kEchoBeats[choice], bpm, sampleRate);
    std::uint8_t reverse = decodeToggle(p[ParamId::Reverse]) ? 1 : 0;

    if (filled == 0) { // empty: take the new time at once, nothing to fade from
        current = EchoTap{frames, 0, reverse};
        pan = panTarget;
        fade = 1.0f;
        return;
    }
    if (fade < 1.0f) // a change waits until the running cross-fade has finished
        return;
    if (current.delay == frames && current.reverse == reverse)
        return;
    previous = current;
    current = EchoTap{frames, 0, reverse};
    fade = 0.0f;
}

void Echo::process(float& left, float& right) {
    if (!on && level < 0.00005f) {
        if (filled != 0) // switched off and faded out: back to rest once
            reset();
        return;
    }
    if (ring.empty())
        return;

    const float k = smoothing;
    level = flush(level + (levelTarget - level) * k);
    feedback = flush(feedback + (feedbackTarget - feedback) * k);
    pan = flush(pan + (panTarget - pan) * k);

    EchoFrame e = current.read(*this);
    if (fade < 1.0f) {
        EchoFrame f = previous.read(*this);
        e.left = f.left + fade * (e.left - f.left);
        e.right = f.right + fade * (e.right - f.right);
        fade += fadeStep;
    }

    // Feedback band 65..4750 Hz, soft-clipped so the loop stays bounded at any level.
    float in[2] = {e.left, e.right};
    float band[2];
    for (int c = 0; c < 2; ++c) {
        lowpass[c] = flush(lowpass[c] + (in[c] - lowpass[c]) * lowpassCoef);
        highpass[c] = flush(highpass[c] + (lowpass[c] - highpass[c]) * highpassCoef);
        band[c] = lowpass[c] - highpass[c];
    }
    alignas(16) float shaped[4];
#if LAKE_ECHO_SSE
    // Both channels' square roots and divisions in one instruction each, lane by lane.
    const __m128 b = _mm_setr_ps(band[0], band[1], 0.0f, 0.0f);
    _mm_store_ps(shaped, _mm_div_ps(b, _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(_mm_set1_ps(0.85f), b), b),
                                                             _mm_set1_ps(1.0f)))));
#else
    for (int c = 0; c < 2; ++c)
        shaped[c] = band[c] / std::sqrt(0.85f * band[c] * band[c] + 1.0f);
#endif

    // Ping-pong: the input enters the left half only, each channel's echo returns into
    // the other.
    const std::int32_t length = static_cast<std::int32_t>(ring.size());
    const EchoFrame written{(left + right) * 0.5f + feedback * shaped[1], feedback * shaped[0]};
    ring[static_cast<std::size_t>(writeIndex)] = written;
    writeIndex = writeIndex + 1 == length ? 0 : writeIndex + 1;
    if (filled < length)
        ++filled;
    if (written.left == 0.0f && written.right == 0.0f)
        silentRun = silentRun < length ? silentRun + 1 : length;
    else
        silentRun = 0;

    // The level settles: its gain is formed again only when it moved.
    if (!gainKnown || level != gainLevel) {
        gainLevel = level;
        gainValue = 0.93f * level + 0.37f * smoothstep01((level - 0.76f) / 0.24f);
        gainKnown = true;
    }
    const float gain = gainValue;
    left += gain * ((1.0f - pan) * shaped[0] + (1.0f + pan) * shaped[1]);
    right += gain * ((1.0f + pan) * shaped[0] + (1.0f - pan) * shaped[1]);

    for (int c = 0; c < 2; ++c) {
        float peak = level * std::fabs(shaped[c]);
        float decayed = flush(meterDecay * meters[c]);
        meters[c] = decayed > peak ? decayed : peak;
        if (peak > bouncePeak[c])
            bouncePeak[c] = peak;
    }
}

void Echo::processBlock(float* left, float* right, int count, float* levelAt) {
    // process on each pair in turn, in stretches staged in three passes: the smoothers, taps
    // and filters (recursions), then the soft clips four at a time, then the ring, the
    // outputs and the meters. A stretch ends before a sample whose taps would read a frame
    // written within it, so every read sees the frame process would. The state stays in
    // locals, out of memory between samples.
    constexpr int kStretch = 64;
    // The bands and the shapes with the channels side by side, left first.
    alignas(16) float bands[2 * kStretch], shapes[2 * kStretch], feedbacks[kStretch], pans[kStretch];
    alignas(16) float gains[kStretch], peaks[2 * kStretch];
    int n = 0;
    bool off = false;
    if (!ring.empty()) {
        const std::int32_t length = static_cast<std::int32_t>(ring.size());
        EchoFrame* const frames = ring.data();
        const float decay = meterDecay, step = fadeStep;
        float fd = fade;
        float meter0 = meters[0], meter1 = meters[1], bounce0 = bouncePeak[0], bounce1 = bouncePeak[1];
        std::int32_t at = writeIndex, fill = filled, silent = silentRun;
        bool known = gainKnown;
        float knownLevel = gainLevel, knownGain = gainValue;
        EchoTap now = current, before = previous;
        TapCursor nowAt(now), beforeAt(before);
#if LAKE_ECHO_SSE
        // Level, feedback and pan in lanes 0..2, the filters' two channels in lanes 0 and 1,
        // each lane with the scalar operations.
        const __m128 k = _mm_set1_ps(smoothing), targets = _mm_setr_ps(levelTarget, feedbackTarget, panTarget, 0.0f);
        const __m128 lpc = _mm_set1_ps(lowpassCoef), hpc = _mm_set1_ps(highpassCoef);
        __m128 smooth = _mm_setr_ps(level, feedback, pan, 0.0f);
        __m128 lp = _mm_setr_ps(lowpass[0], lowpass[1], 0.0f, 0.0f);
        __m128 hp = _mm_setr_ps(highpass[0], highpass[1], 0.0f, 0.0f);
        // Sample i's two channels through the band filters, the band into bands.
        auto filterBand = [&](int i, float left, float right) {
            const __m128 in = _mm_unpacklo_ps(_mm_set_ss(left), _mm_set_ss(right));
            lp = flush4(_mm_add_ps(lp, _mm_mul_ps(_mm_sub_ps(in, lp), lpc)));
            hp = flush4(_mm_add_ps(hp, _mm_mul_ps(_mm_sub_ps(lp, hp), hpc)));
            _mm_storel_pi(reinterpret_cast<__m64*>(bands + 2 * i), _mm_sub_ps(lp, hp));
        };
#else
        const float k = smoothing, lpc = lowpassCoef, hpc = highpassCoef;
        const float toLevel = levelTarget, toFeedback = feedbackTarget, toPan = panTarget;
        float lv = level, fb = feedback, pn = pan;
        float lp0 = lowpass[0], lp1 = lowpass[1], hp0 = highpass[0], hp1 = highpass[1];
#endif
        while (n < count && !off) {
            // Pass 1. Sample i of the stretch sees the ring's position and fill moved on by i.
            int len = 0;
            const int most = count - n < kStretch ? count - n : kStretch;
#if LAKE_ECHO_SSE
            // Smoothers whose step gives back the same bits keep them over the stretch: their
            // values are written out after it rather than stepped and stored each sample.
            const __m128 stepped = flush4(_mm_add_ps(smooth, _mm_mul_ps(_mm_sub_ps(targets, smooth), k)));
            const bool settled =
                _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_castps_si128(stepped), _mm_castps_si128(smooth))) == 0xffff;
            // The common stretch: settled, no cross-fade, a forward tap reaching past the
            // stretch into frames already written, and the echo not fading out. Then each
            // sample reads the frame after the one before, and only the filters remain.
            if (settled && !(fd < 1.0f) && !now.reverse && now.delay >= most && fill >= now.delay &&
                !(!on && _mm_cvtss_f32(smooth) < 0.00005f)) {
                std::int32_t from = at - now.delay;
                if (from < 0)
                    from += length;
                for (; len < most; ++len) {
                    const EchoFrame e = frames[from];
                    from = from + 1 == length ? 0 : from + 1;
                    filterBand(len, e.left, e.right);
                }
            } else if (settled && !(fd < 1.0f) && now.reverse && nowAt.n + most <= nowAt.a &&
                       nowAt.m + most <= nowAt.a && fill >= 2 * nowAt.a + 2 &&
                       !(!on && _mm_cvtss_f32(smooth) < 0.00005f)) {
                // The same for a reverse tap whose grains do not start again within the
                // stretch: each grain reads the frame before the one it read last.
                std::int32_t from1 = at - 2 * nowAt.n - 2, from2 = at - 2 * nowAt.m - 2;
                if (from1 < 0)
                    from1 += length;
                if (from2 < 0)
                    from2 += length;
                const std::int32_t n0 = nowAt.n;
                for (; len < most; ++len) {
                    const EchoFrame g1 = frames[from1], g2 = frames[from2];
                    from1 = from1 == 0 ? length - 1 : from1 - 1;
                    from2 = from2 == 0 ? length - 1 : from2 - 1;
                    const float w = grainWindowScaled(n0 + len, nowAt.scale);
                    filterBand(len, w * g1.left + (1.0f - w) * g2.left, w * g1.right + (1.0f - w) * g2.right);
                }
                now.phase = n0 + most - 1;
                nowAt.n = n0 + most < nowAt.a ? n0 + most : 0;
                nowAt.m = nowAt.m + most < nowAt.a ? nowAt.m + most : 0;
            }
#endif
            for (; len < most; ++len) {
#if LAKE_ECHO_SSE
                if (!on && _mm_cvtss_f32(smooth) < 0.00005f) {
#else
                if (!on && lv < 0.00005f) {
#endif
                    off = true;
                    break;
                }
                if (!nowAt.readsBefore(len) || (fd < 1.0f && !beforeAt.readsBefore(len)))
                    break;
#if LAKE_ECHO_SSE
                if (!settled)
                    smooth = flush4(_mm_add_ps(smooth, _mm_mul_ps(_mm_sub_ps(targets, smooth), k)));
#else
                lv = flush(lv + (toLevel - lv) * k);
                fb = flush(fb + (toFeedback - fb) * k);
                pn = flush(pn + (toPan - pn) * k);
#endif

                std::int32_t ahead = at + len;
                if (ahead >= length)
                    ahead -= length;
                const std::int32_t filledThen = fill + len < length ? fill + len : length;
                const RingView view{frames, length, ahead, filledThen};
                EchoFrame e = nowAt.read(view);
                if (fd < 1.0f) {
                    EchoFrame f = beforeAt.read(view);
                    e.left = f.left + fd * (e.left - f.left);
                    e.right = f.right + fd * (e.right - f.right);
                    fd += step;
                }
#if LAKE_ECHO_SSE
                filterBand(len, e.left, e.right);
                if (!settled) {
                    alignas(16) float values[4];
                    _mm_store_ps(values, smooth);
                    levelAt[n + len] = values[0];
                    feedbacks[len] = values[1];
                    pans[len] = values[2];
                }
#else
                lp0 = flush(lp0 + (e.left - lp0) * lpc);
                hp0 = flush(hp0 + (lp0 - hp0) * hpc);
                lp1 = flush(lp1 + (e.right - lp1) * lpc);
                hp1 = flush(hp1 + (lp1 - hp1) * hpc);
                bands[2 * len] = lp0 - hp0;
                bands[2 * len + 1] = lp1 - hp1;
                feedbacks[len] = fb;
                pans[len] = pn;
                levelAt[n + len] = lv;
#endif
            }
#if LAKE_ECHO_SSE
            if (settled) {
                alignas(16) float values[4];
                _mm_store_ps(values, smooth);
                for (int i = 0; i < len; ++i) {
                    levelAt[n + i] = values[0];
                    feedbacks[i] = values[1];
                    pans[i] = values[2];
                }
            }
#endif
            // Pass 2.
            int i = 0;
#if LAKE_ECHO_SSE
            for (; i + 2 <= len; i += 2) {
                const __m128 b = _mm_load_ps(bands + 2 * i);
                _mm_store_ps(shapes + 2 * i,
                             _mm_div_ps(b, _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(_mm_set1_ps(0.85f), b), b),
                                                                  _mm_set1_ps(1.0f)))));
            }
#endif
            for (i *= 2; i < 2 * len; ++i)
                shapes[i] = bands[i] / std::sqrt(0.85f * bands[i] * bands[i] + 1.0f);
            // Pass 3. The gain of each sample: formed again only where the level moved.
            if (!known || len == 0 || !sameLevel(levelAt + n, len, knownLevel)) {
                for (i = 0; i < len; ++i) {
                    const float lvi = levelAt[n + i];
                    if (!known || lvi != knownLevel) {
                        knownLevel = lvi;
                        knownGain = 0.93f * lvi + 0.37f * smoothstep01((lvi - 0.76f) / 0.24f);
                        known = true;
                    }
                    gains[i] = knownGain;
                }
            } else {
                for (i = 0; i < len; ++i)
                    gains[i] = knownGain;
            }
            // The frames written, the outputs and the peaks: nothing carries from one sample
            // to the next. The ring in runs in which it does not wrap.
            int last = -1; // the last sample that writes a frame other than zero
            for (i = 0; i < len;) {
                const int run = length - at < len - i ? length - at : len - i;
                EchoFrame* const to = frames + at;
                int k = 0;
#if LAKE_ECHO_SSE
                // Four samples a step, a lane each.
                for (; k + 4 <= run; k += 4) {
                    const int j = i + k;
                    const __m128 lo = _mm_loadu_ps(shapes + 2 * j), hi = _mm_loadu_ps(shapes + 2 * j + 4);
                    const __m128 s0 = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
                    const __m128 s1 = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
                    const __m128 g = _mm_loadu_ps(feedbacks + j), pn = _mm_loadu_ps(pans + j);
                    const __m128 lv = _mm_loadu_ps(levelAt + n + j), gain = _mm_loadu_ps(gains + j);
                    const __m128 l = _mm_loadu_ps(left + n + j), r = _mm_loadu_ps(right + n + j);
                    const __m128 wl = _mm_add_ps(_mm_mul_ps(_mm_add_ps(l, r), _mm_set1_ps(0.5f)), _mm_mul_ps(g, s1));
                    const __m128 wr = _mm_mul_ps(g, s0);
                    _mm_storeu_ps(reinterpret_cast<float*>(to + k), _mm_unpacklo_ps(wl, wr));
                    _mm_storeu_ps(reinterpret_cast<float*>(to + k) + 4, _mm_unpackhi_ps(wl, wr));
                    const __m128 none = _mm_setzero_ps();
                    const int zeros = _mm_movemask_ps(_mm_and_ps(_mm_cmpeq_ps(wl, none), _mm_cmpeq_ps(wr, none)));
                    if (zeros != 0xf)
                        last = j + std::bit_width(static_cast<unsigned>(~zeros & 0xf)) - 1;
                    const __m128 one = _mm_set1_ps(1.0f);
                    const __m128 down = _mm_sub_ps(one, pn), up = _mm_add_ps(one, pn);
                    _mm_storeu_ps(left + n + j,
                                  _mm_add_ps(l, _mm_mul_ps(gain, _mm_add_ps(_mm_mul_ps(down, s0), _mm_mul_ps(up, s1)))));
                    _mm_storeu_ps(right + n + j,
                                  _mm_add_ps(r, _mm_mul_ps(gain, _mm_add_ps(_mm_mul_ps(up, s0), _mm_mul_ps(down, s1)))));
                    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
                    _mm_storeu_ps(peaks + j, _mm_mul_ps(lv, _mm_and_ps(s0, magnitude)));
                    _mm_storeu_ps(peaks + kStretch + j, _mm_mul_ps(lv, _mm_and_ps(s1, magnitude)));
                }
#endif
                for (; k < run; ++k) {
                    const int j = i + k;
                    const float s0 = shapes[2 * j], s1 = shapes[2 * j + 1];
                    const float g = feedbacks[j], p = pans[j], lvi = levelAt[n + j];
                    const EchoFrame written{(left[n + j] + right[n + j]) * 0.5f + g * s1, g * s0};
                    to[k] = written;
                    if (written.left != 0.0f || written.right != 0.0f)
                        last = j;
                    const float gain = gains[j];
                    left[n + j] += gain * ((1.0f - p) * s0 + (1.0f + p) * s1);
                    right[n + j] += gain * ((1.0f + p) * s0 + (1.0f - p) * s1);
                    peaks[j] = lvi * std::fabs(s0);
                    peaks[kStretch + j] = lvi * std::fabs(s1);
                }
                i += run;
                at += run;
                if (at == length)
                    at = 0;
            }
            fill = fill < length - len ? fill + len : length;
            // Each zero frame counts one, up to the ring; any other starts again from 0.
            if (last < 0)
                silent = silent < length - len ? silent + len : length;
            else
                silent = len - 1 - last;
            // The meters, recursions, one sample after another.
            for (i = 0; i < len; ++i) {
                const float peak0 = peaks[i];
                const float decayed0 = flush(decay * meter0);
                meter0 = decayed0 > peak0 ? decayed0 : peak0;
                if (peak0 > bounce0)
                    bounce0 = peak0;
                const float peak1 = peaks[kStretch + i];
                const float decayed1 = flush(decay * meter1);
                meter1 = decayed1 > peak1 ? decayed1 : peak1;
                if (peak1 > bounce1)
                    bounce1 = peak1;
            }
            n += len;
        }
#if LAKE_ECHO_SSE
        alignas(16) float values[3][4];
        _mm_store_ps(values[0], smooth);
        _mm_store_ps(values[1], lp);
        _mm_store_ps(values[2], hp);
        level = values[0][0];
        feedback = values[0][1];
        pan = values[0][2];
        lowpass[0] = values[1][0];
        lowpass[1] = values[1][1];
        highpass[0] = values[2][0];
        highpass[1] = values[2][1];
#else
        level = lv;
        feedback = fb;
        pan = pn;
        lowpass[0] = lp0;
        lowpass[1] = lp1;
        highpass[0] = hp0;
        highpass[1] = hp1;
#endif
        fade = fd;
        meters[0] = meter0;
        meters[1] = meter1;
        bouncePeak[0] = bounce0;
        bouncePeak[1] = bounce1;
        writeIndex = at;
        filled = fill;
        silentRun = silent;
        gainKnown = known;
        gainLevel = knownLevel;
        gainValue = knownGain;
        current = now;
        previous = before;
    }
    // Off and faded out (or not sized): process leaves the pairs alone and goes back to
    // rest once; after that first call nothing changes.
    if (n < count) {
        process(left[n], right[n]);
        for (; n < count; ++n)
            levelAt[n] = level;
    }
}

} // namespace lake
