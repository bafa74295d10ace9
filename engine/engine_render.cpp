#include <cstring>

#include "engine/engine.h"
#include "engine/engine_core.h"

namespace lake {

// Until the voices sound, a block is silence.
void EngineCore::render(Engine& engine, float* left, float* right, int frames) {
    (void)engine;
    std::memset(left, 0, sizeof(float) * static_cast<std::size_t>(frames));
    std::memset(right, 0, sizeof(float) * static_cast<std::size_t>(frames));
}

} // namespace lake
