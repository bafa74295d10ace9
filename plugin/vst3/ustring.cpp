/*
 * Copies, measures, formats and parses text in fixed-size buffers. The copy functions count size
 * in elements and treat a null source as empty text; they differ in whether they guarantee a
 * terminator and whether they clear the rest of the buffer. Number parsing narrows the leading
 * numeric characters to ASCII with numberPrefix and leaves the conversion to the C library. The
 * scan functions write their result only on success.
 */
#include "vst3/ustring.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "vst3/ipluginbase.h"

namespace Steinberg {

// Fills the whole field, with zeros after the text. A source of size or more characters leaves no
// terminator: "abcd" into 4 elements stores just the four letters.
void strncpy8(char8* dest, const char8* source, std::size_t size) {
    std::size_t i = 0;
    for (; source && i < size && source[i] != 0; ++i)
        dest[i] = source[i];
    for (; i < size; ++i)
        dest[i] = 0;
}

void str8ToStr16(char16* dest, const char8* source, std::size_t size) {
    if (size == 0)
        return;
    std::size_t i = 0;
    for (; source && i + 1 < size && source[i] != 0; ++i)
        dest[i] = static_cast<char16>(source[i]);  // a signed char: 0x80..0xFF become 0xFF80..0xFFFF
    for (; i < size; ++i)
        dest[i] = 0;
}

void assign16(char16* dest, const char16* source, std::size_t size) {
    if (size == 0)
        return;
    std::size_t i = 0;
    for (; source && i < size; ++i) {
        dest[i] = source[i];
        if (source[i] == 0)
            break;
    }
    if (!source)
        dest[0] = 0;
    // Cuts a source that has no terminator within size: "abcd" into 4 units ends up as "abc".
    dest[size - 1] = 0;
}

void widen16(char16* dest, const char8* source, std::size_t size) {
    if (size == 0)
        return;
    std::size_t i = 0;
    // Going through unsigned char keeps the upper half zero: 0xE9 becomes 0x00E9, with no sign
    // extension.
    for (; source && i + 1 < size && source[i] != 0; ++i)
        dest[i] = static_cast<char16>(static_cast<unsigned char>(source[i]));
    dest[i] = 0;
}

std::size_t length16(const char16* text, std::size_t limit) {
    std::size_t n = 0;
    while (text && n < limit && text[n] != 0)
        ++n;
    return n;
}

void printTo128(Vst::String128 dest, const char* format, ...) {
    char narrow[128];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(narrow, sizeof narrow, format, args);
    va_end(args);
    if (n < 0)
        narrow[0] = 0;
    widen16(dest, narrow, 128);
}

namespace {
// The leading number of a UTF-16 text as ASCII: blanks skipped, then the characters that
// can belong to a number. Host texts are String128, so at most 128 units are looked at.
bool numberPrefix(const char16* text, char (&out)[128]) {
    if (!text)
        return false;
    std::size_t i = 0;
    while (i < 128 && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    std::size_t n = 0;
    for (; i < 128 && n + 1 < sizeof out; ++n, ++i) {
        char16 c = text[i];
        // Other letters end the prefix, so nan, inf and hexadecimal forms never reach the C
        // parser: "0x1F" is read as 0.
        bool numeric = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'e' || c == u'E';
        if (!numeric)
            break;
        out[n] = static_cast<char>(c);
    }
    out[n] = 0;
    return n > 0;
}
} // namespace

bool scanDouble(const char16* text, double& value) {
    char narrow[128];
    if (!numberPrefix(text, narrow))
        return false;
    char* end = nullptr;
    double v = std::strtod(narrow, &end);
    // Nothing was converted when end is still at the start, as for a lone "-". "1e999" overflows
    // to infinity and is refused too.
    if (end == narrow || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool scanInt64(const char16* text, int64& value) {
    char narrow[128];
    if (!numberPrefix(text, narrow))
        return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so a stale ERANGE would reject a good
    // number.
    errno = 0;
    long long v = std::strtoll(narrow, &end, 10);
    if (end == narrow || errno == ERANGE)
        return false;
    value = static_cast<int64>(v);
    return true;
}

} // namespace Steinberg
