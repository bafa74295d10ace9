// Text in the 5 x 7 bitmap font, plain or bold, and its double-size title form.
#include <algorithm>

#include "render/font5x7.h"
#include "render/renderer.h"

namespace lake {

// Walks the string with a 64-bit pen, so positions near the int limits cannot overflow, and clips
// to the canvas, so text may start or end outside it.
void Renderer::drawText(int x, int y, std::string_view text, std::uint32_t colour, int spacing, bool bold) {
    const int run = bold ? 2 : 1;
    long long pen = x;
    for (char ch : text) {
        if (const std::uint8_t* glyph = fontGlyph(static_cast<unsigned char>(ch))) {
            for (int k = 0; k < kGlyphHeight; ++k) {
                const long long row = static_cast<long long>(y) + k;
                if (row < 0 || row >= kCanvasHeight)
                    continue;
                for (int c = 0; c < kGlyphWidth; ++c) {
                    // Bit 4 of a glyph row is the leftmost column, bit 0 the rightmost.
                    if (!(glyph[k] & (0x10 >> c)))
                        continue;
                    // Clips each run by itself: a bold run at -1 covers -1 and 0, so only pixel 0
                    // is written.
                    const long long xs = std::max<long long>(0, pen + c);
                    const long long xe = std::min<long long>(kCanvasWidth, pen + c + run);
                    for (long long px = xs; px < xe; ++px)
                        frame[row][px] = colour;
                }
            }
        }
        // Characters without a glyph still advance, and bold does not widen the step: at spacing 1
        // its extra column fills the gap.
        pen += kGlyphWidth + spacing;
    }
}

void Renderer::drawTextCentred(int cx, int y, std::string_view text, std::uint32_t colour) {
    // Half of the 6-pixel step per byte: 4 characters start 12 pixels left of cx.
    drawText(cx - 3 * static_cast<int>(text.size()), y, text, colour, 1, false);
}

void Renderer::drawTitleText(int x, int y, std::string_view text, std::uint32_t colour) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        // This test also keeps the table index below within 0..25.
        if (ch < 'A' || ch > 'Z')
            continue; // only capitals have a title form
        const std::uint8_t* glyph = kFontGlyphs[ch - 'A'];
        // Placed by index, so skipped characters leave a 16-pixel gap: in "A B", B starts at x +
        // 32.
        const long long left = static_cast<long long>(x) + 16 * static_cast<long long>(i);
        for (int k = 0; k < kGlyphHeight; ++k)
            for (int c = 0; c < kGlyphWidth; ++c)
                if (glyph[k] & (0x10 >> c))
                    for (int by = 0; by < 2; ++by)
                        for (int bx = 0; bx < 2; ++bx) {
                            const long long px = left + 2 * c + bx;
                            const long long py = static_cast<long long>(y) + 2 * k + by;
                            if (px >= 0 && px < kCanvasWidth && py >= 0 && py < kCanvasHeight)
                                frame[py][px] = colour;
                        }
    }
}

} // namespace lake
