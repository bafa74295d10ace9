// The golden-picture helper itself: a matching region passes, a changed pixel fails and
// leaves the picture and a difference image behind, and the stored hash is read safely.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/golden.h"
#include "tests/support/png_writer.h"

namespace lake {
namespace {

// Drives the golden-picture functions with small made-up canvases and hand-built byte files,
// following a picture from crop through hash and PNG writing to reading and comparison. The
// pictures and references made here go to LAKE_TEST_OUTPUT under golden_helper names. pattern
// supplies repeatable pixels, and fileExists shows that a failed comparison left its pictures
// behind. The last test builds one PNG text chunk byte by byte, then spoils copies of it in one
// way at a time.
bool fileExists(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f)
        std::fclose(f);
    return f != nullptr;
}

// The colours depend on the index alone, so each run sees the same picture. Setting the top byte
// to 0xFF makes a crop that forgets to mask it fail the colour checks.
std::vector<std::uint32_t> pattern(int w, int h) {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < px.size(); ++i)
        px[i] = hash32(static_cast<std::uint32_t>(i)) | 0xFF000000u; // the top byte is not colour
    return px;
}

TEST(GoldenHelper, CropsAndHashesOnlyColour) {
    const auto canvas = pattern(20, 10);
    const test::Image a = test::cropCanvas(canvas.data(), 20, 10, {3, 2, 5, 4});
    ASSERT_EQ(a.width, 5);
    ASSERT_EQ(a.height, 4);
    EXPECT_EQ(a.pixels[0], canvas[3 + 20 * 2] & 0xFFFFFFu);
    // The region is x, y, width, height. Pixel 19 is the last of 5 x 4, so it comes from column 3
    // + 4 = 7 and row 2 + 3 = 5.
    EXPECT_EQ(a.pixels[19], canvas[7 + 20 * 5] & 0xFFFFFFu);
    // Columns 16 to 20 would be needed, but the last one is 19. Such a region gives no pixels at
    // all instead of a narrower picture.
    EXPECT_TRUE(test::cropCanvas(canvas.data(), 20, 10, {16, 0, 5, 1}).pixels.empty()) << "past the right edge";
    EXPECT_TRUE(test::cropCanvas(canvas.data(), 20, 10, {0, -1, 5, 1}).pixels.empty());
    // The same colours give the same hash; the size takes part.
    test::Image b = a;
    EXPECT_EQ(test::imageHash(a), test::imageHash(b));
    EXPECT_EQ(test::imageHash(a).size(), 16u);
    // 10 x 2 holds the same 20 pixels as 5 x 4, so only the width and height can change the hash.
    b.width = 10;
    b.height = 2;
    EXPECT_NE(test::imageHash(a), test::imageHash(b));
}

TEST(GoldenHelper, ComparesWithAStoredReference) {
    if (!test::pngAvailable())
        GTEST_SKIP() << "no PNG writer in this build";
    if (std::getenv("LAKE_UPDATE_GOLDEN"))
        GTEST_SKIP() << "references are being rewritten";
    const std::string dir = LAKE_TEST_OUTPUT;
    const std::string reference = dir + "/golden_helper_reference.png";
    const auto canvas = pattern(30, 12);
    const test::Image img = test::cropCanvas(canvas.data(), 30, 12, {0, 0, 30, 12});
    ASSERT_TRUE(test::writeGoldenPng(reference, img));
    EXPECT_EQ(test::storedGoldenHash(reference), test::imageHash(img));
    test::Image back;
    ASSERT_TRUE(test::readGoldenPng(reference, back));
    EXPECT_EQ(back.pixels, img.pixels);

    EXPECT_TRUE(test::compareGolden(img, reference, dir, "golden_helper_same"));
    test::Image changed = img;
    // Flips the lowest green bit, the smallest possible change to that channel. In a picture 30
    // wide, index 7 is (7, 0), the position expected in the message.
    changed.pixels[7] ^= 0x000100u;
    // A difference image left by an earlier run would satisfy the existence check below.
    std::remove((dir + "/golden_helper_changed.diff.png").c_str());
    const ::testing::AssertionResult r = test::compareGolden(changed, reference, dir, "golden_helper_changed");
    EXPECT_FALSE(r);
    EXPECT_NE(std::string(r.message()).find("1 pixels differ, first at (7, 0)"), std::string::npos) << r.message();
    EXPECT_TRUE(fileExists(dir + "/golden_helper_changed.actual.png"));
    EXPECT_TRUE(fileExists(dir + "/golden_helper_changed.diff.png"));
    EXPECT_FALSE(test::compareGolden(img, dir + "/no_such_reference.png", dir, "golden_helper_missing"));
}

TEST(GoldenHelper, StoredHashOfDamagedFilesIsEmpty) {
    const std::string dir = LAKE_TEST_OUTPUT;
    // ASSERT_NE returns from the lambda only, so the lambda has to return void. After a failure
    // the test is marked as failed but carries on.
    auto write = [](const std::string& path, const std::vector<unsigned char>& bytes) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    };
    const std::vector<unsigned char> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> good = signature;
    // The zero byte ends the keyword. It is added as a char because a string literal would stop
    // there. The text is 11 + 1 + 16 = 28 bytes, which fits the last byte of the big-endian
    // length.
    const std::string text = std::string("lake-golden") + '\0' + "0123456789abcdef";
    const unsigned char length[4] = {0, 0, 0, static_cast<unsigned char>(text.size())};
    good.insert(good.end(), length, length + 4);
    good.insert(good.end(), {'t', 'E', 'X', 't'});
    good.insert(good.end(), text.begin(), text.end());
    good.insert(good.end(), 4, 0); // CRC, not checked here
    write(dir + "/golden_helper_good.png", good);
    EXPECT_EQ(test::storedGoldenHash(dir + "/golden_helper_good.png"), "0123456789abcdef");
    // Cut short inside the chunk, or a length past the end of the file.
    std::vector<unsigned char> cut(good.begin(), good.end() - 10);
    // The whole file is 8 + 4 + 4 + 28 + 4 = 48 bytes. Dropping 10 removes the CRC and the last
    // six hash digits.
    write(dir + "/golden_helper_cut.png", cut);
    EXPECT_EQ(test::storedGoldenHash(dir + "/golden_helper_cut.png"), "");
    std::vector<unsigned char> huge = good;
    // Byte 8 is the high byte of the chunk length, so 28 becomes 0x7F00001C, far beyond these 48
    // bytes.
    huge[8] = 0x7F;
    write(dir + "/golden_helper_huge.png", huge);
    EXPECT_EQ(test::storedGoldenHash(dir + "/golden_helper_huge.png"), "");
    std::vector<unsigned char> notPng = good;
    notPng[1] = 'X';
    write(dir + "/golden_helper_notpng.png", notPng);
    EXPECT_EQ(test::storedGoldenHash(dir + "/golden_helper_notpng.png"), "");
    EXPECT_EQ(test::storedGoldenHash(dir + "/no_such_file.png"), "");
}

} // namespace
} // namespace lake
