// The reader over files that sox writes at test time (none is stored): exact sample values
// of every width and container, WAVE_FORMAT_EXTENSIBLE, the AIFC compression types, the
// channel choice, the 8-second limit, the untouched 48 kHz file, silence, and files that
// must be refused. Where sox cannot write a case (AIFC "sowt" or u-law, 12-bit, broken
// sizes), its file is changed in the one place the case is about.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/radio/tape.h"
#include "surface/audio_file_reader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Tests get a file's bytes from sox, may patch them in memory, and pass them to decode or read.
// All files share one folder, so each test uses file names of its own.
class SoxFixtures : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        // A skip in SetUp, like a failed ASSERT there, keeps the test body from running, so no
        // test goes on with dir unset or sox absent.
        GTEST_SKIP() << "sox runs in the native build";
#else
        dir = std::string(LAKE_TEST_OUTPUT) + "/import";
        std::filesystem::create_directories(dir);
        ASSERT_EQ(std::system("sox --version >/dev/null 2>&1"), 0) << "sox is missing: run tools/setup.sh";
#endif
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    // Runs sox: input and output options in args, the output file out (in the fixture
    // folder), then the effects. Every input is finite, so sox always ends.
    Bytes sox(const std::string& args, const std::string& out, const std::string& effects = "") {
        // -D turns off dither, which would add noise to the low bits and spoil the exact
        // comparisons. The output options must stand in args after any input file, because sox
        // applies options to the file name that follows them.
        const std::string command = "timeout 60 sox -V1 -D " + args + " '" + path(out) + "' " + effects + " </dev/null";
        // ASSERT needs a void function, so this only records the failure and goes on to load
        // whatever is there.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return load(out);
    }
    Bytes load(const std::string& name) {
        std::ifstream in(path(name), std::ios::binary);
        // A file that cannot be opened gives an empty vector, not an error.
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    void writeRaw(const std::string& name, const void* data, std::size_t n) {
        std::ofstream out(path(name), std::ios::binary);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
    }

    std::string dir;
};

// Stops at the decoded mono signal, still at the file's own rate; read goes on to the finished
// tape and the user's message.
bool decode(const Bytes& file, lake::DecodedAudio& out) {
    lake::MemoryAudioBytes bytes(file.data(), file.size());
    return lake::decodeAudioFile(bytes, out);
}
lake::LoadResult read(const Bytes& file) {
    lake::MemoryAudioBytes bytes(file.data(), file.size());
    return lake::readAudioBytes(bytes, "SOX");
}
// Searches for the four bytes anywhere rather than walking the chunks, and returns where the id
// starts, so a chunk's size is at + 4 and its contents at + 8. A missing id fails the test but
// still returns 0. Writing the bound as i + 4 avoids unsigned wrap-around for files under four
// bytes.
std::size_t find(const Bytes& b, const char* id) {
    for (std::size_t i = 0; i + 4 <= b.size(); ++i)
        if (std::memcmp(&b[i], id, 4) == 0) return i;
    ADD_FAILURE() << "no " << id;
    return 0;
}
// RIFF sizes are little-endian, AIFF sizes big-endian: 0x80000000 is written as 00 00 00 80 in the
// first case and 80 00 00 00 in the second. The caller must make sure that four bytes exist at
// this position.
void put32(Bytes& b, std::size_t at, std::uint32_t v, bool little) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (little ? 8 * i : 24 - 8 * i));
}

TEST_F(SoxFixtures, EightBitSamples) {
    std::vector<std::uint8_t> raw(240);
    // Unsigned bytes are centred on 128 and scaled by 1 / 128, so 255 gives 127 / 128 and never
    // quite 1.
    const std::uint8_t pattern[3] = {0, 128, 255};
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = pattern[i % 3];
    writeRaw("u8.raw", raw.data(), raw.size());
    lake::DecodedAudio d;
    ASSERT_TRUE(decode(sox("-t raw -r 8000 -e unsigned -b 8 -c 1 '" + path("u8.raw") + "'", "u8.wav"), d));
    ASSERT_EQ(d.signal.size(), 240u);
    EXPECT_EQ(d.signal[0], -1.0f);
    EXPECT_EQ(d.signal[1], 0.0f);
    EXPECT_EQ(d.signal[2], 127.0f / 128.0f);

    // AIFF stores signed bytes: 0x80 is the most negative.
    std::vector<std::uint8_t> s8(240, 0x80);
    s8[1] = 0x7F;
    s8[2] = 0x00;
    writeRaw("s8.raw", s8.data(), s8.size());
    ASSERT_TRUE(decode(sox("-t raw -r 8000 -e signed -b 8 -c 1 '" + path("s8.raw") + "'", "s8.aiff"), d));
    EXPECT_EQ(d.signal[0], -1.0f);
    EXPECT_EQ(d.signal[1], 127.0f / 128.0f);
    EXPECT_EQ(d.signal[2], 0.0f);
}

