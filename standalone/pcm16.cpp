#include "standalone/pcm16.h"

namespace lake {

void convertToPcm16(const float* left, const float* right, std::int16_t* out, int frames) {
    // Four frames per step, each branch-free, so the compiler packs them into vector lanes.
    int i = 0;
    for (; i + 4 <= frames; i += 4)
        for (int k = i; k < i + 4; ++k) {
            out[2 * k] = toPcm16(left[k]);
            out[2 * k + 1] = toPcm16(right[k]);
        }
    for (; i < frames; ++i) {
        out[2 * i] = toPcm16(left[i]);
        out[2 * i + 1] = toPcm16(right[i]);
    }
}

} // namespace lake
