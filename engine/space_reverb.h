// The SPACE reverb.
#pragma once

namespace lake {

// Placeholder until the unit lands: silent, no state.
class SpaceReverb {
public:
    void setSampleRate(float rate) { (void)rate; } // sizes the lines; allocates
    void reset() {}
};

} // namespace lake