TEST_F(SoxFixtures, EveryWidthAndContainerDecodesExactValues) {
    // k / 64 for k = -64..63, stereo with the right channel a step ahead: exact in every width.
    std::vector<float> raw;
    for (int i = 0; i < 2000; ++i) {
        // The right channel runs five steps ahead, so a decoder that took one channel instead of
        // the mean would be caught. For i = 0 the pair is -1 and -59 / 64, with the mean
        // -0.9609375.
        raw.push_back(static_cast<float>((i % 128 - 64) / 64.0));
        raw.push_back(static_cast<float>(((i + 5) % 128 - 64) / 64.0));
    }
    writeRaw("ramp.f32", raw.data(), raw.size() * sizeof(float));
    const std::string in = "-t raw -r 22050 -e floating-point -b 32 -c 2 -L '" + path("ramp.f32") + "'";
    const struct {
        const char* out;
        const char* format;
    } cases[] = {
        {"i8.wav", "-e unsigned -b 8"},     {"i16.wav", "-e signed -b 16"},   {"i24.wav", "-e signed -b 24"},
        {"i32.wav", "-e signed -b 32"},     {"f32.wav", "-e floating-point -b 32"},
        {"f64.wav", "-e floating-point -b 64"}, {"i8.aiff", "-e signed -b 8"},  {"i16.aiff", "-e signed -b 16"},
        {"i24.aiff", "-e signed -b 24"},    {"i32.aiff", "-e signed -b 32"},
        {"i16.aifc", "-t aifc -e signed -b 16"}, {"f32.aifc", "-t aifc -e floating-point -b 32"},
        {"f64.aifc", "-t aifc -e floating-point -b 64"},
    };
    for (const auto& c : cases) {
        lake::DecodedAudio d;
        ASSERT_TRUE(decode(sox(in + " " + c.format, c.out), d)) << c.out;
        EXPECT_EQ(d.rate, 22050.0) << c.out;
        EXPECT_EQ(d.channels, 2) << c.out;
        ASSERT_EQ(d.signal.size(), 2000u) << c.out;
        // 13 shares no factor with the ramp's period of 128, so the 154 frames visited cover every
        // one of its values.
        for (int i = 0; i < 2000; i += 13)
            ASSERT_EQ(d.signal[static_cast<std::size_t>(i)], (raw[2 * i] + raw[2 * i + 1]) * 0.5f) << c.out << " " << i;
    }
}

TEST_F(SoxFixtures, ExtensibleWaveSubFormats) {
    // sox writes 24-bit WAV files as WAVE_FORMAT_EXTENSIBLE with the PCM sub-format.
    Bytes b = sox("-n -r 44100 -c 2 -b 24", "ext.wav", "synth 0.5 sine 440 vol 0.5");
    ASSERT_GE(b.size(), 60u);
    const std::size_t fmt = find(b, "fmt ");
    // The format tag is the first field of the chunk, little-endian: FE FF reads as 0xFFFE,
    // WAVE_FORMAT_EXTENSIBLE.
    ASSERT_EQ(b[fmt + 8], 0xFE);
    ASSERT_EQ(b[fmt + 9], 0xFF);
    EXPECT_TRUE(read(b).tape);
    // The sub-format GUID starts 24 bytes into the chunk's contents, and its first bytes hold the
    // ordinary format code.
    b[fmt + 8 + 24] = 3; // IEEE float: 24 bits are no float width
    EXPECT_EQ(read(b).message, "USE AN UNCOMPRESSED WAV OR AIFF FILE");
    b[fmt + 8 + 24] = 2; // ADPCM
    EXPECT_EQ(read(b).message, "USE AN UNCOMPRESSED WAV OR AIFF FILE");
    // Putting the PCM code back shows that the patched byte alone caused the refusals.
    b[fmt + 8 + 24] = 1;
    EXPECT_TRUE(read(b).tape);
}

