// Golden pictures: a region of a canvas compared exactly with a reference image stored
// under tests/golden/<name>.png. For integer drawing only, where every pixel is defined.
//
// - The pixels are compared in every build (the references are read without a library);
//   on a mismatch the actual picture (<name>.actual.png) and a difference image
//   (<name>.diff.png: differing pixels red, the rest a dimmed copy) are written into the
//   test output folder.
// - LAKE_UPDATE_GOLDEN=1 in the environment rewrites the reference instead of comparing
//   (natively, with libpng). Every reference also carries the hash of its pixels in a text
//   chunk ("lake-golden"), checked against its pixels, so a reference edited by hand shows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/renderer.h"

namespace lake::test {

// A rectangle of a canvas: columns x .. x + w - 1, rows y .. y + h - 1.
struct Region {
    int x, y, w, h;
};

// An image of 0x00RRGGBB pixels, row by row.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

// The region of a canvas of canvasWidth columns (top byte dropped); a region reaching past
// the canvas is an error of the test and gives an empty image.
Image cropCanvas(const std::uint32_t* canvas, int canvasWidth, int canvasHeight, Region region);

// FNV-1a (64 bits) over the size and the RGB bytes of every pixel, as 16 hex digits.
std::string imageHash(const Image& image);

// Reads a PNG written by writeGoldenPng (8-bit RGB); false when the file is not such a PNG.
bool readGoldenPng(const std::string& path, Image& out);
// Writes an 8-bit RGB PNG carrying the image's hash in a "lake-golden" text chunk.
bool writeGoldenPng(const std::string& path, const Image& image);
// The hash stored in a golden PNG's text chunk (plain file reading, no libpng); empty when
// the file cannot be read or has none.
std::string storedGoldenHash(const std::string& path);

// Compares (or, with LAKE_UPDATE_GOLDEN=1, rewrites) the reference at referencePath;
// pictures of a mismatch go into outputDir.
::testing::AssertionResult compareGolden(const Image& actual, const std::string& referencePath,
                                         const std::string& outputDir, const std::string& name);

#if defined(LAKE_SOURCE_DIR) && defined(LAKE_TEST_OUTPUT)
// The usual form in a test: EXPECT_TRUE(matchesGolden(*renderer, "top_bar", {0, 0, 600, 28})).
inline ::testing::AssertionResult matchesGolden(const std::uint32_t* canvas, int canvasWidth, int canvasHeight,
                                                const std::string& name, Region region) {
    return compareGolden(cropCanvas(canvas, canvasWidth, canvasHeight, region),
                         std::string(LAKE_SOURCE_DIR) + "/tests/golden/" + name + ".png", LAKE_TEST_OUTPUT, name);
}
inline ::testing::AssertionResult matchesGolden(const Renderer& r, const std::string& name, Region region) {
    return matchesGolden(&r.frame[0][0], kCanvasWidth, kCanvasHeight, name, region);
}
#endif

} // namespace lake::test
