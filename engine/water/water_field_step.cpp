// One time step of the water field: the objects' strikes and footprints, the wave equation
// on the nine-point Laplacian with its potential and swell, the obstacle reflections and the
// damped update.
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "engine/params.h"
#include "engine/water/water_field.h"

namespace lake {

namespace {
constexpr int W = kFieldWidth;
constexpr int H = kFieldHeight;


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
    bool sources = false; // an object on the lake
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
        sources = true;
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
        float act = clamp01(4.0f * m);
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
                    float o = clamp01(1.35f * wgt);
                    float& cellObstacle = obstacle[row + dy][col + dx];
                    if (o > cellObstacle)
                        cellObstacle = o;
                }
            }
    }

    // At rest and without sources every stage maps +0 to +0: the step would change
    // nothing, and the copy is the zero plane.
    if (still && skipWhenStill && !sources && !obstacles) {
        if (copy) {
            bool zero = false;
            for (auto* z : zeroCopies)
                zero = zero || z == copy;
            if (!zero) {
                std::memset(copy, 0, sizeof(height));
                zeroCopies[zeroCopyNext] = copy;
                zeroCopyNext = (zeroCopyNext + 1) % kZeroCopies;
            }
        }
        return;
    }

    // 3..8 run as one pass down the rows, each stage a fixed number of rows behind the one
    // it reads, so the planes are stepped while their rows are still in cache. Every stage
    // reads only rows that the later stages have not rewritten yet, so the result is that of
    // running each stage over the whole field in turn (up to float rounding: the Laplacians
    // are summed in a different order, their weights folded into the stages that use them).
    heightCopy = copy;
    stepRows(obstacles, WaterRowKernel::Auto);
    heightCopy = nullptr;

    for (auto& z : zeroCopies)
        z = nullptr;
    zeroCopyNext = 0;
    if (checkStill() && copy) {
        zeroCopies[0] = copy;
        zeroCopyNext = 1;
    }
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
using I4 = std::int32_t __attribute__((vector_size(16)));
using I8 = std::int32_t __attribute__((vector_size(32)));
template <class V>
struct IntLanes;
template <>
struct IntLanes<F4> {
    using type = I4;
};
template <>
struct IntLanes<F8> {
    using type = I8;
};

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
template <class V, class T = float>
[[gnu::always_inline]] inline V splat(T x) {
    V v;
    for (int i = 0; i < lanes<V>; ++i)
        v[i] = x;
    return v;
}
// x limited to lo..hi, as max(lo, x) then min(hi, ..) in the operand order of the
// processor's max and min (a NaN in x comes through), so that each is one instruction.
template <class V>
[[gnu::always_inline]] inline V vlimit(const V& x, const V& lo, const V& hi) {
    const V v = lo > x ? lo : x;
    return hi < v ? hi : v;
}

// The update's limits of velocity (-2..2) and height (-4..4). The compiler makes a compare
// and a blend of the selects above when it sees a constant limit, so the limits are hidden
// from constant folding, and broadcast once per step.
template <class V>
struct Limits {
    V velocityLo, velocityHi, heightLo, heightHi;
};
template <class V>
[[gnu::always_inline]] inline Limits<V> limitValues() {
    float v = 2.0f, h = 4.0f;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    asm("" : "+x"(v), "+x"(h));
#endif
    return {splat<V>(-v), splat<V>(v), splat<V>(-h), splat<V>(h)};
}

// Exact zero where |v| < kFlush. |v| is v with its sign bit cleared (one and, where a
// compare and a select would take the adder ports); the result is the same for every v,
// -0 and NaN included.
template <class V>
[[gnu::always_inline]] inline V vflush(const V& v) {
    using I = typename IntLanes<V>::type;
    const V a = reinterpret_cast<V>(reinterpret_cast<I>(v) & splat<I>(0x7fffffff));
    return reinterpret_cast<V>(reinterpret_cast<I>(v) & ~(a < splat<V>(kFlush)));
}

// The nine-point Laplacian L9 = (2/3)(N + S + E + W - 4 C) + (1/6)(NE + NW + SE + SW - 4 C)
// is taken from three rows' values at columns c..: each row gives its centre C and the sum
// of its left and right neighbours, so that two neighbouring rows of results share the
// loads and sums of the rows between them. Its weights are folded into the stages that use
// it (potential and wave equation).
template <class V>
struct RowTaps {
    V centre, sides;
};
template <class V>
[[gnu::always_inline]] inline RowTaps<V> taps(const float* row, int c) {
    return {load<V>(row + c), load<V>(row + c - 1) + load<V>(row + c + 1)};
}

