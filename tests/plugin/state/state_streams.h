// "EESM" state streams of every version built byte by byte, independently of the plug-in's
// writer, for the state tests and the fuzz target's seeds.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/standalone/state/state_blobs.h"

namespace lake::test {

// Whether a stream of this version stores parameter index i.
inline bool storedIn(int version, int i) {
    int firstEnd = 65;
    bool mainPath = true;
    switch (version) {
    case 11: firstEnd = 1383; mainPath = false; break;
    case 10: firstEnd = 1381; mainPath = false; break;
    case 9: firstEnd = 1273; mainPath = false; break;
    case 8: firstEnd = 273; mainPath = false; break;
    case 7: firstEnd = 79; break;
    case 6: case 5: firstEnd = 72; break;
    case 4: firstEnd = 70; break;
    case 3: firstEnd = 66; break;
    default: break;
    }
    return i <= firstEnd || (mainPath && i >= 81 && i <= 176);
}

inline void putInt(Blob& b, std::int32_t v) {
    const std::size_t at = b.size();
    b.resize(at + 4);
    std::memcpy(b.data() + at, &v, 4);
}

inline void appendFloat(Blob& b, float v) { putFloat(b, b.size(), v); }

// A stream of the version: magic, version, the stored values of the 1384 given, in index
// order, then the tape block when given (the caller sets Has tape).
inline Blob stateStream(int version, const std::vector<float>& values, const TapeBlock* tape = nullptr,
                        std::int32_t magic = 0x4D534545) {
    Blob b;
    putInt(b, magic);
    putInt(b, version);
    for (int i = 0; i < 1384; ++i)
        if (storedIn(version, i))
            appendFloat(b, values[static_cast<std::size_t>(i)]);
    if (tape) {
        putInt(b, static_cast<std::int32_t>(tape->samples.size()));
        appendFloat(b, tape->basePitch);
        Blob name(48, 0);
        std::memcpy(name.data(), tape->name.data(), tape->name.size() < 48 ? tape->name.size() : 48);
        b.insert(b.end(), name.begin(), name.end());
        for (float x : tape->samples)
            appendFloat(b, x);
    }
    return b;
}

} // namespace lake::test
