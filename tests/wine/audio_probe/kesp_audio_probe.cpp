// kesp_audio_probe: measures a stretch of what KESP.exe played into an ALSA file device (a
// WAV stream of 16-bit stereo frames after its 44-byte header, written while it plays), so
// the Wine tests can tell a note's pitch and hear silence. Stretches are given as byte
// offsets into the file, which is how a test marks "now" (the file's size).
//   kesp_audio_probe pitch <wav> <from> <to> <lo Hz> <hi Hz>
//                              prints "peak <Hz> rms <level>": the strongest spectral peak
//                              of the left channel between lo and hi, and its RMS (1 = full
//                              scale)
//   kesp_audio_probe level <wav> <from> <to>
//                              prints "rms <level> peak <largest |sample|, 0..32768>"
// Exit status 0 on success, 1 when the file or the stretch cannot be read, 2 on bad arguments.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/audio_measure.h"

namespace {

constexpr long kHeaderBytes = 44;
constexpr long kFrameBytes = 4; // two 16-bit channels

struct Stretch {
    double sampleRate = 0.0;
    std::vector<std::int16_t> left, right;
};

std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

// Frames that lie wholly between the byte offsets; false when the header is not 16-bit
// stereo or the stretch is empty.
bool readStretch(const char* path, long from, long to, Stretch& out) {
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr)
        return false;
    unsigned char header[kHeaderBytes] = {};
    bool ok = std::fread(header, 1, kHeaderBytes, f) == kHeaderBytes;
    const unsigned channels = header[22] | (header[23] << 8);
    const unsigned bits = header[34] | (header[35] << 8);
    out.sampleRate = le32(header + 24);
    ok = ok && channels == 2 && bits == 16 && out.sampleRate > 0.0;
    const long first = (std::max(from, kHeaderBytes) - kHeaderBytes + kFrameBytes - 1) / kFrameBytes;
    const long last = (std::max(to, kHeaderBytes) - kHeaderBytes) / kFrameBytes;
    ok = ok && last > first && std::fseek(f, kHeaderBytes + first * kFrameBytes, SEEK_SET) == 0;
    if (ok) {
        std::vector<unsigned char> bytes(static_cast<std::size_t>(last - first) * kFrameBytes);
        const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f) / kFrameBytes;
        for (std::size_t i = 0; i < got; ++i) {
            const unsigned char* p = bytes.data() + i * kFrameBytes;
            out.left.push_back(static_cast<std::int16_t>(p[0] | (p[1] << 8)));
            out.right.push_back(static_cast<std::int16_t>(p[2] | (p[3] << 8)));
        }
        ok = got > 0;
    }
    std::fclose(f);
    return ok;
}

std::vector<float> toFloat(const std::vector<std::int16_t>& x) {
    std::vector<float> out(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        out[i] = static_cast<float>(x[i]) / 32768.0f;
    return out;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    const bool pitch = command == "pitch" && argc == 7;
    const bool level = command == "level" && argc == 5;
    if (!pitch && !level) {
        std::fprintf(stderr, "usage: kesp_audio_probe pitch <wav> <from> <to> <lo> <hi> | level <wav> <from> <to>\n");
        return 2;
    }
    Stretch s;
    if (!readStretch(argv[2], std::atol(argv[3]), std::atol(argv[4]), s))
        return 1;
    const std::vector<float> left = toFloat(s.left);
    if (pitch) {
        const lake::test::SpectrumPeak peak =
            lake::test::strongestPeak(left, s.sampleRate, std::atof(argv[5]), std::atof(argv[6]));
        std::printf("peak %.3f rms %.6f\n", peak.frequency, lake::test::rms(left));
        return 0;
    }
    int largest = 0;
    for (std::size_t i = 0; i < s.left.size(); ++i)
        largest = std::max({largest, std::abs(int{s.left[i]}), std::abs(int{s.right[i]})});
    const std::vector<float> right = toFloat(s.right);
    const double both = std::max(lake::test::rms(left), lake::test::rms(right));
    std::printf("rms %.6f peak %d\n", both, largest);
    return 0;
}
