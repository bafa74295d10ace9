// One time step of the water field: the objects' strikes and footprints, the wave equation
// on the nine-point Laplacian with its potential and swell, the obstacle reflections and the
// damped update.
#include <cmath>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "engine/water_field.h"

namespace lake {

namespace {
constexpr int W = kFieldWidth;
constexpr int H = kFieldHeight;

inline float clampUnit(float x) { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; }

// Per stone kind (index kind - 1: BASS, GLASS, CORE).
constexpr float kStrikeGain[3] = {0.8f, 0.92f, 0.63f};
constexpr float kAfterStrike[3] = {-0.43f, 0.58f, -0.54f};
constexpr int kAfterStrikeStep[3] = {46, 19, 57};
constexpr float kStrikePeriod[3] = {3.05f, 2.61f, 3.37f}; // seconds
constexpr float kMoveStamp[3] = {0.063f, 0.081f, 0.081f};

// Heights and velocities this small are stored as exact zeros: long silence must not leave
// the planes in denormal arithmetic (nothing visible or audible lies below ~1e-6).
constexpr float kFlush = 1e-19f;
} // namespace

void WaterField::step(const Params& p, float loudness, float onset, float (*copy)[kFieldWidth]) {
    // 1. The obstacle mask is rebuilt from the BASS stones.
    if (obstacleFirstRow <= obstacleLastRow)
        std::memset(&obstacle[obstacleFirstRow][0], 0,
                    sizeof(float) * W * static_cast<std::size_t>(obstacleLastRow - obstacleFirstRow + 1));
    obstacleFirstRow = H;
    obstacleLastRow = -1;
    obstacleFirstColumn = W;
    obstacleLastColumn = -1;
    bool obstacles = false;
    const float q = 1.0f - 0.39f * loudness;
    const float strikeLoud = 0.43f + 0.28f * loudness;
    const float strikeOnset = 0.38f + 0.5f * onset;

    // 2. Objects.
    for (int k = 0; k < kObjectSlots; ++k) {
        const int kind = static_cast<int>(objectKindOf(p, k));
        const float x = p[ParamId::ObjectX + 3 * k];
        const float y = p[ParamId::ObjectY + 3 * k];
        const float s = p[ParamId::ObjectStrength + k];
        const int row = waterCellRow(y), col = waterCellColumn(x, y);
        const int cell = row * W + col;
        const WaterObjectState old = objects[k];
        const int oldCell = waterCellIndex(old.x, old.y);

        if (kind == static_cast<int>(ObjectKind::Empty)) {
            strikeCounter[k] = 0;
            pendingStrike[k] = 0.0f;
            lastStrength[k] = 0.0f;
            activity[k] = 0.0f;
            objects[k] = {0, x, y};
            continue;
        }
        if (kind == static_cast<int>(ObjectKind::Pulse)) {
            if (old.kind != kind)
                splash(x, y, 0.62f);
            else if (cell != oldCell)
                splash(x, y, 0.12f);
        } else {
            const int j = kind - 1;
            const int n = strikeCounter[k];
            strikeCounter[k] = n + 1;
            const bool isNew = old.kind != kind;
            const bool onsetRule = n >= 47 && onset > 0.0f;
            const bool strengthRule = n >= 16 && std::fabs(s - lastStrength[k]) > 0.12f;
            const int period =
                static_cast<int>((static_cast<float>(k % 4) * 0.11f + kStrikePeriod[j]) * 72.0f * q);
            if (isNew || onsetRule || strengthRule || n + 1 >= period) {
                float f = isNew ? 0.95f : (onsetRule ? strikeOnset : (strengthRule ? 0.67f : strikeLoud));
                float a = kStrikeGain[j] * f * s;
                stampObject(cell, kind, a);
                pendingStrike[k] = kAfterStrike[j] * a;
                strikeCounter[k] = 0;
                lastStrength[k] = s;
            } else if (n + 1 == kAfterStrikeStep[j] && pendingStrike[k] != 0.0f) {
                float a = pendingStrike[k];
                float lim = 0.5f * s;
                a = a < -lim ? -lim : (a > lim ? lim : a);
                stampObject(cell, kind, a);
                pendingStrike[k] = 0.0f;
            }
            if (!isNew && cell != oldCell)
                stampObject(cell, kind, s * kMoveStamp[j]);
        }
        objects[k] = {kind, x, y};

        // Activity: the strongest motion at the object and five cells around it.
        const float* h = &height[0][0];
        const float* v = &velocity[0][0];
        float m = 0.3f * std::fabs(h[cell]) + std::fabs(v[cell]);
        const int around[4] = {cell - 5 * W, cell + 5 * W, cell - 5, cell + 5};
        for (int i : around) {
            float a = 0.26f * std::fabs(h[i]) + std::fabs(v[i]);
            if (a > m)
                m = a;
        }
        float act = clampUnit(4.0f * m);
        float kept = 0.91f * activity[k];
        activity[k] = act > kept ? act : kept;

        // Footprint: CORE and GLASS calm the water under them, BASS blocks it.
        if (kind == static_cast<int>(ObjectKind::Pulse))
            continue;
        if (kind == static_cast<int>(ObjectKind::Bass)) {
            obstacles = true;
            if (row - 4 < obstacleFirstRow) obstacleFirstRow = row - 4;
            if (row + 4 > obstacleLastRow) obstacleLastRow = row + 4;
            if (col - 4 < obstacleFirstColumn) obstacleFirstColumn = col - 4;
            if (col + 4 > obstacleLastColumn) obstacleLastColumn = col + 4;
        }
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                int d2 = dx * dx + dy * dy;
                if (d2 > 16)
                    continue;
                float wgt = (d2 <= 12 ? 1.0f : static_cast<float>(18 - d2) * 0.18f) * s;
                if (kind == static_cast<int>(ObjectKind::Core)) {
                    velocity[row + dy][col + dx] *= 1.0f - 0.33f * wgt;
                } else if (kind == static_cast<int>(ObjectKind::Glass)) {
                    velocity[row + dy][col + dx] *= 1.0f - 0.16f * wgt;
                } else {
                    float o = clampUnit(1.35f * wgt);
                    float& cellObstacle = obstacle[row + dy][col + dx];
                    if (o > cellObstacle)
                        cellObstacle = o;
                }
            }
    }