// 3. The potential from the heights around a row, 0.185 h - 0.073 L9(h), with the
// Laplacian's weights folded into it: (0.185 + 0.073 x 10/3) h - 0.073 x 2/3 (N + S + E + W)
// - 0.073 / 6 (NE + NW + SE + SW); times scale.
template <class V>
[[gnu::always_inline]] inline V potentialAt(const RowTaps<V>& n, const RowTaps<V>& m, const RowTaps<V>& s,
                                            float scale) {
    const float centre = (0.185f + 0.073f * 10.0f / 3.0f) * scale;
    const float side = (-0.073f * 2.0f / 3.0f) * scale;
    const float diagonal = (-0.073f / 6.0f) * scale;
    return (splat<V>(centre) * m.centre + splat<V>(side) * ((n.centre + s.centre) + m.sides)) +
           splat<V>(diagonal) * (n.sides + s.sides);
}

// Rows of the wave source u = (0.036 velocity + potential) / 6, with a float of room before
// and after each row, so that velocity + 6 L9(u) = velocity + 4 (N + S + E + W) + (NE + NW +
// SE + SW) - 20 C of u gives the wave equation's velocity + 0.036 L9(velocity) +
// L9(potential) in one pass; the 1/6 goes into the potential's weights.
constexpr float kSixth = 1.0f / 6.0f;

template <class V>
[[gnu::always_inline]] inline V waveAt(const V& v, const RowTaps<V>& n, const RowTaps<V>& m, const RowTaps<V>& s) {
    return v + ((splat<V>(4.0f) * ((n.centre + s.centre) + m.sides) + (n.sides + s.sides)) - splat<V>(20.0f) * m.centre);
}

constexpr int kGroupRows = 6; // the rows of the swell's region are finished six at a time
constexpr int kWaveRows = 8;  // rows r - 1 .. r + 6 of a group of rows r .. r + 5 (row k at k mod 8)
struct alignas(32) WaveRows {
    float pad0[8];
    float rows[kWaveRows][W + 8];
    float* row(int r) { return rows[r % kWaveRows]; }
    const float* row(int r) const { return rows[r % kWaveRows]; }
};

// 3. The potential of row r straight into its wave source row: without obstacles nothing
// else reads the potential, so it does not go through its plane.
template <class V>
[[gnu::always_inline]] inline void potentialRowT(WaterField& f, WaveRows& w, int r) {
    const float* hn = f.height[r - 1];
    const float* hm = f.height[r];
    const float* hs = f.height[r + 1];
    const float* v = f.velocity[r];
    float* u = w.row(r);
    for (int c = 0; c < W; c += lanes<V>)
        store<V>(u + c, splat<V>(0.036f * kSixth) * load<V>(v + c) +
                            potentialAt<V>(taps<V>(hn, c), taps<V>(hm, c), taps<V>(hs, c), kSixth));
    // The potential is 0 in the columns 0 and 223.
    u[0] = 0.036f * kSixth * v[0];
    u[W - 1] = 0.036f * kSixth * v[W - 1];
}

// The same for rows r and r + 1 at once.
template <class V>
[[gnu::always_inline]] inline void potentialRowPairT(WaterField& f, WaveRows& w, int r) {
    const float* h0 = f.height[r - 1];
    const float* h1 = f.height[r];
    const float* h2 = f.height[r + 1];
    const float* h3 = f.height[r + 2];
    const float* v0 = f.velocity[r];
    const float* v1 = f.velocity[r + 1];
    float* u0 = w.row(r);
    float* u1 = w.row(r + 1);
    for (int c = 0; c < W; c += lanes<V>) {
        const RowTaps<V> t1 = taps<V>(h1, c), t2 = taps<V>(h2, c);
        store<V>(u0 + c, splat<V>(0.036f * kSixth) * load<V>(v0 + c) + potentialAt<V>(taps<V>(h0, c), t1, t2, kSixth));
        store<V>(u1 + c, splat<V>(0.036f * kSixth) * load<V>(v1 + c) + potentialAt<V>(t1, t2, taps<V>(h3, c), kSixth));
    }
    u0[0] = 0.036f * kSixth * v0[0];
    u0[W - 1] = 0.036f * kSixth * v0[W - 1];
    u1[0] = 0.036f * kSixth * v1[0];
    u1[W - 1] = 0.036f * kSixth * v1[W - 1];
}

// The same for the rows r .. r + G - 1 at once: each height row's taps are loaded and summed
// once for the three potential rows that read them.
template <class V, int G>
[[gnu::always_inline]] inline void potentialRowsT(WaterField& f, WaveRows& w, int r) {
    const float* h = f.height[r - 1]; // rows r - 1 .. r + G, one after another
    const float* v = f.velocity[r];
    float* u[G];
    for (int j = 0; j < G; ++j)
        u[j] = w.row(r + j);
    for (int c = 0; c < W; c += lanes<V>) {
        RowTaps<V> n = taps<V>(h, c), m = taps<V>(h + W, c);
#pragma GCC unroll 8
        for (int j = 0; j < G; ++j) {
            const RowTaps<V> s = taps<V>(h + (j + 2) * W, c);
            store<V>(u[j] + c, splat<V>(0.036f * kSixth) * load<V>(v + j * W + c) + potentialAt<V>(n, m, s, kSixth));
            n = m;
            m = s;
        }
    }
    for (int j = 0; j < G; ++j) {
        u[j][0] = 0.036f * kSixth * v[j * W];
        u[j][W - 1] = 0.036f * kSixth * v[j * W + W - 1];
    }
}

