/*
 * Moves typed values between memory and the host's stream as fixed-size byte runs. The typed
 * methods go through writeValue or readValue, which reorder the bytes for big-endian streams and
 * pass them to writeRaw or readRaw. Those two loops make the actual read and write calls, and the
 * stream's own position is the only progress kept between calls, so values must be read in the
 * order and byte order they were written.
 */
#include "vst3/ibstreamer.h"

#include <cstring>

namespace Steinberg {

namespace {
// Hosts run little-endian: x86_64 and arm64 Windows alike.
template <class T>
void swapIfBig(unsigned char (&bytes)[sizeof(T)], int16 order) {
    // Any order other than kBigEndian is treated as little-endian.
    if (order != kBigEndian)
        return;
    // Swaps from both ends to the middle: int32 0x01020304 lies in memory as 04 03 02 01; i = 0
    // swaps 04 with 01, i = 1 swaps 03 with 02, leaving 01 02 03 04.
    for (std::size_t i = 0; i < sizeof(T) / 2; ++i) {
        unsigned char t = bytes[i];
        bytes[i] = bytes[sizeof(T) - 1 - i];
        bytes[sizeof(T) - 1 - i] = t;
    }
}
} // namespace

template <class T>
bool IBStreamer::writeValue(T v) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    swapIfBig<T>(bytes, byteOrder);
    return writeRaw(bytes, sizeof(T)) == static_cast<TSize>(sizeof(T));
}

template <class T>
bool IBStreamer::readValue(T& v) {
    unsigned char bytes[sizeof(T)];
    if (readRaw(bytes, sizeof(T)) != static_cast<TSize>(sizeof(T))) {
        v = T(0);
        return false;
    }
    swapIfBig<T>(bytes, byteOrder);
    std::memcpy(&v, bytes, sizeof(T));
    return true;
}

bool IBStreamer::writeInt16(int16 v) { return writeValue(v); }
bool IBStreamer::readInt16(int16& v) { return readValue(v); }
bool IBStreamer::writeInt32(int32 v) { return writeValue(v); }
bool IBStreamer::readInt32(int32& v) { return readValue(v); }
bool IBStreamer::writeInt32u(uint32 v) { return writeValue(v); }
bool IBStreamer::readInt32u(uint32& v) { return readValue(v); }
bool IBStreamer::writeInt64(int64 v) { return writeValue(v); }
bool IBStreamer::readInt64(int64& v) { return readValue(v); }
bool IBStreamer::writeFloat(float v) { return writeValue(v); }
bool IBStreamer::readFloat(float& v) { return readValue(v); }
bool IBStreamer::writeDouble(double v) { return writeValue(v); }
bool IBStreamer::readDouble(double& v) { return readValue(v); }

bool IBStreamer::writeBool(bool v) { return writeInt16(v ? 1 : 0); }

bool IBStreamer::readBool(bool& v) {
    int16 raw = 0;
    bool ok = readInt16(raw);
    // After a failed read raw is 0, so v becomes false.
    v = raw != 0;
    return ok;
}

bool IBStreamer::writeFloatArray(const float* array, int32 count) {
    for (int32 i = 0; i < count; ++i)
        if (!writeFloat(array[i]))
            return false;
    return true;
}

// On failure the failing element is 0 and later ones keep their old contents; a count of 0 or less
// succeeds without touching the array.
bool IBStreamer::readFloatArray(float* array, int32 count) {
    for (int32 i = 0; i < count; ++i)
        if (!readFloat(array[i]))
            return false;
    return true;
}

TSize IBStreamer::readRaw(void* buffer, TSize size) {
    // The upper limit keeps size - done within the int32 that the stream call takes.
    if (!stream || !buffer || size <= 0 || size > 0x7FFFFFFF)
        return 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    TSize done = 0;
    while (done < size) {
        int32 count = 0;
        stream->read(bytes + done, static_cast<int32>(size - done), &count);
        // Progress is judged by count alone, not by the result code. Since count restarts at 0, a
        // stream that leaves it unset ends the loop, and a count above the remainder is rejected
        // before it can push done past size.
        if (count <= 0 || count > size - done)
            break;
        done += count;
    }
    return done;
}

TSize IBStreamer::writeRaw(const void* buffer, TSize size) {
    if (!stream || !buffer || size <= 0 || size > 0x7FFFFFFF)
        return 0;
    // The const is cast away only because IBStream::write takes a non-const pointer.
    auto* bytes = static_cast<unsigned char*>(const_cast<void*>(buffer));
    TSize done = 0;
    while (done < size) {
        int32 count = 0;
        stream->write(bytes + done, static_cast<int32>(size - done), &count);
        if (count <= 0 || count > size - done)
            break;
        done += count;
    }
    return done;
}

// Reads byte by byte instead of seeking, so it needs only a readable stream; bytes dropped before
// a failure stay consumed.
bool IBStreamer::skip(uint32 bytes) {
    for (uint32 i = 0; i < bytes; ++i) {
        unsigned char dropped;
        if (readRaw(&dropped, 1) != 1)
            return false;
    }
    return true;
}

bool IBStreamer::pad(uint32 bytes) {
    for (uint32 i = 0; i < bytes; ++i) {
        unsigned char zero = 0;
        if (writeRaw(&zero, 1) != 1)
            return false;
    }
    return true;
}

int64 IBStreamer::seek(int64 pos, int32 mode) {
    // Stays -1 with a null stream or when the stream writes no result.
    int64 result = -1;
    if (stream)
        stream->seek(pos, mode, &result);
    return result;
}

int64 IBStreamer::tell() {
    int64 pos = 0;
    if (stream)
        stream->tell(&pos);
    return pos;
}

} // namespace Steinberg