    // 3..8 run as one pass down the rows, each stage a fixed number of rows behind the one
    // it reads, so the planes are stepped while their rows are still in cache. Every stage
    // reads only rows that the later stages have not rewritten yet, so the result is that of
    // running each stage over the whole field in turn (up to float rounding: the Laplacians
    // are summed in a different order).
    heightCopy = copy;
    stepRows(obstacles, WaterRowKernel::Auto);
    heightCopy = nullptr;
}

// The row kernels work on whole rows of float vectors (224 floats = 56 x 4 = 28 x 8) and
// then restore the columns that the field leaves alone; a plane's row r - 1 ends right before
// row r, so the reads one column beyond either end of an inner row stay inside the plane.
// They are written once for any vector width and built twice: four-wide for every x86-64
// processor and eight-wide for processors with AVX, chosen at run time. Both use the same
// IEEE operations in the same order (no fused multiply-add), so they give identical results.
// The eight-wide helpers are only ever inlined into the AVX builds of the rows.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {
using F4 = float __attribute__((vector_size(16)));
using F8 = float __attribute__((vector_size(32)));

template <class V>
constexpr int lanes = sizeof(V) / sizeof(float);

template <class V>
[[gnu::always_inline]] inline V load(const float* p) {
    V v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}
template <class V>
[[gnu::always_inline]] inline void store(float* p, const V& v) {
    std::memcpy(p, &v, sizeof(v));
}
template <class V>
[[gnu::always_inline]] inline V splat(float x) {
    V v;
    for (int i = 0; i < lanes<V>; ++i)
        v[i] = x;
    return v;
}
template <class V>
[[gnu::always_inline]] inline V vlimit(const V& x, float m) {
    // Compare-and-select; the compiler turns each into min or max.
    const V lo = splat<V>(-m), hi = splat<V>(m);
    const V v = x < lo ? lo : x;
    return v > hi ? hi : v;
}
// Exact zero where |v| < kFlush.
template <class V>
[[gnu::always_inline]] inline V vflush(const V& v) {
    const V a = v < splat<V>(0.0f) ? -v : v;
    return a < splat<V>(kFlush) ? splat<V>(0.0f) : v;
}

