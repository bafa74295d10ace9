// A small PNG reader and an uncompressed PNG writer that need no library, so that the
// Windows build (which has no libpng) can read golden references and write the pictures of
// a mismatch. The reader takes 8-bit RGB and RGBA images without interlacing, which is
// what the golden references are; everything it reads is size-checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lake::test {

// Decodes a PNG held in memory into 0x00RRGGBB pixels (alpha dropped). False for anything
// it does not take: another bit depth or colour type, interlacing, a damaged or truncated
// stream, more than 4096 pixels a side.
bool decodePng(const std::vector<std::uint8_t>& file, int& width, int& height, std::vector<std::uint32_t>& pixels);

// Reads and decodes a PNG file.
bool readPngFile(const std::string& path, int& width, int& height, std::vector<std::uint32_t>& pixels);

// Writes pixels (0x00RRGGBB, top byte ignored) as an RGB PNG with stored (uncompressed)
// deflate blocks: larger than a compressed file, but readable by any viewer.
bool writeStoredPng(const std::string& path, const std::uint32_t* pixels, int width, int height);

} // namespace lake::test
