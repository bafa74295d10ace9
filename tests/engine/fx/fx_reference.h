// Direct, slow evaluations of the output effects written the plain way (double precision,
// libm, one formula per line in the order the effect is described), against which the
// engine's fast float code is checked over tables of settings.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace lake::test {

inline constexpr double kRefTwoPi = 6.283185307179586476925286766559;

// Gives the coefficient c for a smoother written as y += (x - y) * c. The exponential keeps c
// between 0 and 1 for any positive hz, so such a smoother cannot overshoot. At 65 Hz and 48000
// samples a second it is about 0.0085.
inline double refOnePole(double hz, double rate) { return 1.0 - std::exp(-kRefTwoPi * hz / rate); }
inline double refClamp(double x, double lo, double hi) { return std::min(hi, std::max(lo, x)); }
// Does not clamp: t must already lie in 0..1, as the caller ensures with refClamp.
inline double refSmoothstep(double t) { return t * t * (3.0 - 2.0 * t); }

// The strider's echo with a forward tap (no reverse grains), from its rest state.
struct RefEcho {
    struct Frame {
        double l = 0.0, r = 0.0;
    };
    double rate;
    // Holds about eight seconds, while configure caps a delay at four, so a tap always fits and
    // one wrap in read is enough. At 8000 Hz this is 64112 frames against a longest delay of
    // 32000.
    std::vector<Frame> ring;
    int delay = 1, previousDelay = 1;
    double lowpass[2] = {0, 0}, highpass[2] = {0, 0};
    // filled counts the frames written and stops at the ring's size. It lets read tell real frames
    // from those not yet reached, and zero tells configure that there is nothing to cross-fade
    // from.
    int writeIndex = 0, filled = 0;
    // At 1 only the tap at delay is heard; below 1 a cross-fade from previousDelay is under way.
    double fade = 1.0, fadeStep, smoothing;
    double level = 0, feedback = 0, pan = 0;
    double levelTarget = 0, feedbackTarget = 0, panTarget = 0;
    bool on = false;

    explicit RefEcho(double sampleRate)
        : rate(sampleRate), ring(static_cast<std::size_t>(int(8.01 * sampleRate) + 32)),
          fadeStep(1.0 / (0.045 * sampleRate)), smoothing(1.0 - std::exp(-72.0 / sampleRate)) {}

    // echoY, level, feedback and echoX as the parameters hold them.
    void configure(bool echoOn, double echoX, double echoY, double lvl, double fb, double bpm) {
        on = echoOn;
        // Maps echoX from 0..1 to -0.92..0.92, so that neither side is ever lost altogether. It is
        // set before the check on the switch, so pan goes on following while the echo fades out.
        panTarget = (2.0 * echoX - 1.0) * 0.92;
        if (!on) {
            levelTarget = feedbackTarget = 0.0;
            return;
        }
        levelTarget = lvl;
        feedbackTarget = fb * 0.88;
        const double beatsTable[7] = {0.25, 1.0 / 3.0, 0.5, 0.75, 1.0, 1.5, 2.0};
        // A higher echoY picks a shorter time: 1 gives entry 0 (a quarter beat), 0 gives entry 6
        // (two beats), and 0.5 gives int(3.5) = 3, three quarters of a beat. Values outside 0..1
        // land on the end entries.
        const int i = 1.0 - echoY < 0.0 ? 0 : int(std::min(1.0 - echoY, 1.0) * 6.0 + 0.5);
        // Two beats at 137 bpm and 48000 Hz are 0.8759 s, or 42044 frames. A quarter beat at 20000
        // bpm is 36 frames there, but 6 at 8000 Hz, which the floor below raises to 16.
        int frames = int(std::min(4.0, beatsTable[i] * 60.0 / bpm) * rate + 0.5);
        if (frames <= 16)
            frames = 16;
        if (filled == 0) {
            delay = frames;
            pan = panTarget;
            fade = 1.0;
            return;
        }
        // A new time that arrives during a cross-fade is dropped, not queued, since only two taps
        // can be blended. It is taken up by a later configure call made once fade has reached 1,
        // because delay still differs from frames then.
        if (fade < 1.0 || delay == frames)
            return;
        previousDelay = delay;
        delay = frames;
        fade = 0.0;
    }