// L9 at columns c.. of the rows n (north), m and s:
// (2/3)(N + S + E + W - 4m) + (1/6)(NE + NW + SE + SW - 4m).
template <class V>
[[gnu::always_inline]] inline V laplacian(const float* n, const float* m, const float* s, int c) {
    const V pair = load<V>(n + c) + load<V>(s + c);
    const V diagonal = (load<V>(n + c - 1) + load<V>(s + c - 1)) + (load<V>(n + c + 1) + load<V>(s + c + 1));
    return splat<V>(2.0f / 3.0f) * (pair + load<V>(m + c - 1) + load<V>(m + c + 1)) +
           splat<V>(1.0f / 6.0f) * diagonal - splat<V>(10.0f / 3.0f) * load<V>(m + c);
}

// 3. Potential and the horizontal swell blur of row r.
// Without obstacles nothing else reads the potential, and it goes straight into the wave
// equation's source row (waveSource, below) instead of its plane.
template <class V>
[[gnu::always_inline]] inline void potentialRowT(WaterField& f, int r, float* waveSource) {
    const float* hn = f.height[r - 1];
    const float* hm = f.height[r];
    const float* hs = f.height[r + 1];
    if (waveSource) {
        const float* v = f.velocity[r];
        for (int c = 0; c < W; c += lanes<V>)
            store<V>(waveSource + c, splat<V>(0.036f) * load<V>(v + c) +
                                         (splat<V>(0.185f) * load<V>(hm + c) -
                                          splat<V>(0.073f) * laplacian<V>(hn, hm, hs, c)));
        // The potential is 0 in the columns 0 and 223.
        waveSource[0] = 0.036f * v[0];
        waveSource[W - 1] = 0.036f * v[W - 1];
    } else {
        float* pot = f.potential[r];
        for (int c = 0; c < W; c += lanes<V>)
            store<V>(pot + c, splat<V>(0.185f) * load<V>(hm + c) - splat<V>(0.073f) * laplacian<V>(hn, hm, hs, c));
        pot[0] = 0.0f;
        pot[W - 1] = 0.0f;
    }
}

// 3. The horizontal swell blur of row r: columns 9..214, computed from 8 on and the two
// cells beyond put back to 0. The plane holds 64 x the blur; the swell divides by 64 x 64
// at once (powers of two, so the result is exactly the same).
template <class V>
[[gnu::always_inline]] inline void blurRowT(WaterField& f, int r) {
    const float* hm = f.height[r];
    float* bl = f.blur[r];
    for (int c = 8; c < W - 8; c += lanes<V>)
        store<V>(bl + c, (load<V>(hm + c - 9) + load<V>(hm + c + 9) +
                          splat<V>(6.0f) * (load<V>(hm + c - 6) + load<V>(hm + c + 6)) +
                          splat<V>(15.0f) * (load<V>(hm + c - 3) + load<V>(hm + c + 3)) +
                          splat<V>(20.0f) * load<V>(hm + c)));
    bl[8] = 0.0f;
    bl[W - 9] = 0.0f;
}

// Rows of 0.036 velocity + potential, with a float of room before and after each row, so
// that L9 of it, velocity + L9(0.036 velocity + potential), gives the wave equation's
// velocity + 0.036 L9(velocity) + L9(potential) in one pass.
struct alignas(32) WaveRows {
    float pad0[8];
    float rows[3][W + 8]; // rows r - 1, r, r + 1 in turn (row k at k mod 3)
};

template <class V>
[[gnu::always_inline]] inline void waveSourceRowT(WaterField& f, WaveRows& w, int r) {
    float* u = w.rows[r % 3];
    const float* v = f.velocity[r];
    const float* p = f.potential[r];
    for (int c = 0; c < W; c += lanes<V>)
        store<V>(u + c, splat<V>(0.036f) * load<V>(v + c) + load<V>(p + c));
}