TEST_F(SoxFixtures, AifcCompressionTypes) {
    const Bytes none = sox("-n -r 22050 -c 1 -t aifc -e signed -b 16", "none.aifc", "synth 0.5 sine 440 vol 0.5");
    lake::DecodedAudio plain;
    ASSERT_TRUE(decode(none, plain));
    // In COMM the compression type follows channels (2 bytes), frame count (4), sample size (2)
    // and the 80-bit rate (10), 18 bytes in all.
    const std::size_t type = find(none, "COMM") + 8 + 18;
    ASSERT_EQ(std::memcmp(&none[type], "NONE", 4), 0);

    Bytes twos = none;
    // "twos" is big-endian PCM like "NONE", so only the label changes and the sample bytes stay as
    // they are.
    std::memcpy(&twos[type], "twos", 4);
    lake::DecodedAudio d;
    ASSERT_TRUE(decode(twos, d));
    EXPECT_EQ(d.signal, plain.signal);

    // "sowt": the same samples little-endian.
    Bytes sowt = none;
    std::memcpy(&sowt[type], "sowt", 4);
    // The samples start after the chunk header (8 bytes) and the offset and block-size fields (4
    // each).
    const std::size_t data = find(sowt, "SSND") + 16;
    for (std::size_t i = data; i + 1 < sowt.size(); i += 2) std::swap(sowt[i], sowt[i + 1]);
    ASSERT_TRUE(decode(sowt, d));
    EXPECT_EQ(d.signal, plain.signal);

    // The lower-case "none" shows that the type is matched with its case.
    for (const char* refused : {"ulaw", "alaw", "ima4", "ACE2", "fl16", "none"}) {
        Bytes b = none;
        std::memcpy(&b[type], refused, 4);
        EXPECT_EQ(read(b).message, "USE AN UNCOMPRESSED WAV OR AIFF FILE") << refused;
    }
}

TEST_F(SoxFixtures, AnInvertedRightChannelImportsTheLeft) {
    lake::DecodedAudio d;
    // remix 1 1i makes the right channel the negative of the left, so their mean would be silence.
    ASSERT_TRUE(decode(sox("-n -r 44100 -c 2 -b 16", "inverted.wav", "synth 1 sine 440 vol 0.5 remix 1 1i"), d));
    EXPECT_TRUE(d.leftOnly);
    double energy = 0.0;
    for (float v : d.signal) energy += v * v;
    // A sine of amplitude 0.5 has an RMS of about 0.354; the cancelled mean would give 0.
    EXPECT_NEAR(std::sqrt(energy / d.signal.size()), 0.5 / std::sqrt(2.0), 0.01);
    const lake::LoadResult r = read(load("inverted.wav"));
    ASSERT_TRUE(r.tape);
    EXPECT_NEAR(r.tape->basePitch, 440.0f, 3.0f);
}

TEST_F(SoxFixtures, TenSecondsGiveTheFirstEight) {
    const lake::LoadResult r = read(sox("-n -r 44100 -c 2 -b 16", "ten.wav", "synth 10 sine 330 vol 0.5"));
    ASSERT_TRUE(r.tape);
    EXPECT_EQ(r.message, "FIRST 8 SECONDS LOADED");
    // The limit counts output samples: 8 s * 48000 = 384000.
    EXPECT_EQ(r.tape->samples.size(), 384000u);
    EXPECT_NEAR(r.tape->basePitch, 330.0f, 3.0f);
}

TEST_F(SoxFixtures, FortyEightKilohertzMonoIsUsedUnchanged) {
    const Bytes b = sox("-n -r 48000 -c 1 -b 16", "mono48.wav", "synth 2 sine 500 vol 0.5");
    lake::DecodedAudio d;
    ASSERT_TRUE(decode(b, d));
    ASSERT_EQ(d.signal.size(), 96000u);
    lake::Tape direct;
    // The reference tape takes the decoded signal with no reader in between, so equal samples
    // below mean that the reader altered nothing on the way.
    ASSERT_TRUE(direct.importSamples(std::vector<float>(d.signal)));
    const lake::LoadResult r = read(b);
    ASSERT_TRUE(r.tape);
    EXPECT_EQ(r.message, "SAMPLE READY   /   TURN UP FOG TO BLEND IN GRAINS");
    EXPECT_EQ(r.tape->samples, direct.samples);
}

TEST_F(SoxFixtures, SilenceKeepsThePreviousSound) {
    // The null input is endless silence; trim is what ends it after one second.
    EXPECT_EQ(read(sox("-n -r 44100 -c 2 -b 16", "silence.wav", "trim 0 1")).message,
              "NO SIGNAL   /   PREVIOUS SOUND KEPT");
    EXPECT_EQ(read(sox("-n -r 44100 -c 1 -b 24", "silence.aiff", "trim 0 1")).message,
              "NO SIGNAL   /   PREVIOUS SOUND KEPT");
}

