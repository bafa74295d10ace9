// Pieces of the LAKE background that tests and other painters name.
#pragma once

#include <cstdint>

namespace lake {

// Mountain ranges 0 (far), 1, 2 (near): colours at their crest and at their foot.
inline constexpr std::uint32_t kLakeRangeTop[3] = {0x976099, 0x544787, 0x292F64};
inline constexpr std::uint32_t kLakeRangeFoot[3] = {0x754F88, 0x413973, 0x182349};

// The LAKE sky at (x, y), rows 28..104: 34 dithered bands from deep blue to peach.
std::uint32_t lakeSkyColour(int x, int y);

} // namespace lake
