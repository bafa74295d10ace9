// The module entry and exit that hosts call around loading: a count of balanced calls.
// The module has no initialisers or terminators of its own to run.
#pragma once

namespace Steinberg {

// InitDll: counts the call; true.
bool initModule();
// ExitDll: true while it balances an earlier initModule, false when there is none.
bool deinitModule();

} // namespace Steinberg
