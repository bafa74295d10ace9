#include "engine/params.h"
#include "engine/water/water_field.h"

#include <cmath>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace lake {

namespace {
// Index guards: NaN goes to the lower bound.
// v[i] := clamp(v[i] + a k[i], -2, 2) over n cells; the kernels are added row by row, so
// this loop carries every excitation (four cells at a time where SSE exists).
inline void addClamped(float* __restrict v, const float* __restrict k, float a, int n) {
    int i = 0;
#if defined(__SSE__)
    const __m128 va = _mm_set1_ps(a), lo = _mm_set1_ps(-2.0f), hi = _mm_set1_ps(2.0f);
    for (; i + 4 <= n; i += 4) {
        __m128 x = _mm_add_ps(_mm_loadu_ps(v + i), _mm_mul_ps(va, _mm_loadu_ps(k + i)));
        _mm_storeu_ps(v + i, _mm_min_ps(_mm_max_ps(x, lo), hi));
    }
#endif
    for (; i < n; ++i) {
        float x = v[i] + a * k[i];
        x = x < -2.0f ? -2.0f : x;
        v[i] = x > 2.0f ? 2.0f : x;
    }
}
} // namespace

int waterCellRow(float y) {
    float v = clamp01(y);
    return static_cast<int>((1.4f - 0.4f * v) * 127.0f * v + 8.0f + 0.5f);
}

int waterCellColumn(float x, float y) {
    float u = clamp01(x);
    float v = clamp01(y);
    return static_cast<int>((1.0f - 0.29f * v) * (u - 0.5f) * 207.0f + 111.5f + 0.5f);
}

WaterField::WaterField() {
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    clear();
    skipWhenStill = true;
    rowKernel = waterRowKernel();

    // Absorbing border: 0.661 on the outermost cells, 0.991 from 13 cells in. The factor
    // grows with the distance to the nearest border, so the step takes a cell's factor as
    // min(factor in the middle row at its column, factor in its row's middle column).
    for (int r = 0; r < kFieldHeight; ++r)
        for (int c = 0; c < kFieldWidth; ++c) {
            int d = c;
            if (kFieldWidth - 1 - c < d) d = kFieldWidth - 1 - c;
            if (r < d) d = r;
            if (kFieldHeight - 1 - r < d) d = kFieldHeight - 1 - r;
            float t = clamp01(1.0f - static_cast<float>(d) / 13.0f);
            edgeDamping[r][c] = 0.991f - 0.33f * t * t;
        }

    // Ring kernels: a bump with a negative ring around it, each summing to 0, from wide
    // (sigma 4.2) to narrow (sigma 1.428).
    for (int k = 0; k < kRingKernels; ++k) {
        float sigma = 4.2f * std::pow(0.34f, static_cast<float>(k) / 16.0f);
        float g[kRingSize][kRingSize], e[kRingSize][kRingSize];
        double sumG = 0.0, sumGE = 0.0;
        for (int dy = -8; dy <= 8; ++dy)
            for (int dx = -8; dx <= 8; ++dx) {
                float r2 = static_cast<float>(dx * dx + dy * dy);
                float ee = r2 / (sigma * sigma);
                float t = clamp01((72.25f - r2) / 27.0f);
                float gg = std::exp(-ee) * t * t * (3.0f - 2.0f * t);
                g[dy + 8][dx + 8] = gg;
                e[dy + 8][dx + 8] = ee;
                sumG += gg;
                sumGE += static_cast<double>(gg) * ee;
            }
        float m = static_cast<float>(sumGE / sumG);
        for (int i = 0; i < kRingSize; ++i)
            for (int j = 0; j < kRingSize; ++j)
                ringKernels[k][i][j] = g[i][j] * (m - e[i][j]);
    }

    // Splash: a Mexican-hat bump with its mean removed.
    double sum = 0.0;
    for (int dy = -5; dy <= 5; ++dy)
        for (int dx = -5; dx <= 5; ++dx) {
            float s = 0.18f * static_cast<float>(dx * dx + dy * dy);
            float v = (1.0f - s) * std::exp(-s);
            splashKernel[dy + 5][dx + 5] = v;
            sum += v;
        }
    float mean = static_cast<float>(sum / (kSplashSize * kSplashSize));
    for (auto& row : splashKernel)
        for (float& v : row)
            v -= mean;

    // Stone kernels: narrow rings of zero sum, BASS at 5.6 cells, GLASS 3.2, CORE 3.7.
    const float radius[3] = {5.62f, 3.15f, 3.72f};
    const float width[3] = {0.79f, 0.86f, 1.26f};
    for (int j = 0; j < 3; ++j) {
        float u[kObjectKernelSize][kObjectKernelSize], g[kObjectKernelSize][kObjectKernelSize];
        bool used[kObjectKernelSize][kObjectKernelSize];
        double sg = 0.0, sgu = 0.0;
        for (int dy = -7; dy <= 7; ++dy)
            for (int dx = -7; dx <= 7; ++dx) {
                float r = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                bool in = r <= 7.0f && (j != 0 || r >= 4.2f);
                used[dy + 7][dx + 7] = in;
                float uu = (r - radius[j]) / width[j];
                float gg = std::exp(-uu * uu / 2.0f);
                u[dy + 7][dx + 7] = uu;
                g[dy + 7][dx + 7] = gg;
                if (in) {
                    sg += gg;
                    sgu += static_cast<double>(gg) * uu;
                }
            }
        float ubar = static_cast<float>(sgu / sg);
        for (int i = 0; i < kObjectKernelSize; ++i)
            for (int k = 0; k < kObjectKernelSize; ++k)
                objectKernels[j][i][k] = used[i][k] ? g[i][k] * (u[i][k] - ubar) : 0.0f;
    }
}

