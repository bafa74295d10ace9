// The voice's stereo stage, set up once per control tick: the Haas delay and head shadow
// that place it, the BASS stone's damping and the CORE stone's chorus. [audio thread]
#pragma once

namespace lake {

struct Voice;
struct VoiceTickValues;
struct TickContext;

void setupStereoStage(Voice& v, const VoiceTickValues& t, const TickContext& c);

} // namespace lake
