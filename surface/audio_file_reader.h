// The reader of WAV, AIFF and AIFC files for the Paper Radio: checks a file's chunks,
// decodes at most its first 8 seconds into one mono signal, resamples it to 48 kHz and
// makes a tape of it. Files come from anywhere, so every size read from a file is checked
// in 64-bit arithmetic before it is used, and nothing of a file that fails part way is
// kept. Everything here runs on the loader thread and touches only its own data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "surface/load_result.h"
#include "surface/sample_decoder.h"

namespace lake {

inline constexpr int kMaxChunks = 4096;
inline constexpr double kMaxImportSeconds = 8.0;

// Random access to the bytes of an audio file.
class AudioBytes {
public:
    virtual bool length(std::uint64_t& out) = 0;
    // Exactly n bytes from pos, or false.
    virtual bool readAt(std::uint64_t pos, void* out, std::size_t n) = 0;

protected:
    ~AudioBytes() = default;
};

// An open file.
class FileAudioBytes final : public AudioBytes {
public:
    explicit FileAudioBytes(std::FILE* file) : file_(file) {}
    bool length(std::uint64_t& out) override;
    bool readAt(std::uint64_t pos, void* out, std::size_t n) override;

private:
    std::FILE* file_;
};

// A file already in memory (the fuzzer, tests).
class MemoryAudioBytes final : public AudioBytes {
public:
    MemoryAudioBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool length(std::uint64_t& out) override;
    bool readAt(std::uint64_t pos, void* out, std::size_t n) override;

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// What the reader takes from a file before resampling.
struct DecodedAudio {
    std::vector<float> signal; // mono at the file's rate: the mix, or the left channel
    double rate = 0.0;         // Hz
    std::uint64_t frames = 0;  // frames the file holds (more than were read when longer than 8 s)
    std::int32_t channels = 0;
    SampleDecoder decoder;
    bool leftOnly = false;     // the channels cancel in the mix, so the left one is the signal

    bool longerThanLimit() const { return static_cast<double>(frames) > kMaxImportSeconds * rate; }
};

// Checks the file and decodes its first 8 seconds. False when the file is not one the
// radio takes (then out holds nothing of it).
bool decodeAudioFile(AudioBytes& bytes, DecodedAudio& out);

// The decoded signal at 48 kHz as a tape, or the status why not.
LoadResult makeImportedTape(DecodedAudio&& decoded, std::string displayName);

// The whole reader: {tape, message} or {no tape, the reason}. A null file is rejected.
LoadResult readAudioFile(std::FILE* file, std::string displayName);
LoadResult readAudioBytes(AudioBytes& bytes, std::string displayName);

// The display name of a file: the part of the path after its last '/' or '\' and before
// its last '.', upper case, at most 47 characters of A..Z, 0..9, '-', '.' and single spaces.
std::string sampleDisplayName(const std::wstring& path);

} // namespace lake
