// The eighteen factory presets: what each changes in the start-up set (preset 7), and the
// paths they draw. Choices are stored as choice / steps by lake::loadPreset.
#include "engine/preset_data.h"

#include <cmath>

namespace lake {

namespace {

// Path shapes, evaluated in single precision with the C library's sine and cosine. Point 0
// (theta = 0) of a path that moves an object is that object's stored position, so loading
// a preset never makes an object jump when its path starts.
PointXY candle1(float t) { return {0.42f + 0.22f * std::sin(t), 0.525f + 0.105f * std::cos(t)}; }
// Slides the echo along a straight line at y 0.84: left to 0.45 at point 12, back through 0.7,
// then right to 0.95 at point 36. That is the closest to the edge of 0..1 that these shapes come
// in x, and nothing clamps the points later.
PointXY main2(float t) { return {0.7f - 0.25f * std::sin(t), 0.84f}; }
// Starts at (0.46, 0.23), the radio pan and proximity in record 2. The minus sign before the
// cosine puts the start at the lowest y; halfway round, at point 24, y reaches 0.37.
PointXY radio2(float t) { return {0.46f + 0.15f * std::sin(t), 0.3f - 0.07f * std::cos(t)}; }
// Target 2 is object slot 0, stored at (0.32, 0.58) in record 3. The centre 0.425 plus the radius
// 0.155 gives that y, so a change to either one needs the same change in the record.
PointXY main3(float t) { return {0.32f + 0.115f * std::sin(t), 0.425f + 0.155f * std::cos(t)}; }
// Starts at the candle's (0.39, 0.39) of record 5, since 0.485 - 0.095 = 0.39, and moves through x
// 0.26..0.52 and y 0.39..0.58.
PointXY candle5(float t) { return {0.39f + 0.13f * std::sin(t), 0.485f - 0.095f * std::cos(t)}; }
PointXY main6(float t) { return {0.59f + 0.13f * std::sin(t), 0.43f + 0.26f * std::cos(t)}; }
// Here the cosine drives x, so the loop starts at its right end: 0.5 + 0.221 = 0.721, the x of
// slot 0 in record 8. That is why the record holds such an odd number. The height runs over
// 0.24..0.8.
PointXY main8(float t) { return {0.5f + 0.221f * std::cos(t), 0.52f + 0.28f * std::sin(t)}; }
// A small loop beside the wide main path of the same preset. It starts at the candle's (0.52,
// 0.49) and strays at most 0.055 from its centre in x and 0.04 in y.
PointXY candle8(float t) { return {0.52f + 0.055f * std::sin(t), 0.53f - 0.04f * std::cos(t)}; }
// The echo of record 9 moves level at y 0.33, first left to 0.58, then right to 0.88, passing its
// stored x of 0.73 at points 0 and 24.
PointXY main9(float t) { return {0.73f - 0.15f * std::sin(t), 0.33f}; }
// A figure eight: y swings twice while x swings once, so the curve crosses itself at (0.5, 0.52)
// at points 12 and 36. Its target is 1, not an object slot or the echo, so the start (0.84, 0.52)
// has no object or echo position to match in record 10.
PointXY main10(float t) { return {0.5f + 0.34f * std::cos(t), 0.52f + 0.28f * std::sin(2.0f * t)}; }
PointXY candle10(float t) { return {0.36f + 0.18f * std::sin(t), 0.31f + 0.11f * std::cos(t)}; }
// The sum 0.285 + 0.095 = 0.38 is the candle's y in record 11; x stays within 0.34..0.52.
PointXY candle11(float t) { return {0.43f + 0.09f * std::sin(t), 0.285f + 0.095f * std::cos(t)}; }
// The lowest point comes first, 0.185 - 0.04 = 0.145, which matches the radio proximity of record
// 11. Pan runs over 0.125..0.335.
PointXY radio11(float t) { return {0.23f + 0.105f * std::sin(t), 0.185f - 0.04f * std::cos(t)}; }
// Slot 0 of record 13 sits at (0.32, 0.696), and 0.556 + 0.14 gives that y. The far side of the
// loop is at y 0.416.
PointXY main13(float t) { return {0.32f + 0.13f * std::sin(t), 0.556f + 0.14f * std::cos(t)}; }
// A lopsided loop for slot 0 of record 14. The double-angle term is 0 at theta 0, so it bends the
// curve without moving the start away from the stored (0.495, 0.74).
PointXY main14(float t) {
    // At point 6 the last term pulls y down to about 0.543, while at point 42, its mirror image in
    // x, it lifts y to about 0.809.
    return {0.495f + 0.317f * std::sin(t), 0.52f + 0.22f * std::cos(t) - 0.133f * std::sin(2.0f * t)};
}
// Stays near the low edge: y runs from the candle's stored 0.235 down to 0.115, so a radius above
// 0.175 would take it below 0.
PointXY candle14(float t) { return {0.62f + 0.08f * std::sin(t), 0.175f + 0.06f * std::cos(t)}; }
// Starts at the radio's (0.42, 0.44) of record 14 and rises to y 0.6 at point 24. It is one of
// three paths that this preset draws, each written to its own storage.
PointXY radio14(float t) { return {0.42f + 0.115f * std::sin(t), 0.52f - 0.08f * std::cos(t)}; }
// Unlike the other two level slides, this one goes right first, from the echo's stored x 0.235 to
// 0.365, and then left to 0.105.
PointXY main15(float t) { return {0.235f + 0.13f * std::sin(t), 0.18f}; }
// An uneven loop for target 1, so it needs no object or echo position to start from; theta 0 gives
// about (0.298, 0.595).
PointXY main16(float t) {
    // The phase offsets 0.6 and 0.5 skew the loop. Whatever the angle, x stays within 0.5 +/-
    // 0.245 and y within 0.53 +/- 0.232, the sum of both y amplitudes, so the points keep inside
    // 0..1.
    return {0.5f - 0.245f * std::cos(t + 0.6f),
            0.53f - 0.158f * std::sin(t) + 0.074f * std::cos(2.0f * t + 0.5f)};
}
// Goes into target 3's own block, because the main path of preset 16 already serves target 1. It
// starts at slot 1's (0.7, 0.68) and turns left first.
PointXY own16(float t) { return {0.7f - 0.12f * std::sin(t), 0.535f + 0.145f * std::cos(t)}; }
// Target 4 is object slot 2, at (0.71, 0.55) in record 17; y drops to 0.29 halfway round.
PointXY main17(float t) { return {0.71f - 0.1f * std::sin(t), 0.42f + 0.13f * std::cos(t)}; }

} // namespace

// Fields: name; water, light, drift, attack, release, space, depth, shape, pull, spray;
// objects of slots 0..2 (kind, x, y, strength); a Pulse choice off the defaults;
// echo (on, x, y, level, feedback, reverse); candle (on, drive, y, colour, mix);
// radio (on, pan, proximity, source, fog, blend).
const PresetRecord kPresetRecords[kPresetCount] = {
    {"MOONDEW",
     {Water::Mist, 0.58f, 0.66f, 0.43f, 0.73f, 0.57f, 0.68f, 0.4f, 0.63f, 0.27f},
     {{ObjectKind::Glass, 0.73f, 0.29f, 0.55f},
      {ObjectKind::Core, 0.24f, 0.69f, 0.6f},
      {ObjectKind::Empty, 0.5f, 0.5f, 0.81f}},
     {-1, 0},
     {true, 0.16f, 0.53f, 0.33f, 0.53f, false},
     {true, 0.42f, 0.34f, 0.45f, 0.48f},
     {false, 0.5f, 0.5f, RadioSource::Brass, 0.0f, 1.0f}},
    {"DEEP WATER",
     {Water::DeepSea, 0.17f, 0.2f, 0.25f, 0.55f, 0.43f, 0.97f, 0.21f, 0.54f, 0.0f},
     {{ObjectKind::Bass, 0.49f, 0.81f, 0.46f},
      {ObjectKind::Pulse, 0.68f, 0.44f, 0.42f},
      {ObjectKind::Empty, 0.5f, 0.5f, 0.81f}},
     {1, 1},
     {true, 0.83f, 0.32f, 0.19f, 0.48f, false},
     {true, 0.42f, 0.63f, 0.34f, 0.54f},
     {false, 0.5f, 0.5f, RadioSource::Brass, 0.0f, 1.0f}},
    {"ICE RAIN",
     {Water::Ice, 0.87f, 0.21f, 0.01f, 0.23f, 0.31f, 0.94f, 0.65f, 0.73f, 0.54f},
     {{ObjectKind::Glass, 0.21f, 0.29f, 0.67f},
      {ObjectKind::Glass, 0.74f, 0.64f, 0.73f},
      {ObjectKind::Empty, 0.5f, 0.5f, 0.81f}},
     {-1, 0},
     {true, 0.7f, 0.84f, 0.42f, 0.53f, false},
     {false, 0.48f, 0.49f, 0.54f, 0.82f},
     {true, 0.46f, 0.23f, RadioSource::Rain, 0.67f, 0.23f}},
    {"MIST CHOIR",
     {Water::Lagoon, 0.47f, 0.46f, 0.77f, 0.79f, 0.72f, 0.94f, 0.35f, 0.86f, 0.0f},
     {{ObjectKind::Core, 0.32f, 0.58f, 0.78f},
      {ObjectKind::Core, 0.72f, 0.66f, 0.55f},
      {ObjectKind::Bass, 0.52f, 0.78f, 0.36f}},
     {-1, 0},
     {true, 0.15f, 0.22f, 0.43f, 0.55f, true},
     {true, 0.62f, 0.25f, 0.4f, 0.38f},
     {false, 0.5f, 0.5f, RadioSource::Brass, 0.0f, 1.0f}},
    {"DRIFTWOOD",
     {Water::Surf, 0.52f, 0.13f, 0.01f, 0.09f, 0.16f, 0.83f, 0.16f, 0.19f, 0.19f},
     {{ObjectKind::Bass, 0.47f, 0.71f, 0.64f},
      {ObjectKind::Glass, 0.65f, 0.43f, 0.65f},
      {ObjectKind::Empty, 0.5f, 0.5f, 0.81f}},
     {-1, 0},
     {false, 0.8f, 0.55f, 0.62f, 0.55f, false},
     {true, 0.57f, 0.96f, 0.37f, 0.56f},
     {true, 0.47f, 0.54f, RadioSource::Wood, 0.0f, 0.49f}},
    {"TIDES",
     {Water::Surf, 0.48f, 0.83f, 0.32f, 0.5f, 0.48f, 0.81f, 0.56f, 0.57f, 0.15f},
     {{ObjectKind::Pulse, 0.18f, 0.63f, 0.63f},
      {ObjectKind::Glass, 0.51f, 0.72f, 0.39f},
      {ObjectKind::Pulse, 0.8f, 0.42f, 0.57f}},
     {2, 3},
     {true, 0.66f, 0.81f, 0.37f, 0.54f, false},
     {true, 0.39f, 0.39f, 0.3f, 0.58f},
     {false, 0.5f, 0.5f, RadioSource::Brass, 0.0f, 1.0f}},
    {"DAYBREAK",
     {Water::Mist, 0.87f, 0.31f, 0.23f, 0.58f, 0.72f, 0.39f, 0.63f, 0.43f, 0.12f},
     {{ObjectKind::Core, 0.33f, 0.49f, 0.49f},
      {ObjectKind::Glass, 0.59f, 0.69f, 0.49f},
      {ObjectKind::Core, 0.81f, 0.8f, 0.34f}},
     {-1, 0},
     {true, 0.11f, 0.63f, 0.28f, 0.66f, false},
     {false, 0.48f, 0.49f, 0.54f, 0.82f},
     {false, 0.5f, 0.5f, RadioSource::Brass, 0.0f, 1.0f}},
    {"WELLSPRING",
     {Water::Lake, 0.5f, 0.18f, 0.04f, 0.46f, 0.28f, 0.9f, 0.48f, 0.56f, 0.06f},
     {{ObjectKind::Empty, 0.5f, 0.5f, 0.81f},
      {ObjectKind::Empty, 0.5f, 0.5f, 0.81f},
      {ObjectKind::Empty, 0.5f, 0.5f, 0.81f}},
     {-1, 0},
     {false, 0.8f, 0.55f, 0.62f, 0.55f, false},
     {false, 0.48f, 0.49f, 0.54f, 0.82f},
     {false, 0.5f, 0.5f, RadioSource::Brass, 0.0f, 1.0f}},
    {"ORBIT",
     {Water::DeepSea, 0.51f, 0.59f, 0.14f, 0.6f, 0.37f, 0.81f, 0.72f, 0.81f, 0.16f},
     {{ObjectKind::Bass, 0.721f, 0.52f, 0.54f},
      {ObjectKind::Empty, 0.5f, 0.5f, 0.81f},
      {ObjectKind::Empty, 0.5f, 0.5f, 0.81f}},
     {-1, 0},
     {true, 0.13f, 0.76f, 0.32f, 0.55f, false},
     {true, 0.52f, 0.49f, 0.6f, 0.53f},
     {false, 0.5f, 0.5f, RadioSource::Brass, 0.0f, 1.0f}},
    {"UNDERTOW",
     {Water::Lagoon, 0.59f, 0.18f, 0.02f, 0.22f, 0.33f, 0.9f, 0.86f, 0.72f, 0.18f},
     {{ObjectKind::Glass, 0.29f, 0.78f, 0.57f},
      {ObjectKind::Pulse, 0.69f, 0.49f, 0.43f},
      {ObjectKind::Empty, 0.5f, 0.5f, 0.81f}},
     {-1, 0},
     {true, 0.73f, 0.33f, 0.69f, 0.64f, true},
     {false, 0.48f, 0.49f, 0.54f, 0.82f},
     {false, 0.5f, 0.5f, RadioSource::Brass, 0.0f, 1.0f}},
    {"BEACON",
     {Water::Lake, 0.75f, 0.41f, 0.12f, 0.33f, 0.46f, 0.89f, 0.45f, 0.48f, 0.32f},
     {{ObjectKind::Glass, 0.55f, 0.66f, 0.62f},
      {ObjectKind::Empty, 0.5f, 0.5f, 0.81f},
      {ObjectKind::Empty, 0.5f, 0.5f, 0.81f}},
     {-1, 0},
     {true, 0.22f, 0.6f, 0.48f, 0.62f, false},
     {true, 0.36f, 0.42f, 0.6f, 0.41f},
     {false, 0.5f, 0.5f, RadioSource::Brass, 0.0f, 1.0f}},
    {"BLACK SEA",
     {Water::DeepSea, 0.31f, 0.25f, 0.29f, 0.69f, 0.7f, 0.42f, 0.49f, 0.29f, 0.0f},
     {{ObjectKind::Bass, 0.49f, 0.76f, 0.3f},
      {ObjectKind::Pulse, 0.73f, 0.52f, 0.34f},
      {ObjectKind::Core, 0.24f, 0.46f, 0.28f}},
     {1, 2},
     {true, 0.66f, 0.18f, 0.35f, 0.54f, true},
     {true, 0.43f, 0.38f, 0.26f, 0.64f},
     {true, 0.23f, 0.145f, RadioSource::Shortwave, 0.81f, 0.31f}},
    {"PRESSURE",
     {Water::DeepSea, 0.46f, 0.065f, 0.1f, 0.17f, 0.035f, 0.89f, 0.81f, 0.77f, 0.0f},
     {{ObjectKind::Bass, 0.49f, 0.88f, 0.245f},
      {ObjectKind::Glass, 0.65f, 0.73f, 0.16f},
      {ObjectKind::Empty, 0.5f, 0.5f, 0.81f}},
     {-1, 0},
     {false, 0.8f, 0.55f, 0.62f, 0.55f, false},
     {true, 0.71f, 1.0f, 0.49f, 0.81f},
     {true, 0.5f, 0.64f, RadioSource::Wire, 0.055f, 0.6f}},
    {"ARC LIGHT",
     {Water::Surf, 0.34f, 0.51f, 0.224f, 0.335f, 0.37f, 0.69f, 0.32f, 0.3f, 0.0f},
     {{ObjectKind::Glass, 0.32f, 0.696f, 0.29f},
      {ObjectKind::Pulse, 0.68f, 0.55f, 0.15f},
      {ObjectKind::Empty, 0.5f, 0.5f, 0.81f}},
     {1, 1},
     {true, 0.82f, 0.5f, 0.32f, 0.43f, false},
     {true, 0.6f, 0.8f, 0.58f, 0.64f},
     {false, 0.5f, 0.5f, RadioSource::Brass, 0.0f, 1.0f}},
    {"SEA OF CLOUDS",
     {Water::Mist, 0.32f, 0.38f, 0.79f, 0.79f, 0.76f, 0.42f, 0.34f, 0.22f, 0.0f},
     {{ObjectKind::Core, 0.495f, 0.74f, 0.57f},
      {ObjectKind::Glass, 0.87f, 0.21f, 0.075f},
      {ObjectKind::Empty, 0.5f, 0.5f, 0.81f}},
     {-1, 0},
     {true, 0.105f, 0.19f, 0.26f, 0.46f, true},
     {true, 0.62f, 0.235f, 0.33f, 0.51f},
     {true, 0.42f, 0.44f, RadioSource::Vowel, 0.86f, 0.46f}},
    {"SNOWLIGHT",
     {Water::Ice, 0.53f, 0.08f, 0.15f, 0.54f, 0.6f, 0.94f, 0.5f, 0.18f, 0.0f},
     {{ObjectKind::Glass, 0.68f, 0.39f, 0.23f},
      {ObjectKind::Core, 0.29f, 0.65f, 0.116f},
      {ObjectKind::Empty, 0.5f, 0.5f, 0.81f}},
     {-1, 0},
     {true, 0.235f, 0.18f, 0.3f, 0.49f, false},
     {false, 0.22f, 0.24f, 0.54f, 0.82f},
     {true, 0.51f, 0.51f, RadioSource::Brass, 0.21f, 0.42f}},
    {"DISTANT CHOIR",
     {Water::Lagoon, 0.42f, 0.22f, 0.65f, 0.82f, 0.81f, 0.76f, 0.43f, 0.69f, 0.0f},
     {{ObjectKind::Core, 0.32f, 0.48f, 0.44f},
      {ObjectKind::Core, 0.7f, 0.68f, 0.45f},
      {ObjectKind::Empty, 0.5f, 0.5f, 0.81f}},
     {-1, 0},
     {true, 0.84f, 0.25f, 0.29f, 0.57f, true},
     {false, 0.19f, 0.15f, 0.8f, 0.82f},
     {false, 0.5f, 0.5f, RadioSource::Brass, 0.0f, 1.0f}},
    {"SOUNDING",
     {Water::Lake, 0.73f, 0.37f, 0.107f, 0.3f, 0.42f, 0.9f, 0.48f, 0.56f, 0.026f},
     {{ObjectKind::Bass, 0.49f, 0.79f, 0.66f},
      {ObjectKind::Pulse, 0.23f, 0.45f, 0.37f},
      {ObjectKind::Glass, 0.71f, 0.55f, 0.48f}},
     {1, 1},
     {true, 0.85f, 0.5f, 0.54f, 0.58f, false},
     {false, 0.69f, 0.31f, 0.38f, 0.82f},
     {false, 0.5f, 0.5f, RadioSource::Brass, 0.0f, 1.0f}},
};

// Stretch choices of the main path: 0 "x1", 1 "x2", 2 "x4"; bars choices 4 "8", 5 "16".
const PresetPath kPresetPaths[] = {
    {1, PresetPathPlace::Candle, 0, 5, candle1},
    {2, PresetPathPlace::Main, 10, 1, main2},
    {2, PresetPathPlace::Radio, 0, 5, radio2},
    {3, PresetPathPlace::Main, 2, 2, main3},
    {5, PresetPathPlace::Candle, 0, 4, candle5},
    {6, PresetPathPlace::Main, 3, 1, main6},
    {8, PresetPathPlace::Main, 2, 0, main8},
    {8, PresetPathPlace::Candle, 0, 4, candle8},
    {9, PresetPathPlace::Main, 10, 1, main9},
    {10, PresetPathPlace::Main, 1, 0, main10},
    {10, PresetPathPlace::Candle, 0, 5, candle10},
    {11, PresetPathPlace::Candle, 0, 5, candle11},
    {11, PresetPathPlace::Radio, 0, 5, radio11},
    {13, PresetPathPlace::Main, 2, 1, main13},
    {14, PresetPathPlace::Main, 2, 2, main14},
    {14, PresetPathPlace::Candle, 0, 4, candle14},
    {14, PresetPathPlace::Radio, 0, 5, radio14},
    {15, PresetPathPlace::Main, 10, 2, main15},
    {16, PresetPathPlace::Main, 1, 1, main16},
    {16, PresetPathPlace::Own, 3, 5, own16},
    {17, PresetPathPlace::Main, 4, 1, main17},
};

// Counted here because the header declares the array without a size, so other sources can't use
// sizeof on it. A new row in the table is picked up without further changes.
const int kPresetPathCount = static_cast<int>(sizeof(kPresetPaths) / sizeof(kPresetPaths[0]));

} // namespace lake
