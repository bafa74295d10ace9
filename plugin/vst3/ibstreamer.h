// Typed little- or big-endian reads and writes over a host's IBStream. Holds no reference
// to the stream; a short read is never rewound.
#pragma once

#include "vst3/ibstream.h"

namespace Steinberg {

enum ByteOrder : int16 { kLittleEndian = 0, kBigEndian = 1 };

class IBStreamer {
public:
    explicit IBStreamer(IBStream* stream, int16 byteOrder = kLittleEndian) : stream(stream), byteOrder(byteOrder) {}

    IBStream* getStream() const { return stream; }
    int16 getByteOrder() const { return byteOrder; }
    void setByteOrder(int16 order) { byteOrder = order; }

    // Success only when every byte was written or read; a failed read sets the target to 0.
    bool writeInt16(int16 v);
    bool readInt16(int16& v);
    bool writeInt32(int32 v);
    bool readInt32(int32& v);
    bool writeInt32u(uint32 v);
    bool readInt32u(uint32& v);
    bool writeInt64(int64 v);
    bool readInt64(int64& v);
    bool writeFloat(float v);
    bool readFloat(float& v);
    bool writeDouble(double v);
    bool readDouble(double& v);
    // A bool travels as an int16 (0 or 1); any non-zero value reads as true.
    bool writeBool(bool v);
    bool readBool(bool& v);
    // Element by element; stop at the first failure.
    bool writeFloatArray(const float* array, int32 count);
    bool readFloatArray(float* array, int32 count);

    // Raw bytes, no byte swapping. Repeats the stream call after a short transfer until
    // all bytes have moved or the stream moves none; returns the count moved.
    TSize readRaw(void* buffer, TSize size);
    TSize writeRaw(const void* buffer, TSize size);
    // n bytes read and dropped, or n zero bytes written; false at the first failure.
    bool skip(uint32 bytes);
    bool pad(uint32 bytes);

    // The new position, or -1 when the stream reported none.
    int64 seek(int64 pos, int32 mode);
    // The position, or 0 when the stream reported none.
    int64 tell();

private:
    template <class T>
    bool writeValue(T v);
    template <class T>
    bool readValue(T& v);

    IBStream* stream;
    int16 byteOrder;
};

} // namespace Steinberg
