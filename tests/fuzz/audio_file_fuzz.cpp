// Fuzz target: the audio-file reader of the Paper Radio over arbitrary bytes. A result
// either carries a tape within the tape's limits and one of the success texts, or no tape
// and a rejection text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/radio/tape.h"
#include "surface/audio_file_reader.h"
#include "tests/surface/import/audio_file_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lake::MemoryAudioBytes bytes(data, size);
    const lake::LoadResult r = lake::readAudioBytes(bytes, "FUZZ");
    if (r.tape) {
        const std::size_t n = r.tape->samples.size();
        if (n < 480 || n > 384000 || r.tape->name != "FUZZ" ||
            (r.message != lake::kStatusSampleReady && r.message != lake::kStatusFirstEightSeconds))
            std::abort();
    } else if (r.message != lake::kStatusRejected && r.message != lake::kStatusNoSignal) {
        std::abort();
    }
    return 0;
}

void fuzzSeeds(std::vector<std::vector<std::uint8_t>>& out) {
    using lake::test::AudioFileSpec;
    using lake::test::Container;
    // Short files (20 ms and a little more) keep every run quick.
    auto add = [&](Container container, int channels, std::uint32_t rate, int bits, bool isFloat,
                   const char* compression = "NONE") {
        AudioFileSpec s;
        s.container = container;
        s.channels = channels;
        s.rate = rate;
        s.bits = bits;
        s.isFloat = isFloat;
        s.frames = rate / 50 + 3;
        s.compression = compression;
        s.subFormat = isFloat ? 3 : 1;
        s.sample = [rate](std::uint32_t i, int c) {
            return (c == 0 ? 0.6 : -0.3) * std::sin(2.0 * 3.14159265358979323846 * 330.0 * i / rate);
        };
        out.push_back(lake::test::buildAudioFile(s));
    };
    for (int bits : {8, 16, 24, 32})
        for (int channels : {1, 2}) {
            add(Container::Wav, channels, 8000, bits, false);
            add(Container::Aiff, channels, 11025, bits, false);
        }
    add(Container::Wav, 2, 48000, 32, true);
    add(Container::Wav, 1, 44100, 64, true);
    add(Container::WavExtensible, 2, 44100, 24, false);
    add(Container::WavExtensible, 1, 96000, 32, true);
    add(Container::Aifc, 1, 22050, 16, false, "NONE");
    add(Container::Aifc, 2, 22050, 16, false, "twos");
    add(Container::Aifc, 2, 16000, 24, false, "sowt");
    add(Container::Aifc, 1, 32000, 32, true, "fl32");
    add(Container::Aifc, 2, 8000, 64, true, "FL64");
    add(Container::Wav, 2, 384000, 16, false);
}