    // Must be called before process writes its frame: writeIndex then points at the next slot, so
    // d = 1 is the newest frame. Distances beyond what has been written give silence.
    Frame read(int d) const {
        if (filled < d)
            return Frame{};
        int i = writeIndex - d;
        if (i < 0)
            i += static_cast<int>(ring.size());
        return ring[static_cast<std::size_t>(i)];
    }

    void process(double& L, double& R) {
        if (!on && level < 0.00005)
            return; // (the rest-state clear is not modelled: tests keep the echo on)
        const double k = smoothing;
        level += (levelTarget - level) * k;
        feedback += (feedbackTarget - feedback) * k;
        pan += (panTarget - pan) * k;
        Frame e = read(delay);
        // fade is used before it is advanced, so the first sample after a change is wholly the old
        // tap. It may end slightly above 1, which does no harm because the blend is skipped from
        // then on.
        if (fade < 1.0) {
            const Frame f = read(previousDelay);
            e = Frame{f.l + fade * (e.l - f.l), f.r + fade * (e.r - f.r)};
            fade += fadeStep;
        }
        const double in[2] = {e.l, e.r};
        double shaped[2];
        // Subtracting a slow low-pass of the low-passed signal leaves a band. The shaper then
        // bounds it below 1 / sqrt(0.85), about 1.085, so the repeats fed back cannot grow without
        // limit.
        for (int c = 0; c < 2; ++c) {
            lowpass[c] += (in[c] - lowpass[c]) * refOnePole(4750.0, rate);
            highpass[c] += (lowpass[c] - highpass[c]) * refOnePole(65.0, rate);
            const double band = lowpass[c] - highpass[c];
            shaped[c] = band / std::sqrt(0.85 * band * band + 1.0);
        }
        // The mono input enters the left slot only, and the channels swap on their way back, so
        // successive repeats alternate between left and right. The write has to precede the
        // changes to L and R below, or the wet output would be recorded as input.
        ring[static_cast<std::size_t>(writeIndex)] =
            Frame{(L + R) * 0.5 + feedback * shaped[1], feedback * shaped[0]};
        writeIndex = (writeIndex + 1) % static_cast<int>(ring.size());
        filled = std::min(filled + 1, static_cast<int>(ring.size()));
        // The extra boost starts above a level of 0.76. At 0.88 s is 0.5 and G is about 1.003; at
        // 1 G is 1.3.
        const double s = refSmoothstep(refClamp((level - 0.76) / 0.24, 0.0, 1.0));
        const double G = 0.93 * level + 0.37 * s;
        // At pan 0 both repeats are centred. At -0.92 the left output takes 1.92 of shaped[0] and
        // 0.08 of shaped[1], with the right output mirrored; a positive pan exchanges the sides.
        L += G * ((1.0 - pan) * shaped[0] + (1.0 + pan) * shaped[1]);
        R += G * ((1.0 + pan) * shaped[0] + (1.0 - pan) * shaped[1]);
    }
};

// The candle's drive: four-times oversampled split-band shaper with level compensation.
struct RefDrive {
    // State of one channel. base keeps the two band values of the previous sample as the start of
    // the interpolation, and history keeps the last sixteen oversampled shaper outputs, oldest
    // first.
    struct Stage {
        double low = 0, high1 = 0, high2 = 0, dc = 0, shaped = 0, mid665 = 0, mid2350 = 0;
        double base[2] = {0, 0};
        double history[16] = {};
    };
    double c9, c1_25, c2_6, c215, c5350, c14, c665, c2800, c2350;
    Stage stages[2];
    double inputPower = 0, outputPower = 0, gain = 1;

