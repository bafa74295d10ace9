// The clock arithmetic of musical time: tempo, beat phases, path clocks, positions on a
// path, and the timing and note choice of path steps.
#include <algorithm>
#include <cmath>

#include "engine/transport/transport.h"

namespace lake {

void Transport::reset() {
    songPosition = 0.0;
    loopPreview = 0;
    fxPath.origin = 0.0;
    fxPath.length = 0;
    mainPath.step = -1;
    mainPath.note = -1;
    mainPath.origin = 0.0;
    mainPhase = 0.0f;
    mainTarget = 0;
    for (PathSequencer& s : objectPaths) {
        s.x = 0.0f;
        s.y = 0.0f;
        s.moving = 0;
        s.step = -1;
        s.note = -1;
        s.origin = 0.0;
    }
    for (float& phase : pulsePhases)
        phase = 0.0f;
    pathDotMoved = 0;
}

// The reported tempo wins over the measured advance; 120 BPM at 48000 Hz gives 120 / (60 * 48000),
// about 0.0000417 beats per sample. On false with neither known, beatsPerSample is left untouched,
// and Transport::advance falls back to the tick's BPM.
bool HostTimeline::rate(double sampleRate, double& beatsPerSample) const {
    if (tempo > 0.0)
        beatsPerSample = tempo / (60.0 * sampleRate);
    else if (rateKnown)
        beatsPerSample = measuredRate;
    else
        return false;
    return std::isfinite(beatsPerSample);
}

bool HostTimeline::predict(double sampleRate, double& expected) const {
    double r = 0.0;
    if (!rate(sampleRate, r))
        return false;
    expected = position + r * samples;
    return std::isfinite(expected);
}

void HostTimeline::take(double ppq, double reportedTempo, bool continues, bool jumped) {
    // The measured advance needs the old position and sample count, so both are overwritten only
    // afterwards. Requiring samples above 0 also keeps the division valid when two calls come with
    // nothing rendered between them.
    rateKnown = continues && !jumped && samples > 0.0 ? 1 : 0;
    measuredRate = rateKnown ? (ppq - position) / samples : 0.0;
    position = ppq;
    samples = 0.0;
    tempo = std::isfinite(reportedTempo) && reportedTempo > 0.0 ? reportedTempo : 0.0;
}

void Transport::takeLoopPreviewRequest(std::int32_t request) {
    // A start request while the transport runs clears the preview instead of leaving it as it was.
    if (request > 0)
        loopPreview = transportRunning == 0 ? 1 : 0;
    else if (request < 0)
        loopPreview = 0;
}

double beatPhase(double position, double cycleBeats) {
    if (!std::isfinite(position) || !(cycleBeats > 0.0) || !std::isfinite(cycleBeats))
        return 0.0;
    // fmod is exact, so even a position of 1e300 beats keeps its place in the cycle.
    double r = std::fmod(position, cycleBeats);
    // fmod keeps the sign of the position: beat -0.5 in a cycle of 4 gives -0.5, which becomes 3.5
    // and so phase 0.875.
    if (r < 0.0)
        r += cycleBeats;
    double f = r / cycleBeats;
    // A tiny negative remainder plus cycleBeats can round to the full cycle; returning 0 then
    // keeps the result below 1.
    return f < 1.0 ? f : 0.0;
}

float tempoParamBpm(float tempo) { return static_cast<float>(tempoBpm(tempo)); }

float tickBpm(double hostTempo, float tempo) {
    return hostTempo > 0.0 ? static_cast<float>(hostTempo) : tempoParamBpm(tempo);
}

float pathClockPhase(double& origin, double previousLength, double length, double songPosition,
                     bool positionValid, bool started) {
    if (positionValid) {
        // Locked to the host, the phase depends on the song position alone: beat 10 in a cycle of
        // 4 is phase 0.5, wherever playback began.
        origin = 0.0;
    } else if (started || previousLength <= 0.0) {
        origin = songPosition;
    } else if (length != previousLength) {
        // Keep the phase across a change of length: the new origin puts the song position
        // at the same fraction of the new cycle.
        double f = (songPosition - origin) / previousLength;
        // Going from 8 beats to 4 at beat 10 with origin 0 keeps fraction 0.25, so the origin
        // becomes 9 and the phase below is again 0.25.
        float kept = static_cast<float>(f - std::floor(f));
        origin = songPosition - static_cast<double>(static_cast<float>(length) * kept);
    }
    double u = (songPosition - origin) / length;
    // The whole cycles come off in double, before precision is lost. The cast may still round up
    // to 1, which pathPosition wraps and pathStepTiming limits to step 7.
    return static_cast<float>(u - std::floor(u));
}

PointXY pathPosition(const Params& p, int pointsIndex, float phase) {
    float g = (phase - std::floor(phase)) * 48.0f;
    int i = static_cast<int>(g) % kPathPoints;
    int j = (i + 1) % kPathPoints;
    float w = g - std::floor(g);
    return {(1.0f - w) * p[pointsIndex + 2 * i] + w * p[pointsIndex + 2 * j],
            (1.0f - w) * p[pointsIndex + 2 * i + 1] + w * p[pointsIndex + 2 * j + 1]};
}

PathStepTiming pathStepTiming(float phase, int lengthBeats, float bpm) {
    PathStepTiming t;
    t.step = std::min(7, static_cast<int>(8.0f * phase));
    t.stepSeconds = static_cast<float>(lengthBeats) * 60.0f / (8.0f * bpm);
    float left = (static_cast<float>(t.step + 1) - 8.0f * phase) * t.stepSeconds;
    // With 4 beats at 120 BPM a step lasts 0.25 s; at phase 0.1 it has 0.05 s left, less than the
    // 0.075 s limit, so it is late.
    t.late = std::min(0.35f * t.stepSeconds, 0.075f) > left;
    return t;
}

int keysStepNote(float x, float x0, const std::int32_t* chord, int chordCount) {
    int d = static_cast<int>(std::round(10.0f * (clamp01(x) - clamp01(x0))));
    int k = chordCount;
    // d runs from -10 to 10, and the double modulo folds negatives upwards: -1 in a chord of three
    // picks index 2, the top note.
    if (k >= 2)
        return chord[((d % k) + k) % k];
    // One held note: its pentatonic degrees, the step at point 0's x playing the note itself.
    int v = d + 10; // 0..20
    // d = 0 gives v = 10, whose two octaves cancel the -24; d = 3 gives v = 13, seven semitones
    // up.
    int n = chord[0] + kPentatonic[v % 5] + 12 * (v / 5) - 24;
    while (n < 0)
        n += 12;
    while (n > 127)
        n -= 12;
    return n;
}

int loopStepNote(float x) {
    // x = 1 would give 21, so r is cut to 20, which is note 86.
    int r = x < 0.0f ? 0 : static_cast<int>(21.0f * std::min(x, 1.0f));
    r = std::min(r, 20);
    return 38 + 12 * (r / 5) + kPentatonic[r % 5];
}

float pathGateSeconds(int voiceMode, float stepSeconds, float glideTime) {
    if (voiceMode == 1)
        return -1.0f;
    // A step of 0.25 s sounds for 0.1425 s; in Glide, a glideTime of 0.5 lengthens that to 0.5 s.
    float gate = std::min(0.57f * stepSeconds, 1.35f);
    if (voiceMode == 2)
        gate = std::max(2.0f * glideTime * glideTime, gate);
    return gate;
}

} // namespace lake
