/*
 * Turns canvas pixels back into characters by comparing 5 x 7 cells with the font table. glyphAt
 * and textAt collect the ink of a cell and look for a glyph with the same rows, while hasTextAt
 * goes the other way and holds the pixels against the bits of the expected glyphs. findText joins
 * the two: glyphAt picks candidates and hasTextAt confirms them. The Renderer overloads work on
 * the start of its frame.
 */
#include "tests/support/canvas_text.h"

#include "render/canvas.h"
#include "render/font5x7.h"
#include "render/renderer.h"

namespace lake::test {

namespace {
bool inkAt(const std::uint32_t* pixels, int x, int y, Ink ink) {
    // Tested before the ink rule, since under notBackground a position off the canvas would
    // otherwise have to count as ink.
    if (x < 0 || x >= kCanvasWidth || y < 0 || y >= kCanvasHeight)
        return false;
    return ink.matches(pixels[x + kCanvasWidth * y]);
}

const std::uint32_t* pixelsOf(const Renderer& r) { return &r.frame[0][0]; }
} // namespace

char glyphAt(const std::uint32_t* pixels, int x, int y, Ink ink) {
    std::uint8_t rows[kGlyphHeight] = {};
    bool any = false;
    for (int k = 0; k < kGlyphHeight; ++k)
        for (int c = 0; c < kGlyphWidth; ++c)
            if (inkAt(pixels, x + c, y + k, ink)) {
                // Bit 0x10 is the leftmost column, as in the font rows: ink in columns 0 and 4
                // gives 0x11.
                rows[k] |= static_cast<std::uint8_t>(0x10 >> c);
                any = true;
            }
    if (!any)
        return ' ';
    for (int g = 0; g < kFontGlyphCount; ++g) {
        bool same = true;
        for (int k = 0; k < kGlyphHeight && same; ++k)
            same = kFontGlyphs[g][k] == rows[k];
        if (same)
            return kFontAlphabet[g];
    }
    return '\0';
}

std::string textAt(const std::uint32_t* pixels, int x, int y, Ink ink, int maxChars, int spacing) {
    std::string out;
    for (int i = 0; i < maxChars; ++i) {
        // At spacing 1 the cells start 6 pixels apart; the gap columns between them are not read.
        const char c = glyphAt(pixels, x + i * (kGlyphWidth + spacing), y, ink);
        out.push_back(c == '\0' ? '~' : c);
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::string textAt(const Renderer& r, int x, int y, Ink ink, int maxChars, int spacing) {
    return textAt(pixelsOf(r), x, y, ink, maxChars, spacing);
}

bool hasTextAt(const std::uint32_t* pixels, int x, int y, std::string_view text, Ink ink, int spacing) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int left = x + static_cast<int>(i) * (kGlyphWidth + spacing);
        const std::uint8_t* glyph = fontGlyph(static_cast<unsigned char>(text[i]));
        for (int k = 0; k < kGlyphHeight; ++k)
            for (int c = 0; c < kGlyphWidth; ++c) {
                // A character without a glyph wants a blank cell.
                const bool want = glyph && (glyph[k] & (0x10 >> c));
                if (inkAt(pixels, left + c, y + k, ink) != want)
                    return false;
            }
    }
    return true;
}

bool hasTextAt(const Renderer& r, int x, int y, std::string_view text, Ink ink, int spacing) {
    return hasTextAt(pixelsOf(r), x, y, text, ink, spacing);
}

std::vector<TextHit> findText(const Renderer& r, std::string_view text, Ink ink, int y0, int y1) {
    std::vector<TextHit> hits;
    if (text.empty())
        return hits;
    // A negative y0 starts at row 0; y1 is inclusive.
    for (int y = y0 < 0 ? 0 : y0; y <= y1 && y < kCanvasHeight; ++y)
        for (int x = 0; x < kCanvasWidth; ++x) {
            // Cheap pre-check on the first glyph's top-left ink pixel region.
            if (glyphAt(pixelsOf(r), x, y, ink) != text[0])
                continue;
            if (hasTextAt(r, x, y, text, ink))
                hits.push_back({x, y});
        }
    return hits;
}

} // namespace lake::test