// 5. The wave equation at row r.
template <class V>
[[gnu::always_inline]] inline void waveRowT(WaterField& f, const WaveRows& w, int r) {
    const float* un = w.rows[(r - 1) % 3];
    const float* um = w.rows[r % 3];
    const float* us = w.rows[(r + 1) % 3];
    const float* vm = f.velocity[r];
    float* out = f.nextVelocity[r];
    for (int c = 0; c < W; c += lanes<V>)
        store<V>(out + c, load<V>(vm + c) + laplacian<V>(un, um, us, c));
    out[0] = 0.0f;
    out[W - 1] = 0.0f;
}

// 7. Swell at row r (9..134): the water slowly settles toward its wide binomial blur, on
// columns 9..214 (the blur is 0 outside them, so the lanes beyond are masked).
template <class V>
[[gnu::always_inline]] inline void swellRowT(WaterField& f, int r) {
    const float* b0 = f.blur[r - 9];
    const float* b1 = f.blur[r - 6];
    const float* b2 = f.blur[r - 3];
    const float* b3 = f.blur[r];
    const float* b4 = f.blur[r + 3];
    const float* b5 = f.blur[r + 6];
    const float* b6 = f.blur[r + 9];
    const float* hm = f.height[r];
    float* out = f.nextVelocity[r];
    for (int c = 8; c < W - 8; c += lanes<V>) {
        V b = (load<V>(b0 + c) + load<V>(b6 + c) + splat<V>(6.0f) * (load<V>(b1 + c) + load<V>(b5 + c)) +
               splat<V>(15.0f) * (load<V>(b2 + c) + load<V>(b4 + c)) + splat<V>(20.0f) * load<V>(b3 + c)) *
              splat<V>(1.0f / 4096.0f);
        V d = splat<V>(0.016f) * (b - load<V>(hm + c));
        if (c == 8 || c + lanes<V> > W - 9) {
            for (int i = 0; i < lanes<V>; ++i)
                if (c + i < 9 || c + i > W - 10)
                    d[i] = 0.0f;
        }
        store<V>(out + c, load<V>(out + c) + d);
    }
}

// 8. The damped update of row r.
template <class V>
[[gnu::always_inline]] inline void updateRowT(WaterField& f, int r, bool obstacles, bool flush) {
    float* v = f.velocity[r];
    float* h = f.height[r];
    const float* nv = f.nextVelocity[r];
    const float* ed = f.edgeDamping[r];
    if (obstacles) {
        const float* ob = f.obstacle[r];
        for (int c = 0; c < W; c += lanes<V>) {
            V keep = splat<V>(1.0f) - load<V>(ob + c);
            V vv = vlimit<V>(load<V>(ed + c) * load<V>(nv + c) * keep, 2.0f);
            V hh = vlimit<V>(keep * splat<V>(0.997f) * (load<V>(h + c) + vv), 4.0f);
            store<V>(v + c, flush ? vflush<V>(vv) : vv);
            store<V>(h + c, flush ? vflush<V>(hh) : hh);
        }
    } else if (flush) {
        for (int c = 0; c < W; c += lanes<V>) {
            V vv = vlimit<V>(load<V>(ed + c) * load<V>(nv + c), 2.0f);
            V hh = vlimit<V>(splat<V>(0.997f) * (load<V>(h + c) + vv), 4.0f);
            store<V>(v + c, vflush<V>(vv));
            store<V>(h + c, vflush<V>(hh));
        }
    } else {
        for (int c = 0; c < W; c += lanes<V>) {
            V vv = vlimit<V>(load<V>(ed + c) * load<V>(nv + c), 2.0f);
            V hh = vlimit<V>(splat<V>(0.997f) * (load<V>(h + c) + vv), 4.0f);
            store<V>(v + c, vv);
            store<V>(h + c, hh);
        }
    }
    if (f.heightCopy)
        std::memcpy(f.heightCopy[r], h, sizeof(float) * W);
}