// The potential of row r through its plane, for the rows whose obstacle shares are added.
template <class V>
[[gnu::always_inline]] inline void potentialPlaneRowT(WaterField& f, int r) {
    const float* hn = f.height[r - 1];
    const float* hm = f.height[r];
    const float* hs = f.height[r + 1];
    float* pot = f.potential[r];
    for (int c = 0; c < W; c += lanes<V>)
        store<V>(pot + c, potentialAt<V>(taps<V>(hn, c), taps<V>(hm, c), taps<V>(hs, c), 1.0f));
    pot[0] = 0.0f;
    pot[W - 1] = 0.0f;
}

template <class V>
[[gnu::always_inline]] inline void waveSourceRowT(WaterField& f, WaveRows& w, int r) {
    float* u = w.row(r);
    const float* v = f.velocity[r];
    const float* p = f.potential[r];
    for (int c = 0; c < W; c += lanes<V>)
        store<V>(u + c, splat<V>(0.036f * kSixth) * load<V>(v + c) + splat<V>(kSixth) * load<V>(p + c));
}

// 3. The horizontal swell blur of row r: columns 9..214, computed from 8 on and the two
// cells beyond put back to 0. The rows hold 64 x the blur; the swell divides by 64 x 64 at
// once (powers of two, so the result is exactly the same).

template <class V>
[[gnu::always_inline]] inline V blurAt(const float* hm, int c) {
    return load<V>(hm + c - 9) + load<V>(hm + c + 9) + splat<V>(6.0f) * (load<V>(hm + c - 6) + load<V>(hm + c + 6)) +
           splat<V>(15.0f) * (load<V>(hm + c - 3) + load<V>(hm + c + 3)) + splat<V>(20.0f) * load<V>(hm + c);
}

template <class V>
[[gnu::always_inline]] inline void blurRowT(WaterField& f, int r) {
    const float* hm = f.height[r];
    float* bl = f.blur[r];
    for (int c = 8; c < W - 8; c += lanes<V>)
        store<V>(bl + c, blurAt<V>(hm, c));
    bl[8] = 0.0f;
    bl[W - 9] = 0.0f;
}

// The rows one step of row r reads besides its own: the wave sources around it and the
// blur rows of its swell (rows r - 9, r - 6, .., r + 9, at fixed distances from row r, so
// that they take one register).
struct RowInputs {
    const float* un;
    const float* um;
    const float* us;
    const float* b; // blur row r
    float* v;
    float* h;
    const float* ed; // the damping factors of the row's cells
};

// The damping factor of a cell is min(factor in the middle row at its column, factor in its
// row's middle column), as it grows with the distance to the nearest border. In a row whose
// own factor is the largest, that is the middle row's factor at the column: those rows all
// read the middle row, so the damping plane is not streamed through the cache.
inline const float* dampingRow(const WaterField& f, int r, float columnMax) {
    return f.edgeDamping[r][W / 2] >= columnMax ? f.edgeDamping[H / 2] : f.edgeDamping[r];
}

inline RowInputs rowInputs(WaterField& f, const WaveRows& w, int r, float columnMax) {
    RowInputs in;
    in.un = w.row(r - 1);
    in.um = w.row(r);
    in.us = w.row(r + 1);
    in.b = f.blur[r];
    in.v = f.velocity[r];
    in.h = f.height[r];
    in.ed = dampingRow(f, r, columnMax);
    return in;
}

// 7. Swell at columns c.. of row r: the water slowly settles toward its wide binomial blur.
template <class V>
[[gnu::always_inline]] inline V swellAt(const float* b, const V& hm, int c, const V& below) {
    V s = (load<V>(b - 9 * W + c) + below +
           splat<V>(6.0f) * (load<V>(b - 6 * W + c) + load<V>(b + 6 * W + c)) +
           splat<V>(15.0f) * (load<V>(b - 3 * W + c) + load<V>(b + 3 * W + c)) + splat<V>(20.0f) * load<V>(b + c)) *
          splat<V>(1.0f / 4096.0f);
    return splat<V>(0.016f) * (s - hm);
}
template <class V>
[[gnu::always_inline]] inline V swellAt(const float* b, const V& hm, int c) {
    return swellAt<V>(b, hm, c, load<V>(b + 9 * W + c));
}

// The swell terms of a pair of rows, then their next velocities.
struct alignas(32) SwellRows {
    float rows[2][W];
};