void WaterField::clear() {
    std::memset(height, 0, sizeof(height));
    std::memset(velocity, 0, sizeof(velocity));
    std::memset(nextVelocity, 0, sizeof(nextVelocity));
    std::memset(obstacle, 0, sizeof(obstacle));
    std::memset(potential, 0, sizeof(potential));
    std::memset(blur, 0, sizeof(blur));
    for (int k = 0; k < kObjectSlots; ++k) {
        activity[k] = 0.0f;
        strikeCounter[k] = 0;
        pendingStrike[k] = 0.0f;
        lastStrength[k] = 0.0f;
        objects[k] = {0, 0.5f, 0.5f};
    }
    obstacleFirstRow = 1;
    obstacleLastRow = 0;
    obstacleFirstColumn = 1;
    obstacleLastColumn = 0;
    still = true;
    motionRow = 0;
    for (auto& z : zeroCopies)
        z = nullptr;
    zeroCopyNext = 0;
}

bool WaterField::checkStill() {
    // Row by row, from where motion was last seen; the bits are or-ed, so -0 counts as motion.
    constexpr int kWords = kFieldWidth / 2;
    for (int i = 0; i < kFieldHeight; ++i) {
        int r = motionRow + i;
        if (r >= kFieldHeight)
            r -= kFieldHeight;
        std::uint64_t hw[kWords], vw[kWords];
        std::memcpy(hw, height[r], sizeof(hw));
        std::memcpy(vw, velocity[r], sizeof(vw));
        std::uint64_t bits = 0;
        for (int k = 0; k < kWords; ++k)
            bits |= hw[k] | vw[k];
        if (bits != 0) {
            motionRow = r;
            still = false;
            return false;
        }
    }
    still = true;
    return true;
}

void WaterField::addRing(float x, float y, float size, float amplitude) {
    if (!std::isfinite(amplitude))
        return;
    still = false;
    float f = clamp01(0.5f * std::log2(size / 1.6f)) * 16.0f;
    int k = static_cast<int>(f);
    if (k > 15)
        k = 15;
    float w = f - static_cast<float>(k);
    const float (*a)[kRingSize] = ringKernels[k];
    const float (*b)[kRingSize] = ringKernels[k + 1];
    const float wa = 1.0f - w;
    int row = waterCellRow(y), col = waterCellColumn(x, y);
    for (int dy = 0; dy < kRingSize; ++dy) {
        float blended[kRingSize];
        for (int dx = 0; dx < kRingSize; ++dx)
            blended[dx] = wa * a[dy][dx] + w * b[dy][dx];
        addClamped(&velocity[row - 8 + dy][col - 8], blended, -amplitude, kRingSize);
    }
}

void WaterField::splash(float x, float y, float amplitude) {
    if (!std::isfinite(amplitude))
        return;
    still = false;
    int row = waterCellRow(y), col = waterCellColumn(x, y);
    const float s = -0.64f * amplitude;
    for (int dy = 0; dy < kSplashSize; ++dy)
        addClamped(&velocity[row - 5 + dy][col - 5], splashKernel[dy], s, kSplashSize);
}

void WaterField::stampObject(int cell, int kind, float amount) {
    if (kind < 1 || kind > 3 || !std::isfinite(amount))
        return;
    still = false;
    const float (*kernel)[kObjectKernelSize] = objectKernels[kind - 1];
    float* base = &velocity[0][0] + cell - 7 * kFieldWidth - 7;
    for (int dy = 0; dy < kObjectKernelSize; ++dy)
        addClamped(base + dy * kFieldWidth, kernel[dy], amount, kObjectKernelSize);
}

void WaterField::applyObstacles(float (*out)[kFieldWidth], const float (*src)[kFieldWidth], float weight,
                                int firstRow, int lastRow) {
    for (int t = firstRow; t <= lastRow; ++t)
        applyObstaclesToRow(out[t], src, weight, t);
}

void WaterField::applyObstaclesToRow(float* dst, const float (*src)[kFieldWidth], float weight, int t) {
    const float side = 2.0f * weight / 3.0f;
    const float diagonal = weight / 6.0f;
    // Obstacle cells lie only inside the rows and columns the mask touched.
    const int jFirst = obstacleFirstRow < 1 ? 1 : obstacleFirstRow;
    const int jLast = obstacleLastRow > kFieldHeight - 2 ? kFieldHeight - 2 : obstacleLastRow;
    const int cFirst = obstacleFirstColumn < 1 ? 1 : obstacleFirstColumn;
    const int cLast = obstacleLastColumn > kFieldWidth - 2 ? kFieldWidth - 2 : obstacleLastColumn;
    const float* ot = obstacle[t];
    const float* st = src[t];
    // Every target cell n of row t takes the shares of its obstacle neighbours j in index
    // order of j, as a scan over all j would give them.
    for (int jr = t - 1; jr <= t + 1; ++jr) {
        if (jr < jFirst || jr > jLast)
            continue;
        const float* oj = obstacle[jr];
        const float* sj = src[jr];
        for (int c = cFirst; c <= cLast; ++c) {
            const float o = oj[c];
            if (o == 0.0f)
                continue;
            const float s = sj[c];
            for (int nc = c - 1; nc <= c + 1; ++nc) {
                if (jr == t && nc == c)
                    continue;
                if (ot[nc] < o) {
                    const float w = (jr == t || nc == c) ? side : diagonal;
                    dst[nc] -= o * w * (s - st[nc]);
                }
            }
        }
    }
}

} // namespace lake
