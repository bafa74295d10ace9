// The 5 x 7 font: glyph pictures of the characters the system draws, pen advance, bold,
// clipping, the title form, and reading text back with the test kit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "render/font5x7.h"
#include "render/renderer.h"
#include "tests/support/canvas_text.h"

namespace lake {
namespace {

using test::Ink;

// Each call gives a canvas of its own, so ink from one case can't leak into the next. The tests
// count every non-zero pixel as ink and therefore need a new Renderer's frame to start all zero.
std::unique_ptr<Renderer> blank() { return std::make_unique<Renderer>(); }

// A glyph written as seven rows of five characters, '#' for ink.
struct Picture {
    char ch;
    const char* rows[7];
};

// Each entry needs exactly seven strings of at least five characters. A missing string would be a
// null pointer, which the comparison and the ink count both read through.
const Picture kPictures[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'N', {"#...#", "##..#", "##..#", "#.#.#", "#..##", "#..##", "#...#"}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
    {'.', {".....", ".....", ".....", ".....", ".....", "..##.", "..##."}},
    {'<', {"...#.", "..#..", ".#...", "#....", ".#...", "..#..", "...#."}},
    {'>', {".#...", "..#..", "...#.", "....#", "...#.", "..#..", ".#..."}},
    {'/', {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
    {'%', {"#...#", "#...#", "...#.", "..#..", ".#...", "#...#", "#...#"}},
    {':', {".....", "..#..", "..#..", ".....", "..#..", "..#..", "....."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {'(', {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."}},
    {')', {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."}},
    {'#', {".#.#.", ".#.#.", "#####", ".#.#.", "#####", ".#.#.", ".#.#."}},
    {'[', {".###.", ".#...", ".#...", ".#...", ".#...", ".#...", ".###."}},
    {']', {".###.", "...#.", "...#.", "...#.", "...#.", "...#.", ".###."}},
    {'*', {".....", "#.#.#", ".###.", "#####", ".###.", "#.#.#", "....."}},
    {'=', {".....", ".....", "#####", ".....", "#####", ".....", "....."}},
};

TEST(Font, GlyphPicturesDrawExactly) {
    for (const Picture& pic : kPictures) {
        auto r = blank();
        const char text[2] = {pic.ch, 0};
        r->drawText(40, 20, text, 0xE0F3FF, 1, false);
        // Comparing two truth values catches both a missing pixel and a surplus one. For 'A', row
        // 0 is ".###.", so columns 41 to 43 of canvas row 20 must have the colour and columns 40
        // and 44 must not.
        for (int k = 0; k < 7; ++k)
            for (int c = 0; c < 5; ++c)
                EXPECT_EQ(r->frame[20 + k][40 + c] == 0xE0F3FFu, pic.rows[k][c] == '#')
                    << "glyph '" << pic.ch << "' row " << k << " column " << c;
        // Nothing outside the 5 x 7 cell.
        int ink = 0;
        for (const auto& row : r->frame)
            for (std::uint32_t p : row)
                ink += p != 0;
        int want = 0;
        for (const char* row : pic.rows)
            want += static_cast<int>(std::count(row, row + 5, '#'));
        // The count covers the whole canvas, so stray ink beside a correct cell makes it too
        // large. 'A' has 3 + 2 + 2 + 5 + 2 + 2 + 2 = 18 ink pixels.
        EXPECT_EQ(ink, want) << pic.ch;
    }
}

TEST(Font, AlphabetIsCompleteAndUnambiguous) {
    EXPECT_EQ(std::strlen(kFontAlphabet), 53u);
    std::set<std::string> pictures;
    std::set<char> chars;
    for (int g = 0; g < kFontGlyphCount; ++g) {
        chars.insert(kFontAlphabet[g]);
        // The length is passed explicitly because an empty glyph row is a zero byte, which would
        // otherwise end the key early; ':' already starts with one.
        std::string key(reinterpret_cast<const char*>(kFontGlyphs[g]), 7);
        pictures.insert(key);
        bool any = false;
        for (int k = 0; k < 7; ++k) {
            // A row is five pixels wide, so only the low five bits may be set.
            EXPECT_EQ(kFontGlyphs[g][k] & ~0x1F, 0) << kFontAlphabet[g];
            any |= kFontGlyphs[g][k] != 0;
        }
        EXPECT_TRUE(any) << kFontAlphabet[g];
        // This compares addresses, not contents: the lookup must return the table's own row, and a
        // copy with equal bytes would fail.
        EXPECT_EQ(fontGlyph(static_cast<unsigned char>(kFontAlphabet[g])), kFontGlyphs[g]);
    }
    // With the length check above, this ties kFontGlyphCount to 53: fewer glyphs leave the set
    // short, and a 54th would add the string's terminator.
    EXPECT_EQ(chars.size(), 53u);
    EXPECT_EQ(pictures.size(), 53u) << "two characters share a picture and cannot be read back";
    // Characters without a glyph give null, among them the space and the terminator. The loop
    // variable is unsigned, so '\xE9' arrives as 233 even where char is signed.
    for (unsigned char c : {'a', 'z', ' ', ',', '\'', '"', '_', '@', '\0', '\xE9', '\xFF'})
        EXPECT_EQ(fontGlyph(c), nullptr) << static_cast<int>(c);
}

TEST(Font, TextsOfTheSystemReadBack) {
    // Water names, notes, values and messages as the screen shows them.
    const char* texts[] = {"LAKE", "DEEP SEA", "MIST", "ICE", "SURF", "LAGOON", "C#4", "D2", "STRENGTH 91%",
                           "1/2 BAR", "16 BARS", "120 BPM", "?", "HOLD", "NO AUDIO OUTPUT   /   CHECK YOUR AUDIO DEVICE",
                           "RADIO  /  ANALYZING SAMPLE", "(X) [Y] *=+-<>!:.", "0123456789"};
    for (const char* text : texts) {
        auto r = blank();
        r->drawText(3, 50, text, 0x64FFE1, 1, false);
        // The limit of 100 characters is longer than any of the texts, so equality also shows that
        // the blank cells after the last character add nothing to the result.
        EXPECT_EQ(test::textAt(*r, 3, 50, Ink::of(0x64FFE1), 100), text);
        EXPECT_TRUE(test::hasTextAt(*r, 3, 50, text, Ink::of(0x64FFE1)));
        // One pixel to the right must not match, which shows that the reader is exact about
        // position and the check above means something.
        EXPECT_FALSE(test::hasTextAt(*r, 4, 50, text, Ink::of(0x64FFE1)));
    }
}

TEST(Font, PenAdvancesOverEveryCharacter) {
    auto r = blank();
    r->drawText(10, 10, "a b", 0xFFFFFF, 1, false);
    // The canvas has to be still empty here, because the same renderer is drawn on again below.
    for (const auto& row : r->frame)
        for (std::uint32_t p : row)
            ASSERT_EQ(p, 0u);
    // Unknown characters still take their cell: "aXbY" puts X at +6, Y at +18.
    r->drawText(10, 10, "aXbY", 0xFFFFFF, 1, false);
    // Cells without ink read back as spaces, so the skipped 'a' and 'b' show up as gaps in front
    // of X and Y.
    EXPECT_EQ(test::textAt(*r, 10, 10, Ink::of(0xFFFFFF), 4), " X Y");
    auto ab = blank();
    ab->drawText(10, 10, "AB", 0xFFFFFF, 1, false);
    // The pen moves five glyph columns plus the spacing argument: 10 + 5 + 1 = 16 here, and 10 + 5
    // + 2 = 17 with spacing 2 below.
    EXPECT_TRUE(test::hasTextAt(*ab, 16, 10, "B", Ink::of(0xFFFFFF)));
    auto wide = blank();
    wide->drawText(10, 10, "AB", 0xFFFFFF, 2, false);
    EXPECT_TRUE(test::hasTextAt(*wide, 17, 10, "B", Ink::of(0xFFFFFF)));
}

TEST(Font, BoldWidensEveryStrokeByOnePixel) {
    auto r = blank();
    r->drawText(100, 100, "I", 0xFFFFFF, 2, true);
    // I = 0E 04 ...: top row columns 1..3 -> bold 1..4; stem column 2 -> 2..3.
    EXPECT_EQ(r->frame[100][100], 0u);
    for (int c = 101; c <= 104; ++c)
        EXPECT_EQ(r->frame[100][c], 0xFFFFFFu) << c;
    EXPECT_EQ(r->frame[100][105], 0u);
    // The stem must be exactly two pixels wide. Column 101 staying empty shows that bold adds its
    // pixel on the right, so the left edge of the text doesn't move.
    EXPECT_EQ(r->frame[103][101], 0u);
    EXPECT_EQ(r->frame[103][102], 0xFFFFFFu);
    EXPECT_EQ(r->frame[103][103], 0xFFFFFFu);
    EXPECT_EQ(r->frame[103][104], 0u);
}

TEST(Font, CentredTextStartsThreePixelsPerCharacterLeft) {
    auto r = blank();
    r->drawTextCentred(300, 40, "ABCDEFGHIJ", 0xFFFFFF);
    // Ten characters of 6 pixels are 60 wide, so the text starts at 300 - 30 = 270. The blank
    // column after the last glyph counts towards that width.
    EXPECT_TRUE(test::hasTextAt(*r, 270, 40, "ABCDEFGHIJ", Ink::of(0xFFFFFF)));
}

TEST(Font, TextIsCutAtTheRightEdgeAndAboveRowZero) {
    auto r = blank();
    r->drawText(596, -3, "M", 0xFFFFFF, 1, false);
    // M rows 3..6 land on canvas rows 0..3; columns 596..599 of 596..600.
    // Row 3 of M is 15: columns 0, 2, 4 -> 596, 598, (600 cut).
    EXPECT_EQ(r->frame[0][596], 0xFFFFFFu);
    EXPECT_EQ(r->frame[0][597], 0u);
    EXPECT_EQ(r->frame[0][598], 0xFFFFFFu);
    EXPECT_EQ(r->frame[0][599], 0u);
    EXPECT_EQ(r->frame[3][596], 0xFFFFFFu);
    // Row 3 holds the glyph's last row, so row 4 is empty. Text pushed down to row 0 instead of
    // being cut would reach as far as row 6.
    EXPECT_EQ(r->frame[4][596], 0u);
}

TEST(Font, TitleIsDoubleSizeOnSixteenPixels) {
    auto r = blank();
    r->drawTitleText(39, 6, "KESP", 0xFFFFFF);
    // Every title pixel is one font pixel doubled: sample the 2 x 2 blocks back.
    auto small = blank();
    small->drawText(0, 0, "K", 0xFFFFFF, 1, false);
    // Each letter is also drawn alone at normal size at the origin, and that picture is the
    // reference for its enlarged form.
    for (int letter = 0; letter < 4; ++letter) {
        auto one = blank();
        one->drawText(0, 0, std::string(1, "KESP"[letter]), 0xFFFFFF, 1, false);
        for (int k = 0; k < 7; ++k)
            for (int c = 0; c < 5; ++c) {
                const bool ink = one->frame[k][c] != 0;
                // For letter 2, row 6 and column 4, the block starts at column 39 + 32 + 8 = 79
                // and row 6 + 12 = 18. All four of its pixels must agree with the one small pixel.
                for (int by = 0; by < 2; ++by)
                    for (int bx = 0; bx < 2; ++bx)
                        EXPECT_EQ(r->frame[6 + 2 * k + by][39 + 16 * letter + 2 * c + bx] != 0, ink);
            }
    }
    // Columns 39..96 hold it all.
    for (int y = 0; y < 30; ++y) {
        // The last letter starts at 39 + 3 * 16 = 87 and is ten columns wide, so 96 is its last
        // column and 97 must be empty.
        EXPECT_EQ(r->frame[y][38], 0u);
        EXPECT_EQ(r->frame[y][97], 0u);
    }
}

TEST(Font, TitleSkipsAnythingButCapitals) {
    auto r = blank();
    // The '[' comes directly after 'Z' in ASCII and so tests the upper end of the range. The two
    // high bytes are negative where char is signed, which a lookup by letter offset has to reject
    // as well.
    r->drawTitleText(10, 10, "a1-\x80\xFF[", 0xFFFFFF);
    for (const auto& row : r->frame)
        for (std::uint32_t p : row)
            ASSERT_EQ(p, 0u);
    // A skipped letter keeps its 16-pixel place.
    auto gap = blank();
    gap->drawTitleText(10, 10, "a" "B", 0xFFFFFF);
    auto b = blank();
    b->drawTitleText(26, 10, "B", 0xFFFFFF);
    // The 'a' leaves no ink but moves the pen from 10 to 26, so both canvases must be identical in
    // every pixel.
    EXPECT_EQ(std::memcmp(gap->frame, b->frame, sizeof(gap->frame)), 0);
}

} // namespace
} // namespace lake