TEST_F(SoxFixtures, Rejections) {
    const std::string tone = "synth 0.5 sine 440 vol 0.5";
    std::vector<std::pair<std::string, Bytes>> cases;
    cases.push_back({"5 ms", sox("-n -r 44100 -c 1 -b 16", "short.wav", "synth 0.005 sine 440")});
    cases.push_back({"3 channels", sox("-n -r 44100 -c 3 -b 16", "three.wav", tone)});
    cases.push_back({"4000 Hz", sox("-n -r 4000 -c 1 -b 16", "low.wav", tone)});
    cases.push_back({"4000 Hz AIFF", sox("-n -r 4000 -c 1 -b 16", "low.aiff", tone)});
    const Bytes wav = sox("-n -r 44100 -c 1 -b 16", "plain.wav", tone);
    const Bytes aiff = sox("-n -r 44100 -c 1 -b 16", "plain.aiff", tone);
    // The unpatched files must load, or the refusals of their altered copies would prove nothing.
    ASSERT_TRUE(read(wav).tape);
    ASSERT_TRUE(read(aiff).tape);
    {
        Bytes b = wav;
        // Bits per sample is at byte 14 of the format chunk; changing its low byte turns 16 into
        // 12 and leaves the block size alone.
        b[find(b, "fmt ") + 8 + 14] = 12;
        cases.push_back({"12-bit", b});
    }
    {
        Bytes b = wav;
        const std::size_t data = find(b, "data");
        // The size now claims one 16-bit sample more than the bytes that follow the chunk header.
        put32(b, data + 4, static_cast<std::uint32_t>(b.size() - data - 8 + 2), true);
        cases.push_back({"data past the RIFF size", b});
    }
    // The cuts leave the RIFF id alone, a file header one byte short, a format chunk without
    // contents, one broken off midway, and a full header with no samples.
    for (std::size_t cut : {4u, 11u, 20u, 30u, 44u}) {
        Bytes b = wav;
        b.resize(cut);
        cases.push_back({"truncated to " + std::to_string(cut), b});
    }
    {
        Bytes b = aiff;
        b.resize(b.size() / 2);
        cases.push_back({"AIFF cut in half", b});
    }
    // Each size strains the arithmetic differently: the largest value, one that wraps to 0 when
    // the 8 header bytes are added in 32 bits, and one that is negative as a signed 32-bit number.
    for (std::uint32_t size : {0xFFFFFFFFu, 0xFFFFFFF8u, 0x80000000u}) {
        Bytes b = wav;
        put32(b, find(b, "data") + 4, size, true);
        cases.push_back({"data size " + std::to_string(size), b});
        Bytes r = wav;
        put32(r, 4, size, true);
        cases.push_back({"RIFF size " + std::to_string(size), r});
        Bytes a = aiff;
        put32(a, find(a, "SSND") + 4, size, false);
        cases.push_back({"SSND size " + std::to_string(size), a});
        Bytes o = aiff;
        // The offset is the first field inside SSND and says how many bytes to skip before the
        // samples.
        put32(o, find(o, "SSND") + 8, size, false);
        cases.push_back({"SSND offset " + std::to_string(size), o});
        Bytes c = aiff;
        // The comment chunk holds no audio, yet a bad size there must also refuse the file.
        put32(c, find(c, "COMT") + 4, size, false);
        cases.push_back({"comment size " + std::to_string(size), c});
    }
    for (const auto& [what, file] : cases) {
        const lake::LoadResult r = read(file);
        EXPECT_FALSE(r.tape) << what;
        EXPECT_EQ(r.message, "USE AN UNCOMPRESSED WAV OR AIFF FILE") << what;
    }
}

TEST_F(SoxFixtures, TheTaskReadsSoxFilesFromDisk) {
    // Only the file on disk matters here, so the returned bytes are dropped.
    sox("-n -r 96000 -c 2 -b 24", "disk.aiff", "synth 3 sine 261.63 vol 0.5");
    const std::string p = path("disk.aiff");
    // Widening byte by byte is correct only for an ASCII path.
    const lake::LoadResult r = lake::loadSampleFile(std::wstring(p.begin(), p.end()));
    ASSERT_TRUE(r.tape);
    EXPECT_EQ(r.tape->name, "DISK");
    // 3 s * 48000, although the file itself has 96000 frames a second.
    EXPECT_EQ(r.tape->samples.size(), 144000u);
    EXPECT_NEAR(r.tape->basePitch, 261.63f, 2.0f);
}

} // namespace
