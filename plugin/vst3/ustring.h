// Text helpers for the fixed 8-bit and UTF-16 fields that cross the interface.
#pragma once

#include <cstddef>

#include "vst3/vsttypes.h"

namespace Steinberg {

// UTF-16 copy of at most size units: stops after the terminator and always sets the last
// element to 0.
void assign16(char16* dest, const char16* source, std::size_t size);
// ASCII (or any 8-bit text, byte by byte) widened to UTF-16 into a buffer of size units,
// always terminated.
void widen16(char16* dest, const char8* source, std::size_t size);
// Length of a UTF-16 text, at most limit.
std::size_t length16(const char16* text, std::size_t limit);
// printf into a String128 with the length bounded by the buffer; an empty text when the
// formatting fails.
void printTo128(Vst::String128 dest, const char* format, ...);
// A number at the start of a text: leading blanks skipped, trailing characters ignored.
// False unless digits were read; a NaN or infinity is not a number here.
bool scanDouble(const char16* text, double& value);
bool scanInt64(const char16* text, int64& value);

} // namespace Steinberg