    explicit RefDrive(double rate)
        : c9(refOnePole(9, rate)), c1_25(refOnePole(1.25, rate)), c2_6(refOnePole(2.6, rate)),
          c215(refOnePole(215, rate)), c5350(refOnePole(5350, rate)), c14(refOnePole(14, rate)),
          c665(refOnePole(665, rate)), c2800(refOnePole(2800, rate)), c2350(refOnePole(2350, rate)) {}

    void zero() {
        stages[0] = stages[1] = Stage{};
        inputPower = outputPower = 0;
        gain = 1;
    }

    // z * S(z, k) is a soft clip that is nearly linear for small z and bounded by 1 / k.
    static double S(double z, double k) { return 1.0 / std::sqrt(1.0 + (k * z) * (k * z)); }

    double stage(Stage& st, double x, double r, double s, double v, double cp, double H, double Q,
                 double P) const {
        st.low += (x - st.low) * c215;
        st.high1 += (x - st.high1) * c5350;
        st.high2 += (st.high1 - st.high2) * c5350;
        const double K1 = 1.5 + 0.45 * cp, K2 = 0.61 - 0.11 * cp, K3 = 0.32 - 0.12 * cp;
        const double K4 = 0.48 - 0.13 * cp, K5 = 0.83 + 0.21 * cp, K6 = 0.46 - 0.14 * cp;
        // Weight of the full-band shape Y2 against the split-band shape Y1. It grows with the cube
        // of v, up to 0.57 at v = 1.
        const double m = 0.57 * v * v * v;
        const double b0 = st.low, b1 = st.high2 - st.low;
        for (int i = 0; i < 12; ++i)
            st.history[i] = st.history[i + 4];
        for (int j = 0; j < 4; ++j) {
            // Draws a straight line from the previous band values to the present ones at 0.25,
            // 0.5, 0.75 and 1, so the last step equals the present sample. base may therefore be
            // replaced only after this loop.
            const double alpha = 0.25 * (j + 1);
            const double u0 = st.base[0] + alpha * (b0 - st.base[0]);
            const double u1 = st.base[1] + alpha * (b1 - st.base[1]);
            const double u = u0 + u1;
            // Subtracting u0 keeps just what clipping changes, since the clean x is added back in
            // out. The squared term makes the curve asymmetric, which also produces an offset that
            // st.dc removes later.
            const double A1 = u0 * S(u0, r) - u0 + K2 * r * u0 * u0 * S(u0, r) * S(u0, r);
            const double A2 = u1 * S(u1, s) - u1 + K3 * s * u1 * u1 * S(u1, s) * S(u1, s);
            const double Y1 = 0.79 * A1 + 0.86 * A2;
            const double kr = K1 * r;
            const double Y2 = u * S(u, kr) - u + K4 * kr * u * u * S(u, kr) * S(u, kr);
            double z = Y1 + m * (Y2 - Y1);
            if (H > 0.0) {
                const double t = P * (K5 * u1 + u0);
                const double T = t / std::sqrt(t * t + 1.0);
                z += Q * T * (1.0 + K6 * T);
            }
            st.history[12 + j] = z;
        }
        st.base[0] = b0;
        st.base[1] = b1;
        const double* h = st.history;
        // A symmetric low-pass centred on h[7], with weights that add up to 1, brings the four
        // steps back to one sample. h[7] was made two samples ago, so the shaped part lags the
        // direct x by two samples. h[15] is first read on the next call, after it has moved to
        // h[11].
        const double y = 0.20971699 * h[7] + 0.18533994 * (h[6] + h[8]) + 0.12634818 * (h[5] + h[9]) +
                         0.06340699 * (h[4] + h[10]) + 0.020443367 * (h[3] + h[11]) +
                         0.00189168 * (h[2] + h[12]) - 0.001656671 * (h[1] + h[13]) -
                         0.000631994 * (h[0] + h[14]);
        st.dc += (y - st.dc) * c14;
        st.shaped += ((y - st.dc) - st.shaped) * c2800;
        st.mid2350 += (x - st.mid2350) * c2350;
        st.mid665 += (x - st.mid665) * c665;
        const double lm = st.mid665 - st.low, mb = st.mid2350 - st.mid665, hb = x - st.high1;
        // Everything added to x is scaled by v or its cube, so the stage tends to the clean signal
        // as v nears 0.
        double out = x + v * (st.shaped + (0.24 - 0.16 * cp) * st.low + (0.21 + 0.12 * cp) * lm +
                              (0.42 * cp - 0.15) * hb) +
                     v * v * v * ((0.43 - 0.19 * cp) * lm + (0.28 + 0.24 * cp) * mb);
        if (H > 0.0)
            out += 0.31 * H * cp * cp * cp * (0.76 * (x - st.mid2350) + (st.mid2350 - st.low));
        return out;
    }

