// The 5 x 7 bitmap font of every text on the canvas: 53 characters, upper case only.
#pragma once

#include <cstdint>

namespace lake {

inline constexpr int kFontGlyphCount = 53;
inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;

// The drawable characters in glyph order.
extern const char kFontAlphabet[kFontGlyphCount + 1];
// Seven row bytes per glyph, top row first; bits 4..0 are columns left to right.
extern const std::uint8_t kFontGlyphs[kFontGlyphCount][kGlyphHeight];

// The glyph of a character, or null when the font has none (lower case, space, others).
const std::uint8_t* fontGlyph(unsigned char c);

} // namespace lake