// The rows of one step, stage by stage (see step()). In pass r: the blur of row r + 9, the
// potential of row r (with its obstacle shares), the wave equation of row r - 1, the
// obstacle shares and the swell of row r - 2 and the update of row r - 3. Each stage reads
// only rows that no later stage has rewritten yet, and the update trails three rows behind,
// so every row is finished while it is still in the first-level cache.
template <class V>
[[gnu::always_inline]] inline void stepRowsT(WaterField& f, bool obstacles, bool flush) {
    constexpr int kLast = H - 2; // 142
    WaveRows wave;
    // The values one float beyond a row's ends only reach the columns 0 and 223 of the
    // next velocity, which are put back to 0.
    std::memset(&wave, 0, sizeof(wave));
    waveSourceRowT<V>(f, wave, 0);
    for (int r = 1; r <= 9; ++r)
        blurRowT<V>(f, r);
    for (int r = 1; r <= kLast + 3; ++r) {
        if (r + 9 <= kLast)
            blurRowT<V>(f, r + 9);
        if (r <= kLast) {
            // The obstacle corrections read the potential two rows around the stones.
            if (obstacles && r >= f.obstacleFirstRow - 2 && r <= f.obstacleLastRow + 2) {
                potentialRowT<V>(f, r, nullptr);
                f.applyObstaclesToRow(f.potential[r], f.height, -0.073f, r);
                // Row r of the potential has all its obstacle shares now.
                waveSourceRowT<V>(f, wave, r);
            } else {
                potentialRowT<V>(f, r, wave.rows[r % 3]);
            }
        }
        if (r - 1 >= 1 && r - 1 <= kLast) {
            if (r - 1 == kLast)
                waveSourceRowT<V>(f, wave, kLast + 1);
            waveRowT<V>(f, wave, r - 1);
        }
        const int s = r - 2;
        if (s >= 1 && s <= kLast) {
            if (obstacles)
                f.applyObstaclesToRow(f.nextVelocity[s], f.potential, 1.0f, s);
            if (s >= 9 && s <= H - 10)
                swellRowT<V>(f, s);
        }
        const int u = r - 3;
        if (u >= 1)
            updateRowT<V>(f, u, obstacles && u >= f.obstacleFirstRow && u <= f.obstacleLastRow, flush);
    }
}

void stepRows4(WaterField& f, bool obstacles, bool flush) { stepRowsT<F4>(f, obstacles, flush); }

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("avx")]] void stepRows8(WaterField& f, bool obstacles, bool flush) {
    stepRowsT<F8>(f, obstacles, flush);
}
WaterRowKernel bestKernel() {
    static const WaterRowKernel best = __builtin_cpu_supports("avx") ? WaterRowKernel::Avx : WaterRowKernel::Sse;
    return best;
}
#else
void stepRows8(WaterField& f, bool obstacles, bool flush) { stepRowsT<F4>(f, obstacles, flush); }
WaterRowKernel bestKernel() { return WaterRowKernel::Sse; }
#endif
} // namespace

WaterRowKernel waterRowKernel() { return bestKernel(); }

void WaterField::stepRows(bool obstacles, WaterRowKernel kernel) {
    // After minutes of silence the planes decay toward denormal numbers, which would make an
    // idle engine slow. On x86 the step runs with flush-to-zero and denormals-are-zero, so it
    // never computes with or stores a denormal; elsewhere the update stores tiny values as 0.
#if defined(__SSE__)
    const unsigned csr = _mm_getcsr();
    _mm_setcsr(csr | 0x8040u); // FTZ | DAZ
    constexpr bool flush = false;
#else
    constexpr bool flush = true;
#endif
    if (kernel == WaterRowKernel::Auto)
        kernel = bestKernel();
    if (kernel == WaterRowKernel::Avx)
        stepRows8(*this, obstacles, flush);
    else
        stepRows4(*this, obstacles, flush);
#if defined(__SSE__)
    _mm_setcsr(csr);
#endif

    // The cells the update never reaches (rows 0 and 143, the first cell of row 1 and the
    // last of row 142) are held still: a ring or splash near the shore leaves velocity
    // there, and through the Laplacian it would push on the lake for ever. Their height
    // is never changed and stays 0.
    std::memset(velocity[0], 0, sizeof(velocity[0]));
    std::memset(velocity[H - 1], 0, sizeof(velocity[H - 1]));
    velocity[1][0] = 0.0f;
    velocity[H - 2][W - 1] = 0.0f;
    if (heightCopy) {
        std::memcpy(heightCopy[0], height[0], sizeof(height[0]));
        std::memcpy(heightCopy[H - 1], height[H - 1], sizeof(height[H - 1]));
    }
}

} // namespace lake