    void drive(double& L, double& R, double d, double colour) {
        d = refClamp(d, 0.0, 1.0);
        // Zero drive leaves the pair untouched and drops the old state, so the drive starts from
        // rest when it is turned up again.
        if (d <= 0.0) {
            if (inputPower != 0.0 || outputPower != 0.0)
                zero();
            return;
        }
        const double e = 0.5 * (L * L + R * R);
        // Exact silence alone is not enough: both powers must also have decayed, so the filters
        // ring out before they are cleared.
        if (e == 0.0 && inputPower < 1e-22 && outputPower < 1e-22) {
            zero();
            return;
        }
        const double cp = colour < 0.0 ? -1.0 : 2.0 * std::min(colour, 1.0) - 1.0;
        // Power rises quickly and falls slowly. outputPower uses the same k, chosen from the
        // input, so that the ratio taken for g compares two equally smoothed values.
        const double k = e > inputPower ? c9 : c1_25;
        inputPower += (e - inputPower) * k;
        const double a = std::sqrt(inputPower);
        // Dividing the shaper gains by this level estimate makes the distortion depend less on how
        // loud the input is. The 0.06 keeps the division finite in near silence.
        const double o = 1.5 * a + 0.06;
        const double r = ((2.35 * d + 1.65) * d + 0.24) / o;
        const double s = (0.24 * cp + 1.0) * ((5.2 * d * d + 2.5) * d + 0.25) / o;
        const double v = (1.14 - 0.14 * d) * d;
        // The hard knee is absent up to a drive of 0.72. At 0.86 hh is 0.5 and H is 0.5; at 1 H is
        // 1.
        const double hh = refClamp((d - 0.72) / 0.28, 0.0, 1.0);
        const double H = (3.0 - 2.0 * hh) * hh * hh;
        double P = 0.0, Q = 0.0;
        if (H > 0.0) {
            P = (2.25 * H + 3.6) / o;
            Q = 0.56 * H * o * a / (a + 0.018);
        }
        const double yL = stage(stages[0], L, r, s, v, cp, H, Q, P);
        const double yR = stage(stages[1], R, r, s, v, cp, H, Q, P);
        const double e2 = 0.5 * (yL * yL + yR * yR);
        outputPower += (e2 - outputPower) * k;
        // The small constants pull the ratio towards 1 at very low levels. The result is held
        // between floorGain (0.75, or 0.615 at full knee) and 1.67, and gain then falls towards it
        // faster than it rises.
        double g = std::sqrt((inputPower + 0.00001) / (outputPower + 0.00001));
        const double floorGain = 0.75 - 0.135 * H;
        g = g < floorGain ? floorGain : std::min(g, 1.67);
        gain += (g - gain) * (gain > g ? c2_6 : c1_25);
        double w = 1.0 + 0.58 * d * d / (1.0 + 4.0 * inputPower);
        if (H > 0.0)
            w += 0.08 * H / (9.0 * inputPower + 1.0);
        L = yL * (v * (gain - 1.0) + 1.0) * w;
        R = yR * (v * (gain - 1.0) + 1.0) * w;
    }
};