// Where a vector lies in its row: the first and last hold the columns 0 and 223, where the
// wave equation is not computed (its next velocity is 0); the swell covers columns 9..214,
// so the vectors holding columns 8 and 215 mask those lanes.
enum class Lanes { Plain, First, Last, SwellEdge, Swell };

// The rows away from the stones run the stages in the same order on each value as the
// stage-by-stage rows below.
// 5 and 7 at columns c.. of a row: its wave equation's next velocity, with the swell term
// added where the row has one.
template <class V, Lanes kLanes>
[[gnu::always_inline]] inline V nextAt(const V& wave, const float* sw, int c) {
    V nv = wave;
    if constexpr (kLanes == Lanes::First)
        nv[0] = 0.0f;
    if constexpr (kLanes == Lanes::Last)
        nv[lanes<V> - 1] = 0.0f;
    if constexpr (kLanes == Lanes::Swell || kLanes == Lanes::SwellEdge)
        nv = nv + load<V>(sw + c);
    return nv;
}

// 5 and 7 at columns c.. of the rows r and r + 1: the wave equation of both from the four
// wave source rows around them, plus the swell; the next velocities go into the swell rows.
template <class V, Lanes kLanes>
[[gnu::always_inline]] inline void nextPairAt(const RowInputs& a, const RowInputs& b, SwellRows& sw, int c) {
    // Row r + 1 lies one row after row r in every plane but the damping.
    const RowTaps<V> t1 = taps<V>(a.um, c), t2 = taps<V>(a.us, c);
    const V n0 = nextAt<V, kLanes>(waveAt<V>(load<V>(a.v + c), taps<V>(a.un, c), t1, t2), sw.rows[0], c);
    const V n1 = nextAt<V, kLanes>(waveAt<V>(load<V>(a.v + W + c), t1, t2, taps<V>(b.us, c)), sw.rows[1], c);
    store<V>(sw.rows[0] + c, n0);
    store<V>(sw.rows[1] + c, n1);
}

// 8. The damped update at columns c.. of a row without obstacle work, from its next velocity;
// the new heights also go to the copy row, if there is one.
template <class V, bool kFlush, bool kCopy>
[[gnu::always_inline]] inline void updateAt(float* v, float* h, float* copy, const float* nv, const float* ed,
                                            const Limits<V>& lim, int c) {
    const V vv = vlimit<V>(load<V>(ed + c) * load<V>(nv + c), lim.velocityLo, lim.velocityHi);
    const V hh = vlimit<V>(splat<V>(0.997f) * (load<V>(h + c) + vv), lim.heightLo, lim.heightHi);
    const V stored = kFlush ? vflush<V>(hh) : hh;
    store<V>(v + c, kFlush ? vflush<V>(vv) : vv);
    store<V>(h + c, stored);
    if constexpr (kCopy)
        store<V>(copy + c, stored);
}

// 3 and 7: the blur of rows r + 9 and r + 10 and the swell terms of rows r and r + 1 at
// columns 8..215 in one pass, the swells taking their last blur rows from the registers.
// The blur rows' columns 8 and 215 are 0. kBelow: row r + 10 is blurred (not past row 142).
template <class V, bool kBelow>
[[gnu::always_inline]] inline void blurSwellPairT(WaterField& f, const RowInputs& a, int r, SwellRows& sw) {
    constexpr int L = lanes<V>;
    const float* h9 = f.height[r + 9];
    const float* h10 = f.height[r + 10];
    float* b9 = f.blur[r + 9];
    float* b10 = f.blur[r + 10];
    for (int c = 8; c < W - 8; c += L) {
        V x9 = blurAt<V>(h9, c);
        V x10 = kBelow ? blurAt<V>(h10, c) : load<V>(b10 + c);
        if (c == 8) {
            x9[0] = 0.0f;
            x10[0] = 0.0f;
        }
        if (c + L > W - 9) {
            x9[W - 9 - c] = 0.0f;
            x10[W - 9 - c] = 0.0f;
        }
        store<V>(b9 + c, x9);
        if constexpr (kBelow)
            store<V>(b10 + c, x10);
        V d0 = swellAt<V>(a.b, load<V>(a.h + c), c, x9);
        V d1 = swellAt<V>(a.b + W, load<V>(a.h + W + c), c, x10);
        if (c == 8 || c + L > W - 9) {
            for (int i = 0; i < L; ++i)
                if (c + i < 9 || c + i > W - 10) {
                    d0[i] = 0.0f;
                    d1[i] = 0.0f;
                }
        }
        store<V>(sw.rows[0] + c, d0);
        store<V>(sw.rows[1] + c, d1);
    }
}

