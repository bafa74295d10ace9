// What the effects' recursive states and delay lines share: values below 1e-19 are stored
// as exact zeros, so a decayed tail never turns into subnormal arithmetic, and an all-pass
// line runs over a block in stretches in which its position does not wrap.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace lake {

inline constexpr float kFlush = 1e-19f;

inline float flush(float x) { return std::fabs(x) < kFlush ? 0.0f : x; }

#if defined(__SSE2__) || defined(_M_X64)
// flush on four lanes: |x| below kFlush becomes +0, anything else (NaN too) stays.
inline __m128 flush4(__m128 x) {
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), x);
    return _mm_andnot_ps(_mm_cmplt_ps(magnitude, _mm_set1_ps(kFlush)), x);
}
#endif

// A delay line: its samples and the position that is read, then written.
struct DelayLine {
    std::vector<float> buffer;
    std::int32_t position = 0;
};

// Lines of a feedback network at their positions, which move on one a sample.
struct LinesAtPositions {
    DelayLine* lines;
    float read(int k) const { return lines[k].buffer[static_cast<std::size_t>(lines[k].position)]; }
    void write(int k, float v) const {
        DelayLine& l = lines[k];
        l.buffer[static_cast<std::size_t>(l.position)] = v;
        if (++l.position == static_cast<std::int32_t>(l.buffer.size()))
            l.position = 0;
    }
};

// The same lines during a run in which none of them wraps: sample j of the run is at j
// past each line's start.
struct LinesInRun {
    float* const* at;
    int j;
    float read(int k) const { return at[k][j]; }
    void write(int k, float v) const { at[k][j] = v; }
};

// The start of each of a network's lines for a run of at most want samples in which none of
// them wraps; returns the run's length. moveOn then moves the lines past it.
template <int N>
inline int runWithoutWrap(DelayLine (&lines)[N], int want, float* (&starts)[N]) {
    int run = want;
    for (int k = 0; k < N; ++k) {
        const int room = static_cast<int>(lines[k].buffer.size()) - lines[k].position;
        run = room < run ? room : run;
        starts[k] = lines[k].buffer.data() + lines[k].position;
    }
    return run;
}

template <int N>
inline void moveOn(DelayLine (&lines)[N], int run) {
    for (DelayLine& l : lines) {
        l.position += run;
        if (l.position == static_cast<std::int32_t>(l.buffer.size()))
            l.position = 0;
    }
}

// The reads of the next len samples of eight lines into values (line k's for sample j at
// 8 j + k, values 16-byte aligned), the positions left where they are. For a network whose
// lines are all longer than len, these are the values it reads over those samples, however
// it writes meanwhile.
inline void readLinesAhead(DelayLine (&lines)[8], float* values, int len) {
    std::int32_t positions[8];
    for (int k = 0; k < 8; ++k)
        positions[k] = lines[k].position;
    for (int j = 0; j < len;) {
        float* at[8];
        const int run = runWithoutWrap(lines, len - j, at);
        int i = 0;
#if defined(__SSE2__) || defined(_M_X64)
        for (; i + 4 <= run; i += 4, j += 4) {
            __m128 a0 = _mm_loadu_ps(at[0] + i), a1 = _mm_loadu_ps(at[1] + i);
            __m128 a2 = _mm_loadu_ps(at[2] + i), a3 = _mm_loadu_ps(at[3] + i);
            __m128 b0 = _mm_loadu_ps(at[4] + i), b1 = _mm_loadu_ps(at[5] + i);
            __m128 b2 = _mm_loadu_ps(at[6] + i), b3 = _mm_loadu_ps(at[7] + i);
            _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
            _MM_TRANSPOSE4_PS(b0, b1, b2, b3);
            float* const e = values + 8 * j;
            _mm_store_ps(e, a0);
            _mm_store_ps(e + 4, b0);
            _mm_store_ps(e + 8, a1);
            _mm_store_ps(e + 12, b1);
            _mm_store_ps(e + 16, a2);
            _mm_store_ps(e + 20, b2);
            _mm_store_ps(e + 24, a3);
            _mm_store_ps(e + 28, b3);
        }
#endif
        for (; i < run; ++i, ++j)
            for (int k = 0; k < 8; ++k)
                values[8 * j + k] = at[k][i];
        moveOn(lines, run);
    }
    for (int k = 0; k < 8; ++k)
        lines[k].position = positions[k];
}

// The all-pass step y = line - g u, line = flush(u + g y) on in[0..len) into out[0..len)
// (which may be the same array), the line's position moving on by len.
inline void allpassRun(DelayLine& a, float gain, const float* in, float* out, int len) {
    float* const line = a.buffer.data();
    const int size = static_cast<int>(a.buffer.size());
    int i = a.position;
    for (int n = 0; n < len;) {
        const int run = size - i < len - n ? size - i : len - n;
        float* const at = line + i;
        int j = 0;
#if defined(__SSE2__) || defined(_M_X64)
        // Four samples a step, a lane each: a run meets each place of the line once, so
        // none of them reads what another writes.
        const __m128 g = _mm_set1_ps(gain);
        for (; j + 4 <= run; j += 4) {
            const __m128 u = _mm_loadu_ps(in + n + j);
            const __m128 y = _mm_sub_ps(_mm_loadu_ps(at + j), _mm_mul_ps(g, u));
            _mm_storeu_ps(at + j, flush4(_mm_add_ps(u, _mm_mul_ps(g, y))));
            _mm_storeu_ps(out + n + j, y);
        }
#endif
        for (; j < run; ++j) {
            const float u = in[n + j];
            const float y = at[j] - gain * u;
            at[j] = flush(u + gain * y);
            out[n + j] = y;
        }
        n += run;
        i += run;
        if (i == size)
            i = 0;
    }
    a.position = i;
}

} // namespace lake
