// Golden pictures compared with a small tolerance, for pictures where the C runtime's
// sinf, cosf and powf enter: the other toolchain may round a last bit differently, which
// can move a blend weight by one step or flip a threshold in a few pixels. The reference
// is read without libpng (tests/support/png_codec.h), so the Windows build compares pixels
// too; references are written natively with LAKE_UPDATE_GOLDEN=1, like those of golden.h.
// On a mismatch the picture (<name>.actual.png) and a difference image (<name>.diff.png:
// red beyond the tolerance, yellow within it, the rest a dimmed copy) go to the test output.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/golden.h"

namespace lake::test {

struct GoldenTolerance {
    int channel; // a pixel differs when a channel is off by more than this
    int pixels;  // how many pixels may differ
};

// The tolerance of this build: none in the channels and a few pixels natively, where the
// references are made; one step in the channels and a few dozen pixels on Windows.
GoldenTolerance toolchainTolerance();

::testing::AssertionResult compareGoldenNear(const Image& actual, const std::string& referencePath,
                                             const std::string& outputDir, const std::string& name,
                                             GoldenTolerance tolerance);

#if defined(LAKE_SOURCE_DIR) && defined(LAKE_TEST_OUTPUT)
inline ::testing::AssertionResult matchesGoldenNear(const std::uint32_t* canvas, const std::string& name, Region region,
                                                    GoldenTolerance tolerance = toolchainTolerance()) {
    return compareGoldenNear(cropCanvas(canvas, kCanvasWidth, kCanvasHeight, region),
                             std::string(LAKE_SOURCE_DIR) + "/tests/golden/" + name + ".png", LAKE_TEST_OUTPUT, name,
                             tolerance);
}
#endif

} // namespace lake::test