// Rows r and r + 1 (r odd, so both lie inside the swell's rows 9..134 or both outside),
// finished two rows at a time in short passes that stay in the first-level cache: the swell
// terms, the next velocities, the update. Each pass's chains of dependent sums are short
// enough for many columns to be in flight at once.
template <class V, bool kFlush>
[[gnu::always_inline]] inline void finishRowPairT(WaterField& f, const WaveRows& w, int r, const Limits<V>& lim,
                                                  float columnMax) {
    constexpr int L = lanes<V>;
    const RowInputs a = rowInputs(f, w, r, columnMax);
    const RowInputs b = rowInputs(f, w, r + 1, columnMax);
    SwellRows sw;
    nextPairAt<V, Lanes::First>(a, b, sw, 0);
    if (r >= 9 && r + 1 <= H - 10) {
        if (r + 10 <= H - 2)
            blurSwellPairT<V, true>(f, a, r, sw);
        else
            blurSwellPairT<V, false>(f, a, r, sw);
        for (int c = L; c < 8; c += L)
            nextPairAt<V, Lanes::Plain>(a, b, sw, c);
        nextPairAt<V, Lanes::SwellEdge>(a, b, sw, 8);
        for (int c = 8 + L; c < W - 8 - L; c += L)
            nextPairAt<V, Lanes::Swell>(a, b, sw, c);
        nextPairAt<V, Lanes::SwellEdge>(a, b, sw, W - 8 - L);
        for (int c = W - 8; c < W - L; c += L)
            nextPairAt<V, Lanes::Plain>(a, b, sw, c);
    } else {
        for (int c = L; c < W - L; c += L)
            nextPairAt<V, Lanes::Plain>(a, b, sw, c);
    }
    nextPairAt<V, Lanes::Last>(a, b, sw, W - L);
    if (f.heightCopy) {
        float* copy = f.heightCopy[r];
        for (int c = 0; c < W; c += L) {
            updateAt<V, kFlush, true>(a.v, a.h, copy, sw.rows[0], a.ed, lim, c);
            updateAt<V, kFlush, true>(b.v, b.h, copy + W, sw.rows[1], b.ed, lim, c);
        }
    } else {
        for (int c = 0; c < W; c += L) {
            updateAt<V, kFlush, false>(a.v, a.h, nullptr, sw.rows[0], a.ed, lim, c);
            updateAt<V, kFlush, false>(b.v, b.h, nullptr, sw.rows[1], b.ed, lim, c);
        }
    }
}

// A group of G rows r .. r + G - 1 away from the stones: the wave sources around them
// (rows r - 1 .. r + G), their velocity and height rows (one after another in the planes)
// and their damping rows.
template <int G>
struct GroupInputs {
    const float* u[G + 2];
    float* v;
    float* h;
    const float* ed[G];
};

template <int G>
inline GroupInputs<G> groupInputs(WaterField& f, const WaveRows& w, int r, float columnMax) {
    GroupInputs<G> in;
    for (int k = 0; k < G + 2; ++k)
        in.u[k] = w.row(r - 1 + k);
    in.v = f.velocity[r];
    in.h = f.height[r];
    for (int j = 0; j < G; ++j)
        in.ed[j] = dampingRow(f, r + j, columnMax);
    return in;
}

template <int G>
struct alignas(32) GroupSwellRows {
    float rows[G][W];
};

// 5 and 7 at columns c.. of the group's rows: each wave source row's taps serve the three
// rows around it.
template <class V, Lanes kLanes, int G>
[[gnu::always_inline]] inline void nextGroupAt(const GroupInputs<G>& in, GroupSwellRows<G>& sw, int c) {
    RowTaps<V> n = taps<V>(in.u[0], c), m = taps<V>(in.u[1], c);
#pragma GCC unroll 8
    for (int j = 0; j < G; ++j) {
        const RowTaps<V> s = taps<V>(in.u[j + 2], c);
        store<V>(sw.rows[j] + c, nextAt<V, kLanes>(waveAt<V>(load<V>(in.v + j * W + c), n, m, s), sw.rows[j], c));
        n = m;
        m = s;
    }
}

// Makes the compiler hold loaded values in registers: it would otherwise fold the load into
// each of the value's two uses as a memory operand and so load it twice.
template <class V>
[[gnu::always_inline]] inline void keepOneInRegister(V& v) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    asm("" : "+x"(v));
#else
    (void)v;
#endif
}
template <class... Vs>
[[gnu::always_inline]] inline void keepInRegister(Vs&... v) {
    (keepOneInRegister(v), ...);
}

