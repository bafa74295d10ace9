/*
 * Opens, positions and measures an audio file through one set of functions with a body for Windows
 * and a body for other systems. Both bodies refuse the same input and report failure by a null
 * file or a false result, so callers need no platform checks. They differ in how the wide path
 * reaches the C library: directly on Windows, through a UTF-8 copy elsewhere. Measuring moves the
 * file position, so a caller must seek again before reading.
 */
#include "surface/sample_file.h"

#include <cstdint>
#ifndef _WIN32
#include <sys/types.h>
#endif

namespace lake {

#ifdef _WIN32

std::FILE* openSampleFile(const std::wstring& path) {
    // A name cut short by an embedded zero would open another file.
    if (path.find(L'\0') != std::wstring::npos)
        return nullptr;
    return _wfopen(path.c_str(), L"rb");
}

bool seekSampleFile(std::FILE* file, std::uint64_t pos) {
    // The limit is tested before the cast because a larger value would turn into a negative
    // offset; a refused position leaves the file untouched.
    return pos <= static_cast<std::uint64_t>(INT64_MAX) && _fseeki64(file, static_cast<__int64>(pos), SEEK_SET) == 0;
}

bool sampleFileLength(std::FILE* file, std::uint64_t& length) {
    if (_fseeki64(file, 0, SEEK_END) != 0)
        return false;
    const __int64 end = _ftelli64(file);
    if (end < 0)
        return false;
    // The caller's length is written only here, so it keeps its old value when either call fails.
    length = static_cast<std::uint64_t>(end);
    return true;
}

#else

namespace {

// wchar_t holds UTF-32 here; anything that is not a code point becomes U+FFFD.
std::string utf8(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        // Where wchar_t is signed, a negative value becomes a huge unsigned one here and falls
        // under the range test below.
        std::uint32_t c = static_cast<std::uint32_t>(wc);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // The lead byte takes the bits above the low six: U+00E9 gives 0xC0 | 3 = 0xC3, then
            // 0x80 | 0x29 = 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

std::FILE* openSampleFile(const std::wstring& path) {
    // A name cut short by an embedded zero would open another file.
    if (path.find(L'\0') != std::wstring::npos)
        return nullptr;
    return std::fopen(utf8(path).c_str(), "rb");
}

bool seekSampleFile(std::FILE* file, std::uint64_t pos) {
    return pos <= static_cast<std::uint64_t>(INT64_MAX) && fseeko(file, static_cast<off_t>(pos), SEEK_SET) == 0;
}

bool sampleFileLength(std::FILE* file, std::uint64_t& length) {
    if (fseeko(file, 0, SEEK_END) != 0)
        return false;
    const off_t end = ftello(file);
    if (end < 0)
        return false;
    length = static_cast<std::uint64_t>(end);
    return true;
}

#endif

} // namespace lake