// The candle's shimmer reverb: two octave-up shifters, six allpasses, eight Hadamard lines.
struct RefShimmer {
    // write and index both advance by one per sample, so the read taps move two samples for each
    // one written, which raises the pitch an octave. M is the length of one sweep, after which the
    // taps start over.
    struct Shifter {
        std::vector<double> buffer, window;
        double f[4] = {0, 0, 0, 0};
        int write = 0, index = 0, M = 0;
    };
    struct Line {
        std::vector<double> buffer;
        int position = 0;
        double damped = 0;
    };
    Shifter shifters[2];
    Line lines[8];
    Line allpasses[6];
    double omega, rise, fall, follower = 0;
    int hold = 0, holdLength;

    // Setting the lowest bit makes the length odd and at least 1. For example, 0.00431 s at 8000
    // Hz is 34 samples, which becomes 35.
    static int oddLength(double c, double rate) { return int(c * rate) | 1; }

    explicit RefShimmer(double rate)
        : omega(kRefTwoPi / rate), rise(1.0 - std::exp(-1.0 / (0.009 * rate))),
          fall(1.0 - std::exp(-1.0 / (0.23 * rate))), holdLength(int(11.0 * rate)) {
        const double windowShare[2] = {0.2897, 0.3381};
        for (int i = 0; i < 2; ++i) {
            const int v = int(windowShare[i] * 0.5 * rate);
            Shifter& sh = shifters[i];
            sh.M = v < 5 ? 5 : (v | 1);
            sh.buffer.assign(static_cast<std::size_t>(2 * sh.M + int(0.013 * rate) + 2), 0.0);
            for (int k = 0; k < sh.M; ++k)
                sh.window.push_back(0.5 - 0.5 * std::cos(3.14159265358979323846 * k / sh.M));
        }
        const double ap[6] = {0.00431, 0.00617, 0.01183, 0.01451, 0.02059, 0.01829};
        for (int i = 0; i < 6; ++i)
            allpasses[i].buffer.assign(static_cast<std::size_t>(oddLength(ap[i], rate)), 0.0);
        const double ln[8] = {0.0431, 0.0487, 0.0533, 0.0599, 0.0683, 0.0757, 0.0823, 0.0937};
        for (int i = 0; i < 8; ++i)
            lines[i].buffer.assign(static_cast<std::size_t>(oddLength(ln[i], rate)), 0.0);
    }

    static double g(double w) { return w / (1.0 + w / 2.0 + w * w / 12.0); }

    double shift(Shifter& sh, double s, double gA, double gB) {
        // f[0] follows the lowest part, which is taken out, and f[1] and f[2] are two low-pass
        // poles. The 1-2-1 average of the last three f[2] values weakens the top of the band
        // further, which would otherwise fold back when read at double speed.
        sh.f[0] += (s - sh.f[0]) * gA;
        sh.f[1] += ((s - sh.f[0]) - sh.f[1]) * gB;
        const double old = sh.f[2];
        sh.f[2] += (sh.f[1] - sh.f[2]) * gB;
        const int N = static_cast<int>(sh.buffer.size());
        sh.buffer[static_cast<std::size_t>(sh.write)] = (2.0 * old + sh.f[3] + sh.f[2]) / 4.0;
        sh.f[3] = old;
        int i1 = sh.write + sh.index + 1;
        if (i1 >= N)
            i1 -= N;
        // The second tap runs M samples ahead of the first, with the complementary weight. When
        // index wraps, the first tap jumps back at weight 0, while the second carries on from
        // where the first had been, so the jump is not heard.
        int i2 = i1 + sh.M;
        if (i2 >= N)
            i2 -= N;
        const double w = sh.window[static_cast<std::size_t>(sh.index)];
        const double out = sh.buffer[static_cast<std::size_t>(i1)] * w +
                           sh.buffer[static_cast<std::size_t>(i2)] * (1.0 - w);
        sh.write = (sh.write + 1) % N;
        sh.index = (sh.index + 1) % sh.M;
        return out;
    }

    // Reads the slot before overwriting it, so the delay equals the buffer's length. Using the
    // same 0.58 in both paths leaves all frequencies at equal level and changes only their timing.
    static double allpass(Line& a, double in) {
        const double y = a.buffer[static_cast<std::size_t>(a.position)] - 0.58 * in;
        a.buffer[static_cast<std::size_t>(a.position)] = in + 0.58 * y;
        a.position = (a.position + 1) % static_cast<int>(a.buffer.size());
        return y;
    }