// 3 and 7 for a group of six rows r .. r + 5 (all in the swell's rows 9..134) at columns c..:
// the blur of rows r + 9 .. r + 14 and the swell terms of the six rows. Rows r + j and
// r + j + 3 read five blur rows in common, which are loaded once for both; the blur rows of
// this pass come from the registers. h and b are row r of the height and blur planes.
// kBelow: row r + 14 is blurred (not past row 142). kEdge: the first vector (columns 8..)
// or the last (..215), whose lanes outside the columns 9..214 are put to 0.
template <class V, bool kBelow, Lanes kEdge>
[[gnu::always_inline]] inline void blurSwellSixAt(const float* h, float* b, GroupSwellRows<6>& sw, int c) {
    constexpr int L = lanes<V>;
    constexpr int edgeLane = kEdge == Lanes::First ? 0 : L - 1;
#pragma GCC unroll 3
    for (int j = 0; j < 3; ++j) {
        const bool below = kBelow || j < 2;
        V xa = blurAt<V>(h + (9 + j) * W, c);
        V xb = below ? blurAt<V>(h + (12 + j) * W, c) : load<V>(b + (12 + j) * W + c);
        if constexpr (kEdge != Lanes::Plain) {
            xa[edgeLane] = 0.0f;
            xb[edgeLane] = 0.0f;
        }
        store<V>(b + (9 + j) * W + c, xa);
        if (below)
            store<V>(b + (12 + j) * W + c, xb);
        const float* bj = b + j * W + c;
        V bm6 = load<V>(bj - 6 * W), bm3 = load<V>(bj - 3 * W), b0 = load<V>(bj), bp3 = load<V>(bj + 3 * W),
          bp6 = load<V>(bj + 6 * W);
        keepInRegister(bm6, bm3, b0, bp3, bp6);
        // The same sums as swellAt, for the blur rows of row r + j and of row r + j + 3.
        const V s0 = (load<V>(bj - 9 * W) + xa + splat<V>(6.0f) * (bm6 + bp6) + splat<V>(15.0f) * (bm3 + bp3) +
                      splat<V>(20.0f) * b0) *
                     splat<V>(1.0f / 4096.0f);
        const V s1 =
            (bm6 + xb + splat<V>(6.0f) * (bm3 + xa) + splat<V>(15.0f) * (b0 + bp6) + splat<V>(20.0f) * bp3) *
            splat<V>(1.0f / 4096.0f);
        V d0 = splat<V>(0.016f) * (s0 - load<V>(h + j * W + c));
        V d1 = splat<V>(0.016f) * (s1 - load<V>(h + (j + 3) * W + c));
        if constexpr (kEdge != Lanes::Plain) {
            d0[edgeLane] = 0.0f;
            d1[edgeLane] = 0.0f;
        }
        store<V>(sw.rows[j] + c, d0);
        store<V>(sw.rows[j + 3] + c, d1);
    }
}

template <class V, bool kBelow>
[[gnu::always_inline]] inline void blurSwellSixT(WaterField& f, int r, GroupSwellRows<6>& sw) {
    constexpr int L = lanes<V>;
    const float* h = f.height[r];
    float* b = f.blur[r];
    blurSwellSixAt<V, kBelow, Lanes::First>(h, b, sw, 8);
    for (int c = 8 + L; c < W - 8 - L; c += L)
        blurSwellSixAt<V, kBelow, Lanes::Plain>(h, b, sw, c);
    blurSwellSixAt<V, kBelow, Lanes::Last>(h, b, sw, W - 8 - L);
}

// Rows r .. r + 5 (r = 9 + 6 k, all six in the swell's rows) finished like a pair of rows.
template <class V, bool kFlush>
[[gnu::always_inline]] inline void finishRowSixT(WaterField& f, const WaveRows& w, int r, const Limits<V>& lim,
                                                 float columnMax) {
    constexpr int L = lanes<V>;
    constexpr int G = kGroupRows;
    const GroupInputs<G> in = groupInputs<G>(f, w, r, columnMax);
    GroupSwellRows<G> sw;
    nextGroupAt<V, Lanes::First, G>(in, sw, 0);
    if (r + 14 <= H - 2)
        blurSwellSixT<V, true>(f, r, sw);
    else
        blurSwellSixT<V, false>(f, r, sw);
    for (int c = L; c < 8; c += L)
        nextGroupAt<V, Lanes::Plain, G>(in, sw, c);
    nextGroupAt<V, Lanes::SwellEdge, G>(in, sw, 8);
    for (int c = 8 + L; c < W - 8 - L; c += L)
        nextGroupAt<V, Lanes::Swell, G>(in, sw, c);
    nextGroupAt<V, Lanes::SwellEdge, G>(in, sw, W - 8 - L);
    for (int c = W - 8; c < W - L; c += L)
        nextGroupAt<V, Lanes::Plain, G>(in, sw, c);
    nextGroupAt<V, Lanes::Last, G>(in, sw, W - L);
    for (int j = 0; j < G; j += 2) {
        float* v = in.v + j * W;
        float* h = in.h + j * W;
        if (f.heightCopy) {
            float* copy = f.heightCopy[r + j];
            for (int c = 0; c < W; c += L) {
                updateAt<V, kFlush, true>(v, h, copy, sw.rows[j], in.ed[j], lim, c);
                updateAt<V, kFlush, true>(v + W, h + W, copy + W, sw.rows[j + 1], in.ed[j + 1], lim, c);
            }
        } else {
            for (int c = 0; c < W; c += L) {
                updateAt<V, kFlush, false>(v, h, nullptr, sw.rows[j], in.ed[j], lim, c);
                updateAt<V, kFlush, false>(v + W, h + W, nullptr, sw.rows[j + 1], in.ed[j + 1], lim, c);
            }
        }
    }
}

