// The standalone window's client size from the screen size.
#include <gtest/gtest.h>

#include "standalone/client_size.h"

namespace {

TEST(StandaloneClientSize, KeepsTheAspectWithinTheScreen) {
    struct Case {
        int screenWidth, screenHeight;
        int width, height;
    };
    const Case cases[] = {
        {1920, 1080, 1200, 836}, // a = 1804, b = 1399: the 1200 cap
        {1366, 768, 951, 662},   // a = 1284, b = 951: the height decides
        {1280, 1024, 1200, 836}, // a = 1203
        {1024, 768, 951, 662},   // a = 962, b = 951
        {1024, 1400, 962, 670},  // a = 962.56 truncated: the width decides
        {800, 600, 710, 494},    // b = 710.5, 710 x 418 / 600 = 494.6
        {3840, 2160, 1200, 836},
    };
    for (const Case& c : cases) {
        const lake::ClientSize s = lake::standaloneClientSize(c.screenWidth, c.screenHeight);
        EXPECT_EQ(s.width, c.width) << c.screenWidth << "x" << c.screenHeight;
        EXPECT_EQ(s.height, c.height) << c.screenWidth << "x" << c.screenHeight;
    }
}

} // namespace