    void process(double& L, double& R, double x, double a) {
        // Any non-zero sample with x above 0 restarts the eleven-second hold. Silence, or x at 0,
        // counts it down while the tail is still computed; once it is spent the pair passes
        // through and the state stands still.
        if (x > 0.0 && (L != 0.0 || R != 0.0))
            hold = holdLength;
        else if (hold < 1)
            return;
        else
            --hold;
        const double pw = 0.5 * (L * L + R * R);
        follower += (pw - follower) * (pw <= follower ? fall : rise);
        // Reaches full input at x = 0.125. At x = 0 nothing new enters, while the lines go on
        // decaying.
        const double in = std::min(1.0, 8.0 * x);
        const double gA = g((47.0 * a + 68.0) * omega);
        const double gB = g(std::min(1.6, (2950.0 * a * a + 510.0) * omega));
        const double o1 = shift(shifters[0], (0.88 * L + 0.12 * R) * in, gA, gB);
        const double o2 = shift(shifters[1], (0.88 * R + 0.12 * L) * in, gA, gB);
        const double dL = allpass(allpasses[4], allpass(allpasses[2], allpass(allpasses[0], o1)));
        const double dR = allpass(allpasses[5], allpass(allpasses[3], allpass(allpasses[1], o2)));
        const double gd = g(std::min(1.7, (4110.0 * a + 1210.0) * omega));
        double e[8];
        // All eight outputs are taken before any line is written, because each write below mixes
        // all of them.
        for (int k = 0; k < 8; ++k) {
            Line& l = lines[k];
            l.damped += (l.buffer[static_cast<std::size_t>(l.position)] - l.damped) * gd;
            e[k] = l.damped;
        }
        const double t = refClamp((x - 0.78) / 0.22, 0.0, 1.0);
        const double Rp = 3.0 * t * t - 2.0 * t * t * t;
        // The last factor is 1 / sqrt(8), which makes the sign matrix preserve energy. The rest is
        // the loop gain, from 0.771 at x = 0 to 0.919 at x = 1, and staying below 1 is what makes
        // the tail die away.
        const double S = (0.045 * Rp + 0.103 * x + 0.771) * 0.35355338;
        static const int signs[8][8] = {
            {+1, +1, +1, +1, +1, +1, +1, +1}, {+1, -1, +1, -1, +1, -1, +1, -1},
            {+1, +1, -1, -1, +1, +1, -1, -1}, {+1, -1, -1, +1, +1, -1, -1, +1},
            {+1, +1, +1, +1, -1, -1, -1, -1}, {+1, -1, +1, -1, -1, +1, -1, +1},
            {+1, +1, -1, -1, -1, -1, +1, +1}, {+1, -1, -1, +1, -1, +1, +1, -1}};
        const double plus[8] = {0.4 * dL, 0.4 * dR, -0.4 * dR, 0.4 * dL,
                                0.4 * dR, 0.4 * dL, -0.4 * dL, -0.4 * dR};
        for (int k = 0; k < 8; ++k) {
            double sum = 0.0;
            for (int j = 0; j < 8; ++j)
                sum += signs[k][j] * e[j];
            Line& l = lines[k];
            l.buffer[static_cast<std::size_t>(l.position)] = S * sum + plus[k];
            l.position = (l.position + 1) % static_cast<int>(l.buffer.size());
        }
        // Returns only after the lines have been updated, so with x at 0 the tail decays unheard
        // and the dry pair is left as it was.
        if (!(x > 0.0))
            return;
        // Loud input ducks the wet part by up to 32 percent; a follower of 0.005 gives half of
        // that. The root below then bounds each wet side under about 0.707.
        const double z = (2.04 * x + 1.14 * Rp) * (1.0 - 0.32 * follower / (follower + 0.005));
        double wL = z * 0.5 * (e[6] + e[0] - e[2] + e[5]);
        double wR = z * 0.5 * (e[7] + e[1] + e[3] - e[4]);
        wL = wL / std::sqrt(2.0 * wL * wL + 1.0);
        wR = wR / std::sqrt(2.0 * wR * wR + 1.0);
        const double dry = 1.0 - 0.105 * x - 0.108 * Rp;
        L = L * dry + wL;
        R = R * dry + wR;
    }
};

