// The 224 x 144 water-surface wave simulation that notes, the pointer, drops and objects
// disturb, and that both the sound and the picture read. Stepped 72 times a second of
// audio by the water tick; all planes are fixed arrays, nothing is allocated.
#pragma once

#include <cstdint>

#include "engine/params.h"
#include "engine/snapshot.h"

namespace lake {

inline constexpr int kFieldCells = kFieldWidth * kFieldHeight;
inline constexpr int kRingKernels = 17;
inline constexpr int kRingSize = 17;   // 17 x 17, centred
inline constexpr int kSplashSize = 11; // 11 x 11
inline constexpr int kObjectKernelSize = 15;

// The cell of a lake position (each coordinate clamped to 0..1, NaN to 0): rows 8..135,
// columns 8..215, so every kernel up to 17 x 17 around it stays inside the grid.
int waterCellRow(float y);
int waterCellColumn(float x, float y);
inline int waterCellIndex(float x, float y) { return waterCellRow(y) * kFieldWidth + waterCellColumn(x, y); }

// The water tick's own counters in the engine core.
struct WaterTickCounters {
    std::uint32_t waterTicks = 0; // since the last reset; wraps
    float lilyPhase[kObjectSlots] = {}; // each slot's pulse phase at the previous tick
    StereoValue bounce{0.0f, 0.0f};     // decaying peaks of the echo's bounces
    void reset() { *this = WaterTickCounters{}; }
};

// The builds of the step's row kernels: four-wide SSE for every x86-64 processor and
// eight-wide AVX, with the same results bit for bit. Auto takes the best this processor runs.
enum class WaterRowKernel { Auto, Sse, Avx };
WaterRowKernel waterRowKernel(); // the best build for this processor: the one Auto takes

struct WaterObjectState {
    std::int32_t kind;
    float x, y;
};

struct WaterField {
    WaterField();
    WaterField(const WaterField&) = delete;
    WaterField& operator=(const WaterField&) = delete;

    // Flat and still again; per-object states forgotten; the constant tables stay.
    void clear();

    // A ring wave at a lake position (a positive amplitude first lowers the centre).
    void addRing(float x, float y, float size, float amplitude);
    // A splash at a lake position.
    void splash(float x, float y, float amplitude);
    // A stone's strike kernel (kind 1..3: BASS, GLASS, CORE) at a cell index.
    void stampObject(int cell, int kind, float amount);
    // Removes the obstacle cells' share of the Laplacian at their neighbours in rows
    // firstRow..lastRow, so waves reflect from the BASS stones: out(n) -= o w_n (src(j) -
    // src(n)) for every obstacle cell j and neighbour n with a lower obstacle value; w_n is
    // 2 weight / 3 at the sides and weight / 6 on the diagonals.
    void applyObstacles(float (*out)[kFieldWidth], const float (*src)[kFieldWidth], float weight,
                        int firstRow = 1, int lastRow = kFieldHeight - 2);
    // The same for target row t alone, written into dst (row t of the output).
    void applyObstaclesToRow(float* dst, const float (*src)[kFieldWidth], float weight, int t);
    // One time step; loudness = largest velocity x attack of the held voices, onset = the
    // largest velocity started since the previous step. When heightCopy is given, the new
    // height plane is also written there, row by row while it is in cache (the display
    // snapshot's plane).
    void step(const Params& p, float loudness, float onset, float (*heightCopy)[kFieldWidth] = nullptr);

    // Steps 3..8 of step() over all rows with the given kernel build.
    void stepRows(bool obstacles, WaterRowKernel kernel);

    // The vector rows of the step read one float before the first and after the last cell
    // of the height plane (their results are discarded); these keep those reads inside the
    // record.
    alignas(64) float heightGuardBefore[16];
    float height[kFieldHeight][kFieldWidth];
    float heightGuardAfter[16];
    alignas(64) float velocity[kFieldHeight][kFieldWidth];
    alignas(64) float nextVelocity[kFieldHeight][kFieldWidth];
    alignas(64) float edgeDamping[kFieldHeight][kFieldWidth];
    alignas(64) float obstacle[kFieldHeight][kFieldWidth];
    alignas(64) float potential[kFieldHeight][kFieldWidth];
    // Puts the blur plane 2 KB off the height plane modulo 4 KB: the blur row stored while
    // the same height row is read would otherwise match it in the address bits that the
    // processor compares first, and stall the loads.
    float blurGap[512];
    alignas(64) float blur[kFieldHeight][kFieldWidth];
    float ringKernels[kRingKernels][kRingSize][kRingSize]; // widest first
    float activity[kObjectSlots];
    WaterObjectState objects[kObjectSlots]; // kind and position at the previous step
    float splashKernel[kSplashSize][kSplashSize];
    float objectKernels[3][kObjectKernelSize][kObjectKernelSize];
    std::int32_t strikeCounter[kObjectSlots];
    float pendingStrike[kObjectSlots];
    float lastStrength[kObjectSlots];

    // Rows and columns that the obstacle mask touched in the last step (first > last:
    // none), so the mask is cleared and scanned only where stones stand.
    std::int32_t obstacleFirstRow = 1;
    std::int32_t obstacleLastRow = 0;
    std::int32_t obstacleFirstColumn = 1;
    std::int32_t obstacleLastColumn = 0;
    float (*heightCopy)[kFieldWidth] = nullptr; // the step's copy target, or none

    // At rest: every height and velocity is +0 (bit for bit), so a step without sources
    // (no object on the lake, nothing added since) would leave the field as it is and is
    // skipped. Cleared by every excitation; set again when a step leaves the planes zero.
    // The planes are written only through the member functions above.
    bool still = true;
    // Skipping at rest may be turned off, to check that it changes nothing.
    bool skipWhenStill = true;
    // The row where the last rest check found motion: the next check starts there, so a
    // moving field is told apart from a still one at once.
    std::int32_t motionRow = 0;
    // Copy targets that hold the zero plane of the present rest (forgotten when the field
    // moves), so a skipped step does not clear them again.
    static constexpr int kZeroCopies = 4;
    float (*zeroCopies[kZeroCopies])[kFieldWidth] = {};
    std::int32_t zeroCopyNext = 0;
    // Whether the planes are all +0 now (sets still).
    bool checkStill();
    // The kernel build Auto runs, chosen at construction: the audio thread asks nothing of
    // the processor or the runtime.
    WaterRowKernel rowKernel = WaterRowKernel::Sse;
};

} // namespace lake
