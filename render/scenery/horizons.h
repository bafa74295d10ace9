// Tables of the horizons that tests and painters name.
#pragma once

#include <cstdint>

namespace lake {

// ICE: the columns of the snow-laden spruces, in drawing order.
inline constexpr int kIceSpruceColumns[15] = {4, 21, 34, 41, 57, 79, 147, 157, 463, 521, 543, 552, 563, 576, 596};

// MIST: the colours of ridge 0 (far), 1 and 2 (near), and the columns of the tall spruces.
inline constexpr std::uint32_t kMistRidgeColours[3] = {0x71668A, 0x40516A, 0x18394A};
inline constexpr int kMistTreeColumns[9] = {4, 29, 44, 63, 79, 518, 555, 566, 595};

// One call of Renderer::paintHill.
struct HillSpec {
    int cx, base, halfWidth, height;
    bool arch;
    std::uint32_t dark, light;
};

// DEEP SEA's four dark hills and SURF's six sunlit ones (the fourth carries the sea arch,
// the last stands in the water), in drawing order.
inline constexpr HillSpec kDeepSeaHills[4] = {
    {573, 105, 66, 33, false, 0x070D29, 0x484883},
    {476, 105, 19, 21, false, 0x070D29, 0x4C508B},
    {451, 105, 9, 9, false, 0x070D29, 0x4C508B},
    {25, 105, 81, 12, false, 0x101539, 0x56569A},
};
inline constexpr HillSpec kSurfHills[6] = {
    {1, 105, 150, 71, false, 0x181632, 0xCF5756},
    {165, 105, 33, 22, false, 0x312040, 0xDA5853},
    {581, 105, 97, 45, false, 0x161530, 0xDB4C49},
    {455, 105, 75, 49, true, 0x241839, 0xF97652},
    {355, 105, 14, 14, false, 0x372044, 0xD66A5E},
    {61, 112, 54, 23, false, 0x10132F, 0x723454},
};

// One call of Renderer::paintPalm.
struct PalmSpec {
    int x, base, height, dir;
    std::uint32_t colour;
};

// LAGOON's thirteen palms in drawing order: nine small ones on the treeline, four tall ones
// in front at the edges.
inline constexpr PalmSpec kLagoonPalms[13] = {
    {3, 103, 19, +1, 0x15213E},   {17, 103, 26, +1, 0x15213E},  {75, 103, 28, +1, 0x15213E},
    {92, 103, 24, +1, 0x15213E},  {139, 103, 27, +1, 0x15213E}, {462, 103, 27, -1, 0x15213E},
    {485, 103, 25, -1, 0x15213E}, {532, 103, 22, -1, 0x15213E}, {587, 103, 17, -1, 0x15213E},
    {23, 105, 54, +1, 0x081630},  {41, 105, 38, +1, 0x091734},  {594, 105, 63, -1, 0x0B1632},
    {578, 105, 43, -1, 0x0A1630},
};

class Renderer;

// Steps of the horizons that can be painted alone (the horizon painters call them in order).
// ICE: the ice runs hanging from the horizon and rising in the corners; the floes and cracks.
void paintIceRuns(Renderer& r);
void paintIceFloesAndCracks(Renderer& r);
// MIST: ridge L (0 far .. 2 near) with its spruces, then its fog.
void paintMistRidge(Renderer& r, int L);
void paintMistFog(Renderer& r, int L);
// SURF: the foam along the horizon and the spray at the edges.
void paintSurfFoam(Renderer& r);
// LAGOON: the edge treeline with the lit beach and its reflection; the glints on the water.
void paintLagoonShore(Renderer& r);
void paintLagoonGlints(Renderer& r);

} // namespace lake