// The SPACE reverb: tilt, cross-mix, two allpass chains, eight damped Householder lines.
struct RefSpace {
    struct Line {
        std::vector<double> buffer;
        int position = 0;
        double state = 0;
    };
    Line lines[8], allpasses[4];
    double damping, tilt, sL = 0, sR = 0;

    // Truncating a double product could give another length near a whole number. The result is odd
    // and at least 3: 0.0299 s at 48000 Hz gives 1435.
    static int length(float seconds, float rate) {
        const int n = static_cast<int>(seconds * rate) | 1; // the product in single precision
        return n < 4 ? 3 : n;
    }

    explicit RefSpace(float rate)
        : damping(1.0 - std::exp(-38955.75 / rate)), tilt(1.0 - std::exp(-1319.469 / rate)) {
        const float t[8] = {0.0299f, 0.0337f, 0.0383f, 0.0411f, 0.0467f, 0.0509f, 0.0577f, 0.0641f};
        const float ap[4] = {0.0047f, 0.0061f, 0.0109f, 0.0083f};
        for (int k = 0; k < 8; ++k)
            lines[k].buffer.assign(static_cast<std::size_t>(length(t[k], rate)), 0.0);
        for (int k = 0; k < 4; ++k)
            allpasses[k].buffer.assign(static_cast<std::size_t>(length(ap[k], rate)), 0.0);
    }

    static double allpass(Line& a, double u) {
        const double y = a.buffer[static_cast<std::size_t>(a.position)] - 0.61 * u;
        a.buffer[static_cast<std::size_t>(a.position)] = u + 0.61 * y;
        a.position = (a.position + 1) % static_cast<int>(a.buffer.size());
        return y;
    }

    void process(double xL, double xR, double amt, double b, double& tapL, double& tapR) {
        // Removes 94 percent of what the slow follower tracks, which thins the lows before they
        // can build up in the lines.
        sL += tilt * (xL - sL);
        sR += tilt * (xR - sR);
        const double aL = xL - 0.94 * sL, aR = xR - 0.94 * sR;
        const double inL = 0.34 * aL + 0.15 * aR, inR = 0.15 * aL + 0.34 * aR;
        const double dL = allpass(allpasses[2], allpass(allpasses[0], inL));
        const double dR = allpass(allpasses[3], allpass(allpasses[1], inR));
        // Loop gain: at most 0.64 + 0.28 + 0.032 = 0.952 for amt and b within 0..1, so the tail
        // decays.
        const double g = 0.64 + 0.28 * amt + 0.032 * b;
        double st[8], sum = 0.0;
        for (int k = 0; k < 8; ++k) {
            Line& l = lines[k];
            l.state += damping * (l.buffer[static_cast<std::size_t>(l.position)] - l.state);
            st[k] = l.state;
            sum += st[k];
        }
        // Adding minus a quarter of the sum to each state is a reflection that keeps the total
        // energy of eight lines. With all states at 1 the sum is 8, h is -2 and each becomes -1.
        const double h = -0.25 * sum;
        const double inj[8] = {dR, dL, -dR, -dL, dR, dL, -dR, -dL};
        for (int k = 0; k < 8; ++k) {
            Line& l = lines[k];
            l.buffer[static_cast<std::size_t>(l.position)] = (st[k] + h) * g + inj[k];
            l.position = (l.position + 1) % static_cast<int>(l.buffer.size());
        }
        // The taps use the states read before this sample's writes, so they hold reverb only and
        // the caller has to add any dry signal.
        tapL = st[0] - st[2] + st[5] - st[7];
        tapR = st[1] - st[3] + st[4] - st[6];
    }
};

} // namespace lake::test
