// Speed of an audio-file import on the loader thread: an 8-second 44.1 kHz stereo 24-bit
// WAV read from disk, checked, decoded, resampled to 48 kHz and prepared as a tape (the
// whole task), and each of its three stages alone. The whole task must stay within 100 ms
// natively and 200 ms under Wine.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/radio/tape.h"
#include "surface/audio_file_reader.h"
#include "surface/sample_resampler.h"
#include "tests/surface/import/audio_file_builder.h"

namespace {

// Built on the first call and kept until the program ends, so the stages share one set of bytes
// and the returned reference stays valid.
const lake::test::Bytes& eightSecondFile() {
    static const lake::test::Bytes file = [] {
        lake::test::AudioFileSpec s;
        s.container = lake::test::Container::WavExtensible;
        s.channels = 2;
        s.rate = 44100;
        s.bits = 24;
        // 352800 frames; at two channels of three bytes each that makes 2116800 bytes of sample
        // data.
        s.frames = 8 * 44100;
        // The channels differ by 1 Hz in their low tone, so left and right are not copies of each
        // other. The amplitudes add up to at most 0.5, which leaves headroom below full scale.
        s.sample = [](std::uint32_t i, int c) {
            const double t = i / 44100.0;
            return 0.4 * std::sin(2.0 * 3.14159265358979323846 * (c == 0 ? 220.0 : 221.0) * t) +
                   0.1 * std::sin(2.0 * 3.14159265358979323846 * 1870.0 * t);
        };
        return lake::test::buildAudioFile(s);
    }();
    return file;
}

// Writes the file once per run, on the first call. If it cannot be opened, the path is returned
// all the same and the failure shows up in the import.
std::wstring fileOnDisk() {
    static const std::wstring path = [] {
        const std::filesystem::path p = std::filesystem::temp_directory_path() / "kesp_import_bench.wav";
        const lake::test::Bytes& file = eightSecondFile();
        if (std::FILE* f = std::fopen(p.string().c_str(), "wb")) {
            std::fwrite(file.data(), 1, file.size(), f);
            std::fclose(f);
        }
        return p.wstring();
    }();
    return path;
}

void BM_ImportWholeTask(benchmark::State& state) {
    // Fetched before the loop, so building and writing the file is not timed.
    const std::wstring path = fileOnDisk();
    for (auto _ : state) {
        lake::LoadResult r = lake::loadSampleFile(path);
        // Marks the run as failed, so that a quick failure is not reported as a fast import.
        if (!r.tape)
            state.SkipWithError("the file was not imported");
        benchmark::DoNotOptimize(r.tape.get());
    }
}
BENCHMARK(BM_ImportWholeTask)->Unit(benchmark::kMillisecond);

void BM_ImportDecode(benchmark::State& state) {
    const lake::test::Bytes& file = eightSecondFile();
    for (auto _ : state) {
        // A new reader and a new result each time, so no pass starts from what the last one left
        // behind.
        lake::MemoryAudioBytes bytes(file.data(), file.size());
        lake::DecodedAudio d;
        benchmark::DoNotOptimize(lake::decodeAudioFile(bytes, d));
    }
}
BENCHMARK(BM_ImportDecode)->Unit(benchmark::kMillisecond);

void BM_ImportResample(benchmark::State& state) {
    const lake::test::Bytes& file = eightSecondFile();
    lake::MemoryAudioBytes bytes(file.data(), file.size());
    lake::DecodedAudio d;
    lake::decodeAudioFile(bytes, d);
    for (auto _ : state) {
        // The resampler gets its own copy, which leaves d.signal intact for the next pass; the
        // copying is part of the measured time. 384000 is eight seconds at 48 kHz: 352800 * 48000
        // / 44100.
        std::vector<float> out = lake::resampleTo48k(std::vector<float>(d.signal), 44100.0, 384000);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ImportResample)->Unit(benchmark::kMillisecond);

void BM_ImportPrepareTape(benchmark::State& state) {
    const lake::test::Bytes& file = eightSecondFile();
    lake::MemoryAudioBytes bytes(file.data(), file.size());
    lake::DecodedAudio d;
    lake::decodeAudioFile(bytes, d);
    // Decoding and resampling happen once, outside the timing. The decoded signal can be moved
    // here because nothing reads it afterwards.
    const std::vector<float> signal = lake::resampleTo48k(std::move(d.signal), 44100.0, 384000);
    for (auto _ : state) {
        // Each pass fills a fresh tape, so its construction and destruction are timed too, as is
        // the copy of the signal.
        auto tape = std::make_unique<lake::Tape>();
        benchmark::DoNotOptimize(tape->importSamples(std::vector<float>(signal)));
    }
}
BENCHMARK(BM_ImportPrepareTape)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
