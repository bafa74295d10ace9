// Reading an audio file from anywhere on disk: opening a wide path, and 64-bit file
// positions (a long is 32 bits on Windows, so fseek and ftell stop at 2 GB there).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace lake {

// The file at path opened for binary reading, or null. On Windows through _wfopen; elsewhere
// the path is encoded as UTF-8.
std::FILE* openSampleFile(const std::wstring& path);
// Seeks to pos bytes from the start.
bool seekSampleFile(std::FILE* file, std::uint64_t pos);
// The file's length in bytes (leaves the position at the end).
bool sampleFileLength(std::FILE* file, std::uint64_t& length);

} // namespace lake