// The same stages one by one, for rows near the BASS stones, where the obstacle shares go
// into the next velocity between the wave equation and the swell.
// 5. The wave equation at row r.
template <class V>
[[gnu::always_inline]] inline void waveRowT(WaterField& f, const RowInputs& in, int r) {
    float* out = f.nextVelocity[r];
    for (int c = 0; c < W; c += lanes<V>)
        store<V>(out + c, waveAt<V>(load<V>(in.v + c), taps<V>(in.un, c), taps<V>(in.um, c), taps<V>(in.us, c)));
    out[0] = 0.0f;
    out[W - 1] = 0.0f;
}

// 7. Swell at row r (9..134), on columns 9..214 (the lanes beyond are masked).
template <class V>
[[gnu::always_inline]] inline void swellRowT(WaterField& f, const RowInputs& in, int r) {
    float* out = f.nextVelocity[r];
    for (int c = 8; c < W - 8; c += lanes<V>) {
        V d = swellAt<V>(in.b, load<V>(in.h + c), c);
        if (c == 8 || c + lanes<V> > W - 9) {
            for (int i = 0; i < lanes<V>; ++i)
                if (c + i < 9 || c + i > W - 10)
                    d[i] = 0.0f;
        }
        store<V>(out + c, load<V>(out + c) + d);
    }
}

// 8. The damped update of row r from its next velocity.
template <class V, bool kFlush>
[[gnu::always_inline]] inline void updateRowT(WaterField& f, int r, bool obstacles, const Limits<V>& lim) {
    float* v = f.velocity[r];
    float* h = f.height[r];
    const float* nv = f.nextVelocity[r];
    const float* ed = f.edgeDamping[r];
    if (obstacles) {
        const float* ob = f.obstacle[r];
        for (int c = 0; c < W; c += lanes<V>) {
            V keep = splat<V>(1.0f) - load<V>(ob + c);
            const V vv = vlimit<V>(load<V>(ed + c) * load<V>(nv + c) * keep, lim.velocityLo, lim.velocityHi);
            const V hh = vlimit<V>(keep * splat<V>(0.997f) * (load<V>(h + c) + vv), lim.heightLo, lim.heightHi);
            store<V>(v + c, kFlush ? vflush<V>(vv) : vv);
            store<V>(h + c, kFlush ? vflush<V>(hh) : hh);
        }
    } else {
        for (int c = 0; c < W; c += lanes<V>) {
            const V vv = vlimit<V>(load<V>(ed + c) * load<V>(nv + c), lim.velocityLo, lim.velocityHi);
            const V hh = vlimit<V>(splat<V>(0.997f) * (load<V>(h + c) + vv), lim.heightLo, lim.heightHi);
            store<V>(v + c, kFlush ? vflush<V>(vv) : vv);
            store<V>(h + c, kFlush ? vflush<V>(hh) : hh);
        }
    }
    if (f.heightCopy)
        std::memcpy(f.heightCopy[r], h, sizeof(float) * W);
}

template <class V, bool kFlush>
[[gnu::always_inline]] inline void finishRowStagedT(WaterField& f, const WaveRows& w, int r, const Limits<V>& lim) {
    const RowInputs in = rowInputs(f, w, r, 2.0f);
    waveRowT<V>(f, in, r);
    f.applyObstaclesToRow(f.nextVelocity[r], f.potential, 1.0f, r);
    if (r >= 9 && r <= H - 10)
        swellRowT<V>(f, in, r);
    updateRowT<V, kFlush>(f, r, r >= f.obstacleFirstRow && r <= f.obstacleLastRow, lim);
}

