// Pixel maps of the fixed object icons: 29-column rows of palette letters ('.' transparent).
#pragma once

#include <cstdint>

namespace lake {

struct IconMap {
    int firstRow;              // map row of rows[0]
    int rowCount;
    const char* const* rows;   // 29 characters each; 'a' is palette[0]
    const std::uint32_t* palette;
};

// By icon kind: 1 BASS, 2 GLASS, 3 CORE, 4 PULSE, 5 ECHO, 7 FX lit, 8 RADIO.
extern const IconMap kIconBass, kIconGlass, kIconCore, kIconPulse, kIconEcho, kIconFxLit, kIconFxUnlit, kIconRadio;

} // namespace lake
