// Once per control tick: the targets of a voice's sound generators. The water layers get
// their morph and tone and are configured; each of the 20 partials of the additive bank
// (the LAKE voice, with the extra partials the objects add) gets its frequency, gain
// target and pan. [audio thread]
#pragma once

namespace lake {

struct Voice;
struct VoiceTickValues;
struct TickContext;

// Base frequency ratios of the partials; 13..15 are worked out per tick.
inline constexpr float kPartialRatios[20] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f,
                                             12.0f, 15.0f, 0.5f, 1.0014f, 1.995f, 1.5f, 0.5f, 1.5f, 2.0f, 4.0f};

void setupPartialBank(Voice& v, const VoiceTickValues& t, const TickContext& c);

} // namespace lake
