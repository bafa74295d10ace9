// The saved-state layout is not written yet: nothing is accepted and nothing is saved, so
// every run starts from the engine's defaults.
#include "standalone/standalone_state.h"

namespace lake {

bool loadStandaloneState(Engine&, const void*, std::size_t) { return false; }

std::vector<std::uint8_t> saveStandaloneState(const Engine&) { return {}; }

} // namespace lake
