/*
 * Writes a packed 32-bit canvas through libpng one row at a time, using a single reusable buffer
 * of three bytes per pixel. Arguments are checked before the file is opened, and each failure path
 * after that releases the libpng structs and closes the file before it returns false. In a build
 * without libpng, or on Windows, the same two functions exist as stubs that return false.
 */
#include "tests/support/png_writer.h"

#if defined(LAKE_HAVE_PNG) && !defined(_WIN32)
#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace lake::test {

bool pngAvailable() { return true; }

bool writePng(const std::string& path, const std::uint32_t* pixels, int width, int height, const char* textKey,
              const std::string& textValue) {
    // Checked before fopen, because "wb" would empty an existing file even for a call that then
    // fails.
    if (!pixels || width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        // info is created only if png was, so its address is passed only when it exists.
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(file);
        return false;
    }
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
    // libpng reports errors by longjmp; nothing here needs unwinding but the file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::string value = textValue; // libpng takes the text by a non-const pointer
    if (textKey) {
        png_text text;
        std::memset(&text, 0, sizeof text);
        text.compression = PNG_TEXT_COMPRESSION_NONE;
        text.key = const_cast<char*>(textKey);
        text.text = value.data();
        text.text_length = value.size();
        png_set_text(png, info, &text, 1);
    }
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* src = pixels + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            // The casts keep the low byte: 0x00112233 gives 0x11, 0x22, 0x33, and the top byte
            // never reaches the row.
            row[3 * x + 0] = static_cast<png_byte>(src[x] >> 16);
            row[3 * x + 1] = static_cast<png_byte>(src[x] >> 8);
            row[3 * x + 2] = static_cast<png_byte>(src[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // fclose flushes what stdio still buffers, so a failed last write shows up only here.
    return std::fclose(file) == 0;
}

} // namespace lake::test

#else

namespace lake::test {

bool pngAvailable() { return false; }

bool writePng(const std::string&, const std::uint32_t*, int, int, const char*, const std::string&) { return false; }

} // namespace lake::test

#endif
