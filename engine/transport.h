// Musical time: song position, host transport, tempo, path clocks and sequencers.
#pragma once

namespace lake {

// Placeholder until the transport lands.
struct Transport {
    double songPosition = 0.0; // beats
    double hostBpm = 0.0;
    double hostPosition = 0.0;
    bool hostPlaying = false;
    bool hostPositionValid = false;
    float bpm = 100.0f;
    bool loopPreview = false;

    // Everything but the host transport and the BPM back to rest.
    void reset() {
        songPosition = 0.0;
        loopPreview = false;
    }
};

} // namespace lake
