// Writes a canvas as an RGB PNG for a person to look at. Available where libpng was found
// (LAKE_HAVE_PNG) in the native build; elsewhere writePng does nothing and returns false.
#pragma once

#include <cstdint>
#include <string>

namespace lake::test {

// pixels: width x height of 0x00RRGGBB (top byte ignored), row stride width. With a textKey,
// textValue goes into the file as an uncompressed text chunk under that key.
bool writePng(const std::string& path, const std::uint32_t* pixels, int width, int height,
              const char* textKey = nullptr, const std::string& textValue = {});

// Whether writePng can write files in this build.
bool pngAvailable();

} // namespace lake::test
