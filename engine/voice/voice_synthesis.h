// The per-sample voice step: the 20 partials, the water layers and the Paper Radio,
// summed into mid and side, then damping, chorus and the stereo stage. [audio thread]
#pragma once

namespace lake {

struct Voice;

// Adds len samples of an active voice into left and right.
void renderVoice(Voice& v, float* left, float* right, int len);

} // namespace lake
