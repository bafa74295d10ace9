/*
 * Compares a cropped picture pixel for pixel with a stored PNG and reports the outcome as a test
 * assertion. cropCanvas makes the Image, and compareGolden either rewrites the reference or loads
 * it and checks its stored hash, then its size, then its pixels. The hash ties the two paths
 * together: writeGoldenPng puts imageHash into a text chunk, and storedGoldenHash finds it again
 * by walking the chunks of the file. Mismatch pictures are written before the failure is returned,
 * so the message can name them.
 */
#include "tests/support/golden.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/png_codec.h"
#include "tests/support/png_writer.h"

namespace lake::test {

namespace {

constexpr char kHashKey[] = "lake-golden";

// Exactly "1" asks for a rewrite; an unset variable or another value such as "0" or "yes" leaves
// the comparison on.
bool updateRequested() {
    const char* v = std::getenv("LAKE_UPDATE_GOLDEN");
    return v && std::strcmp(v, "1") == 0;
}

// Differing pixels red, the rest a dimmed copy of the actual picture.
Image differenceImage(const Image& actual, const Image& reference) {
    Image d = actual;
    for (std::size_t i = 0; i < d.pixels.size(); ++i) {
        // The index test makes pixels beyond the end of a shorter reference count as different
        // instead of reading past it.
        const bool same = i < reference.pixels.size() && reference.pixels[i] == actual.pixels[i];
        // The shift quarters all three channels at once, and the mask removes the bits that slid
        // in from the channel above: 0xFF8040 becomes 0x3FE010 and then 0x3F2010.
        d.pixels[i] = same ? (actual.pixels[i] >> 2) & 0x3F3F3Fu : 0xFF0000u;
    }
    return d;
}

// A file that cannot be opened gives the same empty result as an empty one; the caller's signature
// check turns both down.
std::vector<unsigned char> readFile(const std::string& path) {
    std::vector<unsigned char> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return bytes;
    unsigned char buffer[4096];
    std::size_t n;
    // References are small; a file past 16 MB is not one of ours.
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0 && bytes.size() < (16u << 20))
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    return bytes;
}

// The pictures of a mismatch: compressed with libpng where it is, else stored blocks.
bool writePicture(const std::string& path, const std::uint32_t* pixels, int width, int height) {
    return pngAvailable() ? writePng(path, pixels, width, height) : writeStoredPng(path, pixels, width, height);
}

std::uint32_t bigEndian32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

} // namespace

// A region may touch the right and bottom edges but not pass them: x 590 with w 10 fits a canvas
// of 600 columns, w 11 gives the empty image that compareGolden reports.
Image cropCanvas(const std::uint32_t* canvas, int canvasWidth, int canvasHeight, Region region) {
    Image img;
    if (!canvas || region.w <= 0 || region.h <= 0 || region.x < 0 || region.y < 0 ||
        region.x + region.w > canvasWidth || region.y + region.h > canvasHeight)
        return img;
    img.width = region.w;
    img.height = region.h;
    img.pixels.resize(static_cast<std::size_t>(region.w) * region.h);
    for (int y = 0; y < region.h; ++y)
        for (int x = 0; x < region.w; ++x)
            img.pixels[static_cast<std::size_t>(y) * region.w + x] =
                canvas[static_cast<std::size_t>(region.y + y) * canvasWidth + region.x + x] & 0xFFFFFFu;
    return img;
}

std::string imageHash(const Image& image) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    auto feed = [&h](std::uint8_t b) {
        h ^= b;
        h *= 0x100000001B3ull;
    };
    // The size goes in first, low byte first, so that a 2 x 3 and a 3 x 2 picture with the same
    // pixel sequence get different hashes. Changing the order of the bytes fed here would
    // invalidate the hashes in existing references.
    for (int v : {image.width, image.height})
        for (int k = 0; k < 4; ++k)
            feed(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k)));
    for (std::uint32_t px : image.pixels) {
        feed(static_cast<std::uint8_t>(px >> 16));
        feed(static_cast<std::uint8_t>(px >> 8));
        feed(static_cast<std::uint8_t>(px));
    }
    // Sixteen digits and the terminating 0; leading zeros are kept, so the text has a fixed
    // length.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

