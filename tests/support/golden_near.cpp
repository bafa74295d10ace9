/*
 * Compares a picture with its reference while allowing small channel differences and a limited
 * number of larger ones. compareGoldenNear reads the reference with readPngFile and, once the
 * sizes agree, sorts the pixels into equal, within tolerance and beyond it, drawing the difference
 * image in the same pass. Only the count beyond the tolerance decides the result. The two limits
 * usually come from toolchainTolerance, which is fixed when the code is compiled.
 */
#include "tests/support/golden_near.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/png_codec.h"
#include "tests/support/png_writer.h"

namespace lake::test {

namespace {

bool updateRequested() {
    const char* v = std::getenv("LAKE_UPDATE_GOLDEN");
    return v && std::strcmp(v, "1") == 0;
}

// A picture for a person: compressed where libpng is there, stored otherwise.
void writePicture(const std::string& path, const Image& img) {
    // The result of writePng selects the fallback, so the stored form is also tried when the
    // compressed write fails for another reason.
    if (!writePng(path, img.pixels.data(), img.width, img.height))
        writeStoredPng(path, img.pixels.data(), img.width, img.height);
}

// The largest difference of the three colour channels, not their sum; the top byte is ignored.
// 0x102030 against 0x112E30 differs by 1, 14 and 0, which gives 14.
int channelDistance(std::uint32_t a, std::uint32_t b) {
    int d = 0;
    for (int s : {0, 8, 16})
        d = std::max(d, std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)));
    return d;
}

} // namespace

GoldenTolerance toolchainTolerance() {
#ifdef _WIN32
    return {1, 64};
#else
    return {0, 8};
#endif
}

::testing::AssertionResult compareGoldenNear(const Image& actual, const std::string& referencePath,
                                             const std::string& outputDir, const std::string& name,
                                             GoldenTolerance tolerance) {
    if (actual.pixels.empty())
        return ::testing::AssertionFailure() << name << ": the region lies outside the canvas";
    const std::string actualPath = outputDir + "/" + name + ".actual.png";
    // A rewrite that fails does not end the test here: control falls through to the ordinary
    // comparison with the reference already on disk.
    if (updateRequested() && writeGoldenPng(referencePath, actual)) {
        std::printf("golden %s rewritten\n", name.c_str());
        return ::testing::AssertionSuccess();
    }
    Image reference;
    if (!readPngFile(referencePath, reference.width, reference.height, reference.pixels)) {
        writePicture(actualPath, actual);
        return ::testing::AssertionFailure() << name << ": no readable reference " << referencePath
                                             << " (LAKE_UPDATE_GOLDEN=1 writes it natively); the picture is in "
                                             << actualPath;
    }
    // Equal sizes are needed before the loop below, which indexes both pictures alike.
    if (reference.width != actual.width || reference.height != actual.height) {
        writePicture(actualPath, actual);
        return ::testing::AssertionFailure() << name << ": reference is " << reference.width << " x " << reference.height
                                             << ", the picture " << actual.width << " x " << actual.height
                                             << "; the picture is in " << actualPath;
    }
    std::size_t beyond = 0, within = 0, first = 0;
    int worst = 0;
    // Starts as a copy to get the size; the loop then replaces every pixel.
    Image diff = actual;
    for (std::size_t i = 0; i < actual.pixels.size(); ++i) {
        const int d = channelDistance(actual.pixels[i], reference.pixels[i]);
        worst = std::max(worst, d);
        // The limit itself is still allowed: with channel 1, a distance of 1 is counted as within
        // and 2 as beyond.
        if (d > tolerance.channel) {
            if (beyond++ == 0)
                first = i;
            diff.pixels[i] = 0xFF0000;
        } else if (d > 0) {
            ++within;
            diff.pixels[i] = 0xFFFF00;
        } else {
            diff.pixels[i] = (actual.pixels[i] >> 2) & 0x3F3F3Fu;
        }
    }
    // The allowed number is inclusive too, so with {0, 8} eight differing pixels pass and nine
    // fail. Pixels within the channel tolerance are unlimited and merely printed, which keeps a
    // drift visible in a passing run.
    if (beyond <= static_cast<std::size_t>(tolerance.pixels)) {
        if (beyond + within > 0)
            std::printf("golden %s: %zu pixels within tolerance, %zu beyond (at most %d allowed)\n", name.c_str(),
                        within, beyond, tolerance.pixels);
        return ::testing::AssertionSuccess();
    }
    const std::string diffPath = outputDir + "/" + name + ".diff.png";
    writePicture(actualPath, actual);
    writePicture(diffPath, diff);
    char where[112];
    // worst covers the whole picture and need not belong to the pixel whose position is printed.
    std::snprintf(where, sizeof where, "first at (%d, %d): 0x%06X, reference 0x%06X; worst channel %d",
                  static_cast<int>(first % actual.width), static_cast<int>(first / actual.width), actual.pixels[first],
                  reference.pixels[first], worst);
    return ::testing::AssertionFailure() << name << ": " << beyond << " pixels differ by more than " << tolerance.channel
                                         << " (" << tolerance.pixels << " allowed), " << where << "; see " << actualPath
                                         << " and " << diffPath;
}

} // namespace lake::test
