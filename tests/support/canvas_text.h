// Reads text back out of a canvas with the 5 x 7 font, so tests can assert what the screen
// says at a place. A glyph cell is read as the set of its 5 x 7 pixels that are "ink".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lake {
class Renderer;
}

namespace lake::test {

// What counts as ink: pixels equal to a colour, or pixels different from a background.
struct Ink {
    std::uint32_t colour;
    bool notEqual = false; // true: ink is every pixel != colour

    static Ink of(std::uint32_t c) { return {c, false}; }
    static Ink notBackground(std::uint32_t background) { return {background, true}; }
    bool matches(std::uint32_t pixel) const {
        const bool same = (pixel & 0xFFFFFFu) == (colour & 0xFFFFFFu);
        return notEqual ? !same : same;
    }
};

// The character whose glyph exactly covers the ink of the 5 x 7 cell at (x, y):
// ' ' for an empty cell, '\0' for ink that matches no glyph. Pixels outside the canvas
// count as blank. pixels: 600 x 418, row stride 600.
char glyphAt(const std::uint32_t* pixels, int x, int y, Ink ink);

// Reads up to maxChars cells from (x, y) on a pen advance of 5 + spacing; unknown cells
// read as '~'; trailing blanks are dropped.
std::string textAt(const std::uint32_t* pixels, int x, int y, Ink ink, int maxChars, int spacing = 1);
std::string textAt(const Renderer& r, int x, int y, Ink ink, int maxChars, int spacing = 1);

// Whether exactly `text` is drawn at (x, y) in plain text of the given spacing: every glyph
// pixel is ink and every other pixel of each glyph's 5 x 7 cell is not.
bool hasTextAt(const std::uint32_t* pixels, int x, int y, std::string_view text, Ink ink, int spacing = 1);
bool hasTextAt(const Renderer& r, int x, int y, std::string_view text, Ink ink, int spacing = 1);

struct TextHit {
    int x, y;
};
// Every place where `text` reads exactly (as hasTextAt), scanning rows y0..y1.
std::vector<TextHit> findText(const Renderer& r, std::string_view text, Ink ink, int y0 = 0, int y1 = 417);

} // namespace lake::test