// The rows of one step (see step()), two at a time. In the pass of rows r, r + 1: the blur
// of rows r + 9 and r + 10, the potential of rows r + 1 and r + 2 (with their obstacle
// shares) and then rows r and r + 1 themselves: wave equation, obstacle shares, swell and
// update. Each stage reads only rows that no later stage has rewritten yet: the potential of
// rows r + 1, r + 2 reads the heights of row r before its update, the blur runs nine rows
// ahead of the swell. Away from the stones each row is finished in one pass over it, and
// in the swell's rows six rows r .. r + 5 share a pass in the same way (the potential of rows
// r + 1 .. r + 6, the blur of rows r + 9 .. r + 14).
template <class V, bool kFlush>
[[gnu::always_inline]] inline void stepRowsT(WaterField& f, bool obstacles) {
    constexpr int kLast = H - 2; // 142
    static_assert(kLast % 2 == 0, "rows 1..142 go in pairs");
    const Limits<V> lim = limitValues<V>();
    float columnMax = f.edgeDamping[H / 2][0];
    for (int c = 1; c < W; ++c)
        columnMax = f.edgeDamping[H / 2][c] > columnMax ? f.edgeDamping[H / 2][c] : columnMax;
    WaveRows wave;
    // The values one float beyond a row's ends only reach the columns 0 and 223 of the
    // next velocity, which are put back to 0.
    std::memset(&wave, 0, sizeof(wave));
    // The swell of rows 9 and 134 reads the blur of rows 0 and 143, which stays 0.
    for (int r = 1; r <= 9; ++r)
        blurRowT<V>(f, r);
    // Rows near the stones: their potential (two rows around the stones, which the obstacle
    // corrections read) goes through its plane, and they are finished stage by stage.
    const int nearFirst = obstacles ? f.obstacleFirstRow - 1 : H;
    const int nearLast = obstacles ? f.obstacleLastRow + 1 : -1;
    auto potentialNear = [&](int p) { return p >= nearFirst - 1 && p <= nearLast + 1; };
    // Row 0 of the potential is never computed and stays 0.
    waveSourceRowT<V>(f, wave, 0);
    for (int p = 1; p <= 1; ++p) {
        if (potentialNear(p)) {
            potentialPlaneRowT<V>(f, p);
            f.applyObstaclesToRow(f.potential[p], f.height, -0.073f, p);
            waveSourceRowT<V>(f, wave, p);
        } else {
            potentialRowT<V>(f, wave, p);
        }
    }
    for (int r = 1; r < kLast; r += 2) {
        // Six rows of the swell's region at a time where they and the potentials they read
        // (rows r + 1 .. r + 6) are away from the stones.
        if (r >= 9 && r + kGroupRows - 1 <= H - 10 && (r - 9) % kGroupRows == 0 &&
            (r + kGroupRows < nearFirst - 1 || r + 1 > nearLast + 1)) {
            potentialRowsT<V, kGroupRows>(f, wave, r + 1);
            finishRowSixT<V, kFlush>(f, wave, r, lim, columnMax);
            r += kGroupRows - 2;
            continue;
        }
        // Away from the stones the pairs in the swell's rows blur rows r + 9, r + 10 themselves.
        const bool away = r + 1 < nearFirst || r > nearLast;
        if (!(away && r >= 9 && r + 1 <= H - 10))
            for (int b = r + 9; b <= r + 10 && b <= kLast; ++b)
                blurRowT<V>(f, b);
        const int p = r + 1;
        if (p + 1 > kLast) {
            potentialRowT<V>(f, wave, p);
            waveSourceRowT<V>(f, wave, p + 1);
        } else if (!potentialNear(p) && !potentialNear(p + 1)) {
            potentialRowPairT<V>(f, wave, p);
        } else {
            for (int q = p; q <= p + 1; ++q) {
                if (potentialNear(q)) {
                    potentialPlaneRowT<V>(f, q);
                    // Row q of the potential has all its obstacle shares after this.
                    f.applyObstaclesToRow(f.potential[q], f.height, -0.073f, q);
                    waveSourceRowT<V>(f, wave, q);
                } else {
                    potentialRowT<V>(f, wave, q);
                }
            }
        }
        if (away) {
            finishRowPairT<V, kFlush>(f, wave, r, lim, columnMax);
        } else {
            finishRowStagedT<V, kFlush>(f, wave, r, lim);
            finishRowStagedT<V, kFlush>(f, wave, r + 1, lim);
        }
    }
}

// The update stores tiny values (below 1e-19) as 0. Without it a disturbed field never
// comes back to rest: even with flush-to-zero it keeps a faint hum near 1e-36 for good, so
// an idle engine would step it forever instead of skipping it.
constexpr bool kFlushStores = true;

void stepRows4(WaterField& f, bool obstacles) { stepRowsT<F4, kFlushStores>(f, obstacles); }

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("avx")]] void stepRows8(WaterField& f, bool obstacles) { stepRowsT<F8, kFlushStores>(f, obstacles); }
WaterRowKernel bestKernel() { return __builtin_cpu_supports("avx") ? WaterRowKernel::Avx : WaterRowKernel::Sse; }
#else
void stepRows8(WaterField& f, bool obstacles) { stepRowsT<F4, kFlushStores>(f, obstacles); }
WaterRowKernel bestKernel() { return WaterRowKernel::Sse; }
#endif
} // namespace

WaterRowKernel waterRowKernel() { return bestKernel(); }

void WaterField::stepRows(bool obstacles, WaterRowKernel kernel) {
#if defined(__SSE__)
    const unsigned csr = _mm_getcsr();
    _mm_setcsr(csr | 0x8040u); // FTZ | DAZ
#endif
    if (kernel == WaterRowKernel::Auto)
        kernel = rowKernel;
    if (kernel == WaterRowKernel::Avx)
        stepRows8(*this, obstacles);
    else
        stepRows4(*this, obstacles);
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