std::string storedGoldenHash(const std::string& path) {
    const std::vector<unsigned char> bytes = readFile(path);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0)
        return {};
    // at never passes the end of the file: a length is accepted only if the chunk's 12 bytes of
    // framing and its data fit in what remains, so the unsigned subtractions cannot wrap.
    std::size_t at = 8;
    // Each chunk: length, type, data, CRC; every size is checked against what remains.
    while (bytes.size() - at >= 12) {
        const std::uint32_t length = bigEndian32(&bytes[at]);
        if (length > bytes.size() - at - 12)
            return {};
        const unsigned char* type = &bytes[at + 4];
        const unsigned char* data = &bytes[at + 8];
        // sizeof kHashKey is 12, eleven letters and the 0 that separates key from text in a tEXt
        // chunk. A chunk of length 28 therefore leaves the 16 digits of the hash.
        if (std::memcmp(type, "tEXt", 4) == 0 && length > sizeof kHashKey &&
            std::memcmp(data, kHashKey, sizeof kHashKey) == 0) // the key and its terminating 0
            return std::string(reinterpret_cast<const char*>(data) + sizeof kHashKey, length - sizeof kHashKey);
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
        at += 12 + static_cast<std::size_t>(length);
    }
    return {};
}

bool readGoldenPng(const std::string& path, Image& out) {
    return readPngFile(path, out.width, out.height, out.pixels);
}

bool writeGoldenPng(const std::string& path, const Image& img) {
    // The pixel count must match the size, because writePng gets a bare pointer and the two sides.
    if (img.width <= 0 || img.height <= 0 || img.pixels.size() != static_cast<std::size_t>(img.width) * img.height)
        return false;
    return writePng(path, img.pixels.data(), img.width, img.height, kHashKey, imageHash(img));
}

::testing::AssertionResult compareGolden(const Image& actual, const std::string& referencePath,
                                         const std::string& outputDir, const std::string& name) {
    if (actual.pixels.empty())
        return ::testing::AssertionFailure() << name << ": the region lies outside the canvas";
    const std::string actualPath = outputDir + "/" + name + ".actual.png";
    // In update mode the old reference is not read at all, and a failed write fails the test.
    if (updateRequested()) {
        if (!writeGoldenPng(referencePath, actual))
            return ::testing::AssertionFailure() << name << ": cannot write " << referencePath
                                                 << " (references are written natively, with libpng)";
        std::printf("golden %s rewritten\n", name.c_str());
        return ::testing::AssertionSuccess();
    }
    Image reference;
    if (!readGoldenPng(referencePath, reference)) {
        writePicture(actualPath, actual.pixels.data(), actual.width, actual.height);
        return ::testing::AssertionFailure() << name << ": no reference " << referencePath
                                             << " (LAKE_UPDATE_GOLDEN=1 writes it); the picture is in " << actualPath;
    }
    // The hash a reference carries names its pixels; one edited by hand must keep it true.
    if (storedGoldenHash(referencePath) != imageHash(reference))
        return ::testing::AssertionFailure() << name << ": the hash stored in " << referencePath
                                             << " does not match its pixels (LAKE_UPDATE_GOLDEN=1 rewrites it)";
    // Must come before the pixel loop, which uses one index for both pictures.
    if (reference.width != actual.width || reference.height != actual.height) {
        writePicture(actualPath, actual.pixels.data(), actual.width, actual.height);
        return ::testing::AssertionFailure() << name << ": reference is " << reference.width << " x "
                                             << reference.height << ", the picture " << actual.width << " x "
                                             << actual.height << "; the picture is in " << actualPath;
    }
    std::size_t differing = 0, first = 0;
    // differing++ runs only for unequal pixels, so first keeps the index of the earliest one while
    // the count goes on.
    for (std::size_t i = 0; i < actual.pixels.size(); ++i)
        if (actual.pixels[i] != reference.pixels[i] && differing++ == 0)
            first = i;
    if (differing == 0)
        return ::testing::AssertionSuccess();
    const std::string diffPath = outputDir + "/" + name + ".diff.png";
    writePicture(actualPath, actual.pixels.data(), actual.width, actual.height);
    const Image diff = differenceImage(actual, reference);
    writePicture(diffPath, diff.pixels.data(), diff.width, diff.height);
    char where[96];
    // Pixels lie row by row, so the remainder is the column and the quotient the row: index 1300
    // at width 600 is (100, 2).
    std::snprintf(where, sizeof where, "first at (%d, %d): 0x%06X, reference 0x%06X",
                  static_cast<int>(first % actual.width), static_cast<int>(first / actual.width),
                  actual.pixels[first], reference.pixels[first]);
    return ::testing::AssertionFailure() << name << ": " << differing << " pixels differ, " << where << "; see "
                                         << actualPath << " and " << diffPath;
}

} // namespace lake::test
