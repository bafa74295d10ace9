// The outcome of one audio-file import, made on the loader thread and taken over by the
// UI thread when it polls the import's future.
#pragma once

#include <memory>
#include <string>

namespace lake {

struct Tape;

struct LoadResult {
    std::shared_ptr<Tape> tape; // empty when nothing usable was read: the previous sound stays
    std::string message;        // the status text to show
};

} // namespace lake
