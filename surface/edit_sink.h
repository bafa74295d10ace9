// How the surface reports edits to the program that hosts it. The plug-in implements it;
// the standalone program passes none and the surface writes the parameter block directly.
#pragma once

#include <cstdint>

namespace lake {

// The surface never owns its sink, so there is no virtual destructor. [ui thread]
class EditSink {
public:
    // Something outside the host parameters changed: path points, path blocks, the
    // custom sample, any value written directly.
    virtual void markStateDirty() = 0;
    // Begin, perform and end are used only for the 93 host parameters.
    virtual void beginParamEdit(std::uint32_t id) = 0;
    // The implementation writes the engine's block itself.
    virtual void performParamEdit(std::uint32_t id, float value) = 0;
    virtual void endParamEdit(std::uint32_t id) = 0;

protected:
    ~EditSink() = default;
};

} // namespace lake
