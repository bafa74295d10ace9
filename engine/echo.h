// The water strider's tempo-synced echo.
#pragma once

namespace lake {

// Placeholder until the unit lands: silent, no state.
class Echo {
public:
    void setSampleRate(float rate) { (void)rate; } // sizes the lines; allocates
    void reset() {}
};

} // namespace lake
