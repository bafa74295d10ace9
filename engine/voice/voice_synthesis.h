// The per-sample voice step: the 20 partials, the water layers and the Paper Radio,
// summed into mid and side, then damping, chorus and the stereo stage. [audio thread]
#pragma once

namespace lake {

struct Voice;

// The voice's kernels (partial bank, its setup and the stereo stage): four lanes (SSE2,
// every x86-64 processor) or eight (AVX2). The best one the processor has is chosen once
// at start-up. Both do the same operations in the same order, without fused products, so
// they give the same samples: a take does not depend on the processor it was made on.
enum class VoiceKernel { Sse2, Avx2 };
bool voiceKernelAvailable(VoiceKernel k);
VoiceKernel voiceKernel();
// Process-wide, for tests and benchmarks; false (and no change) when not available. Call
// while no engine processes.
bool setVoiceKernel(VoiceKernel k);

// Adds len samples of an active voice into left and right. The partials' phasors and
// gains are left where the last tick put them (see PartialRun).
void renderVoice(Voice& v, float* left, float* right, int len);

// renderVoice for each of count voices in turn, the same samples; the AVX2 kernel runs
// their stages side by side.
void renderVoices(Voice* const* voices, int count, float* left, float* right, int len);

// The partials' phasors and gains brought to where the voice's run stands, one partial at
// a time. The bank set-up settles the run itself from the run's rows; this plain form is
// what that is checked against.
void settlePartialBank(Voice& v);

} // namespace lake
