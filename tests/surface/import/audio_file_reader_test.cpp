// The reader over files built byte by byte (so these run under Wine as well): every
// container and sample format, the channel choice, the 8-second limit, the 48 kHz file
// taken as it is, every rejection, silence, the display names, and the whole task reading
// a file from disk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/radio/tape.h"
#include "surface/audio_file_reader.h"
#include "surface/sample_file.h"
#include "tests/surface/import/audio_file_builder.h"

namespace {

using lake::test::AudioFileSpec;
using lake::test::Bytes;
using lake::test::Container;

// Stops after decoding, so a test can look at the rate, the frame count and the mixed signal
// before a tape is made from them.
bool decode(const Bytes& file, lake::DecodedAudio& out) {
    lake::MemoryAudioBytes bytes(file.data(), file.size());
    return lake::decodeAudioFile(bytes, out);
}

// Goes the whole way from bytes to a tape and the message for the user. Cases about rejection or
// the finished tape use this one.
lake::LoadResult read(const Bytes& file, std::string name = "TAKE") {
    lake::MemoryAudioBytes bytes(file.data(), file.size());
    return lake::readAudioBytes(bytes, std::move(name));
}

// Overwrites four bytes in place, unlike the builder's putLe, which appends. The file keeps its
// length, so a changed size field no longer agrees with the data around it.
void put32le(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// The same for AIFF files, whose sizes and counts are stored high byte first.
void put32be(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
void put16le(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
// Returns the offset of the id itself: the chunk's size is at + 4 and its body at + 8. The search
// goes byte by byte and takes the first match. A missing id fails the test and returns 0.
std::size_t find(const Bytes& b, const char* id) {
    for (std::size_t i = 0; i + 4 <= b.size(); ++i)
        if (std::memcmp(&b[i], id, 4) == 0) return i;
    ADD_FAILURE() << "no " << id;
    return 0;
}

// A ramp in exact steps that every width stores without rounding: k / 64 for k = -64..63.
double ramp(std::uint32_t i, int c) { return (static_cast<int>((i + 7 * c) % 128) - 64) / 64.0; }

// Each format stores the same ramp, whose steps fit even 8 bits: k / 64 becomes 2k of 128. The
// results can therefore be compared for equality, without a tolerance for rounding.
TEST(AudioFileReader, EveryFormatDecodesTheSameSamples) {
    struct Format {
        Container container;
        int bits;
        bool isFloat;
        const char* compression;
    };
    const Format formats[] = {
        {Container::Wav, 8, false, ""},           {Container::Wav, 16, false, ""},
        {Container::Wav, 24, false, ""},          {Container::Wav, 32, false, ""},
        {Container::Wav, 32, true, ""},           {Container::Wav, 64, true, ""},
        {Container::WavExtensible, 16, false, ""}, {Container::WavExtensible, 24, false, ""},
        {Container::WavExtensible, 32, true, ""}, {Container::Aiff, 8, false, ""},
        {Container::Aiff, 16, false, ""},         {Container::Aiff, 24, false, ""},
        {Container::Aiff, 32, false, ""},         {Container::Aifc, 16, false, "NONE"},
        {Container::Aifc, 16, false, "twos"},     {Container::Aifc, 24, false, "sowt"},
        {Container::Aifc, 32, true, "fl32"},      {Container::Aifc, 32, true, "FL32"},
        {Container::Aifc, 64, true, "fl64"},      {Container::Aifc, 64, true, "FL64"},
    };
    for (const Format& f : formats) {
        for (int channels : {1, 2}) {
            AudioFileSpec s;
            s.container = f.container;
            s.bits = f.bits;
            s.isFloat = f.isFloat;
            // Only the extensible container writes this tag. There the main format tag is 0xFFFE,
            // so the sub-format alone tells integers from floats.
            s.subFormat = f.isFloat ? 3 : 1;
            s.compression = f.compression;
            s.channels = channels;
            // The decoder reports the file's own rate and frame count. At 22050 Hz, a conversion
            // to 48 kHz at this stage would change both.
            s.rate = 22050;
            s.frames = 1000;
            s.sample = ramp;
            lake::DecodedAudio d;
            const std::string what = std::to_string(static_cast<int>(f.container)) + " " + std::to_string(f.bits) +
                                     (f.isFloat ? " float " : " int ") + f.compression + " x" + std::to_string(channels);
            ASSERT_TRUE(decode(lake::test::buildAudioFile(s), d)) << what;
            EXPECT_EQ(d.rate, 22050.0) << what;
            EXPECT_EQ(d.frames, 1000u) << what;
            // A wrong length ends the test here, before the loop below could index past the end of
            // the signal.
            ASSERT_EQ(d.signal.size(), 1000u) << what;
            EXPECT_FALSE(d.leftOnly) << what;
            for (std::uint32_t i = 0; i < 1000; i += 37) {
                // Stereo is mixed to the mean of both channels. The right ramp runs 7 steps ahead,
                // so frame 0 is (-64 / 64 + -57 / 64) / 2 = -0.9453125, and a decoder that took
                // one channel alone would differ.
                const double want = channels == 1 ? ramp(i, 0) : (ramp(i, 0) + ramp(i, 1)) * 0.5;
                EXPECT_EQ(d.signal[i], static_cast<float>(want)) << what << " frame " << i;
            }
        }
    }
}

TEST(AudioFileReader, ExtensibleNeedsAStandardPcmOrFloatSubFormat) {
    AudioFileSpec s;
    s.container = Container::WavExtensible;
    s.bits = 24;
    lake::DecodedAudio d;
    EXPECT_TRUE(decode(lake::test::buildAudioFile(s), d));
    s.subFormat = 2; // ADPCM
    EXPECT_FALSE(decode(lake::test::buildAudioFile(s), d));
    // The previous fault is undone before the next is set, so each refusal has a single cause.
    s.subFormat = 1;
    s.standardGuid = false; // a vendor's GUID that starts like PCM
    EXPECT_FALSE(decode(lake::test::buildAudioFile(s), d));
    s.standardGuid = true;
    s.subFormat = 3;
    s.isFloat = true;
    // The width has to change along with the float flag, because the builder writes 4-byte floats
    // for 32 bits and a 24-bit float would not be a valid format.
    s.bits = 32;
    EXPECT_TRUE(decode(lake::test::buildAudioFile(s), d));
}

TEST(AudioFileReader, ChannelsThatCancelGiveTheLeftChannel) {
    AudioFileSpec s;
    s.channels = 2;
    s.rate = 48000;
    s.frames = 4800;
    // The right channel is the left one inverted, so their mean is zero throughout and the mix
    // would be lost as silence.
    s.sample = [](std::uint32_t i, int c) { return (c == 0 ? 0.5 : -0.5) * std::sin(i * 0.05); };
    lake::DecodedAudio d;
    ASSERT_TRUE(decode(lake::test::buildAudioFile(s), d));
    EXPECT_TRUE(d.leftOnly);
    // The signal went through 16 bits, so the expected value takes the same rounding: 0.5 * sin(5)
    // is about -0.47946, stored as -15711 and read back as -15711 / 32768.
    EXPECT_EQ(d.signal[100], static_cast<float>(std::round(0.5 * std::sin(5.0) * 32768) / 32768));
    // A right channel at a tenth of the left cancels nothing: the mix.
    s.sample = [](std::uint32_t i, int c) { return (c == 0 ? 0.5 : 0.05) * std::sin(i * 0.05); };
    ASSERT_TRUE(decode(lake::test::buildAudioFile(s), d));
    EXPECT_FALSE(d.leftOnly);
}

// 8 seconds at 44100 Hz are 352800 frames, which become 384000 samples at the tape's 48 kHz. The
// decoder does the cutting, so the limit is counted in the file's own frames.
TEST(AudioFileReader, TenSecondsGiveTheFirstEight) {
    AudioFileSpec s;
    s.channels = 2;
    s.rate = 44100;
    s.bits = 16;
    s.frames = 441000;
    s.sample = [](std::uint32_t i, int) { return 0.4 * std::sin(2.0 * 3.14159265358979323846 * 220.0 * i / 44100.0); };
    const Bytes file = lake::test::buildAudioFile(s);
    lake::DecodedAudio d;
    ASSERT_TRUE(decode(file, d));
    EXPECT_EQ(d.signal.size(), 352800u);
    EXPECT_TRUE(d.longerThanLimit());
    const lake::LoadResult r = read(file);
    ASSERT_TRUE(r.tape);
    EXPECT_EQ(r.message, "FIRST 8 SECONDS LOADED");
    EXPECT_EQ(r.tape->samples.size(), 384000u);
    EXPECT_EQ(r.tape->name, "TAKE");
    EXPECT_TRUE(r.tape->custom);
    // The pitch is measured from the samples, so a tolerance of 2 Hz is allowed around the 220 Hz
    // tone.
    EXPECT_NEAR(r.tape->basePitch, 220.0f, 2.0f);

    // Exactly eight seconds is the whole file.
    s.frames = 352800;
    const lake::LoadResult whole = read(lake::test::buildAudioFile(s));
    ASSERT_TRUE(whole.tape);
    EXPECT_EQ(whole.message, "SAMPLE READY   /   TURN UP FOG TO BLEND IN GRAINS");
    EXPECT_EQ(whole.tape->samples.size(), 384000u);
}

TEST(AudioFileReader, AFortyEightKilohertzMonoFileIsUsedUnchanged) {
    AudioFileSpec s;
    s.rate = 48000;
    s.frames = 96000;
    s.bits = 24;
    s.sample = [](std::uint32_t i, int) { return 0.3 * std::sin(i * 0.031) + 0.1 * std::sin(i * 0.0007); };
    const Bytes file = lake::test::buildAudioFile(s);
    lake::DecodedAudio d;
    ASSERT_TRUE(decode(file, d));
    lake::Tape direct;
    // This tape is made straight from the decoded signal. If the full path resampled or scaled a
    // 48 kHz file on the way, its samples would differ from these.
    ASSERT_TRUE(direct.importSamples(std::vector<float>(d.signal)));
    const lake::LoadResult r = read(file);
    ASSERT_TRUE(r.tape);
    EXPECT_EQ(r.tape->samples, direct.samples);
    EXPECT_EQ(r.message, "SAMPLE READY   /   TURN UP FOG TO BLEND IN GRAINS");
}

TEST(AudioFileReader, SilenceKeepsThePreviousSound) {
    // In a WAV file, silence is stored as 128 at 8 bits and as 0 at 16 bits. A reader that forgot
    // the 8-bit offset would take the first for a constant level and load it.
    for (int bits : {8, 16}) {
        AudioFileSpec s;
        s.bits = bits;
        s.sample = [](std::uint32_t, int) { return 0.0; };
        const lake::LoadResult r = read(lake::test::buildAudioFile(s));
        EXPECT_FALSE(r.tape);
        // The file itself is valid, so the message differs from the one for a wrong format.
        EXPECT_EQ(r.message, "NO SIGNAL   /   PREVIOUS SOUND KEPT");
    }
}

// The name falls back only when it is empty, which is what a path such as ".wav" produces in the
// display name test.
TEST(AudioFileReader, EmptyNameGivesMySample) {
    const lake::LoadResult r = read(lake::test::buildAudioFile(AudioFileSpec{}), "");
    ASSERT_TRUE(r.tape);
    EXPECT_EQ(r.tape->name, "MY SAMPLE");
}

// Each case changes a valid 16-bit mono 48 kHz WAV (or AIFF) file in one way.
TEST(AudioFileReader, RejectionsLeaveNoTape) {
    // The file is built when its case runs, so each one starts from a fresh valid file and no
    // change carries over to the next.
    struct Case {
        const char* what;
        std::function<Bytes()> make;
    };
    // The default argument is an empty function, which would throw if called, so it is tested
    // first. Without a change the result is 20 ms of a 440 Hz tone.
    auto wav = [](std::function<void(AudioFileSpec&)> change = {}) {
        AudioFileSpec s;
        if (change) change(s);
        return lake::test::buildAudioFile(s);
    };
    auto aiff = [](std::function<void(AudioFileSpec&)> change = {}) {
        AudioFileSpec s;
        s.container = Container::Aiff;
        if (change) change(s);
        return lake::test::buildAudioFile(s);
    };
    // Each row aims at one rule and keeps the rest within bounds. The 4000 Hz file has 400 frames,
    // or 100 ms, and the 384001 Hz file 4000 frames, or 10.4 ms, so neither falls to the 10 ms
    // minimum. Sizes near 2^32 would wrap if an offset were added in 32 bits.
    const Case cases[] = {
        {"5 ms", [&] { return wav([](AudioFileSpec& s) { s.frames = 240; }); }},
        {"3 channels", [&] { return wav([](AudioFileSpec& s) { s.channels = 3; }); }},
        {"4000 Hz", [&] { return wav([](AudioFileSpec& s) { s.rate = 4000; s.frames = 400; }); }},
        {"7999 Hz", [&] { return wav([](AudioFileSpec& s) { s.rate = 7999; s.frames = 400; }); }},
        {"384001 Hz", [&] { return aiff([](AudioFileSpec& s) { s.rate = 384001; s.frames = 4000; }); }},
        {"12-bit", [&] {
             Bytes b = wav();
             // The bit depth sits 14 bytes into the fmt body. The block align still says 2 bytes,
             // so only the width of 12 is out of line.
             put16le(b, find(b, "fmt ") + 8 + 14, 12);
             return b;
         }},
        {"not RIFF", [&] { Bytes b = wav(); b[0] = 'X'; return b; }},
        {"not WAVE", [&] { Bytes b = wav(); b[11] = 'X'; return b; }},
        {"empty", [] { return Bytes{}; }},
        {"truncated header", [&] { Bytes b = wav(); b.resize(11); return b; }},
        {"truncated chunk header", [&] { Bytes b = wav(); b.resize(40); put32le(b, 4, 32); return b; }},
        {"file shorter than its RIFF size", [&] { Bytes b = wav(); b.pop_back(); return b; }},
        {"data past the RIFF size", [&] {
             Bytes b = wav();
             // The whole file is 44 bytes longer than its samples, so a data chunk of that size
             // runs past the end of the RIFF.
             put32le(b, find(b, "data") + 4, static_cast<std::uint32_t>(b.size()));
             return b;
         }},
        {"data size near 2^32", [&] { Bytes b = wav(); put32le(b, find(b, "data") + 4, 0xFFFFFFF8u); return b; }},
        {"fmt size near 2^32", [&] { Bytes b = wav(); put32le(b, find(b, "fmt ") + 4, 0xFFFFFFFFu); return b; }},
        {"RIFF size near 2^32", [&] { Bytes b = wav(); put32le(b, 4, 0xFFFFFFF0u); return b; }},
        {"RIFF size just over the limit", [&] { Bytes b = wav(); put32le(b, 4, 0x7FFFFFF8u); return b; }},
        {"fmt shorter than 16", [&] { Bytes b = wav(); put32le(b, find(b, "fmt ") + 4, 14); return b; }},
        {"format tag 2", [&] { Bytes b = wav(); put16le(b, find(b, "fmt ") + 8, 2); return b; }},
        {"extensible tag in a short fmt", [&] { Bytes b = wav(); put16le(b, find(b, "fmt ") + 8, 0xFFFE); return b; }},
        {"block align", [&] { Bytes b = wav(); put16le(b, find(b, "fmt ") + 8 + 12, 4); return b; }},
        {"partial frame", [&] {
             // The data chunk ends the RIFF two bytes into its last frame.
             Bytes b = wav([](AudioFileSpec& s) { s.channels = 2; });
             const std::size_t body = find(b, "data") + 8;
             // body - 4 is the size field of the data chunk. Stereo at 16 bits takes 4 bytes per
             // frame, so 3838 bytes hold 959 frames and half of another.
             put32le(b, body - 4, 960 * 4 - 2);
             // The RIFF size shrinks by the same two bytes. Both chunks then end together, and the
             // cut frame is the only thing left to refuse.
             put32le(b, 4, static_cast<std::uint32_t>(body + 960 * 4 - 2 - 8));
             return b;
         }},
        {"no data chunk", [&] { Bytes b = wav(); std::memcpy(&b[find(b, "data")], "junk", 4); return b; }},
        {"no fmt chunk", [&] { Bytes b = wav(); std::memcpy(&b[find(b, "fmt ")], "junk", 4); return b; }},
        {"float of 16 bits", [&] { Bytes b = wav(); put16le(b, find(b, "fmt ") + 8, 3); return b; }},
        {"float above 32", [&] { return wav([](AudioFileSpec& s) { s.isFloat = true; s.bits = 32; s.sample = [](std::uint32_t i, int) { return i == 500 ? 32.5 : 0.1; }; }); }},
        {"float NaN", [&] { return wav([](AudioFileSpec& s) { s.isFloat = true; s.bits = 64; s.sample = [](std::uint32_t i, int) { return i == 10 ? std::nan("") : 0.1; }; }); }},
        {"AIFF without COMM", [&] { Bytes b = aiff(); std::memcpy(&b[find(b, "COMM")], "junk", 4); return b; }},
        {"AIFF COMM of 17 bytes", [&] { Bytes b = aiff(); put32be(b, find(b, "COMM") + 4, 17); return b; }},
        {"AIFF frames beyond the data", [&] { Bytes b = aiff(); put32be(b, find(b, "COMM") + 8 + 2, 961); return b; }},
        {"AIFF no frames", [&] { Bytes b = aiff(); put32be(b, find(b, "COMM") + 8 + 2, 0); return b; }},
        {"AIFF negative rate", [&] { Bytes b = aiff(); b[find(b, "COMM") + 8 + 8] |= 0x80; return b; }},
        {"AIFF SSND offset past its data", [&] { Bytes b = aiff(); put32be(b, find(b, "SSND") + 8, 1921); return b; }},
        {"AIFF SSND of 7 bytes", [&] { Bytes b = aiff(); put32be(b, find(b, "SSND") + 4, 7); return b; }},
        {"AIFF SSND size near 2^32", [&] { Bytes b = aiff(); put32be(b, find(b, "SSND") + 4, 0xFFFFFFF7u); return b; }},
        {"AIFC u-law", [&] { return lake::test::buildAudioFile([] { AudioFileSpec s; s.container = Container::Aifc; s.compression = "ulaw"; return s; }()); }},
        {"AIFC sowt lower case only", [&] { return lake::test::buildAudioFile([] { AudioFileSpec s; s.container = Container::Aifc; s.compression = "SOWT"; return s; }()); }},
        {"AIFC COMM of 21 bytes", [&] {
             Bytes b = lake::test::buildAudioFile([] { AudioFileSpec s; s.container = Container::Aifc; return s; }());
             // The fields of COMM take 18 bytes and the AIFC compression type 4 more, so 21 bytes
             // end inside the type. The builder writes 24.
             put32be(b, find(b, "COMM") + 4, 21);
             return b;
         }},
    };
    for (const Case& c : cases) {
        const Bytes file = c.make();
        const lake::LoadResult r = read(file);
        EXPECT_FALSE(r.tape) << c.what;
        // Every broken file gives the same message, whichever rule it breaks.
        EXPECT_EQ(r.message, "USE AN UNCOMPRESSED WAV OR AIFF FILE") << c.what;
    }
}

TEST(AudioFileReader, BoundariesThatPass) {
    // Exactly 10 ms, 8000 Hz, a float of exactly 32, odd-sized chunks with their pad byte.
    AudioFileSpec s;
    // 80 frames at 8000 Hz are exactly 10 ms, the shortest length taken. With 79 frames it is
    // 9.875 ms and the file is refused.
    s.rate = 8000;
    s.frames = 80;
    s.bits = 8;
    EXPECT_TRUE(read(lake::test::buildAudioFile(s)).tape);
    s.frames = 79;
    EXPECT_FALSE(read(lake::test::buildAudioFile(s)).tape);
    AudioFileSpec f;
    f.isFloat = true;
    f.bits = 32;
    // A single sample at -32 is allowed, while the rejection table refuses 32.5.
    f.sample = [](std::uint32_t i, int) { return i == 300 ? -32.0 : 0.25 * std::sin(i * 0.1); };
    EXPECT_TRUE(read(lake::test::buildAudioFile(f)).tape);
    AudioFileSpec top;
    top.container = Container::Aiff;
    top.rate = 384000;
    top.frames = 3840;
    top.channels = 2;
    const lake::LoadResult r = read(lake::test::buildAudioFile(top));
    ASSERT_TRUE(r.tape);
    // 3840 frames at 384000 Hz last 10 ms, which is 480 samples at 48 kHz. This file is at the
    // upper limit for the rate and the lower one for the length at once.
    EXPECT_EQ(r.tape->samples.size(), 480u);
}

TEST(AudioFileReader, ChunksAreWalkedInTheFilesByteOrderWithPadding) {
    // A junk chunk of odd size (with its pad byte) and a second fmt chunk that replaces the
    // first, before the data.
    AudioFileSpec s;
    s.channels = 2;
    Bytes good = lake::test::buildAudioFile(s);
    const std::size_t data = find(good, "data");
    // The size field says 3, but the chunk takes 4 bytes after its header. A walk that skipped
    // only 3 would start the next header one byte early and lose the second fmt chunk.
    Bytes junk = {'j', 'u', 'n', 'k', 3, 0, 0, 0, 1, 2, 3, 0};
    // The RIFF header takes 12 bytes and fmt follows it directly, so this range is the complete
    // fmt chunk with its id and size.
    Bytes fmt(good.begin() + 12, good.begin() + data);
    Bytes b(good.begin(), good.begin() + data);
    put16le(b, 12 + 8 + 2, 1); // the first fmt says mono...
    // The block align goes down to 2 along with the channel count, so the first fmt is valid on
    // its own and is not refused before the second one is reached.
    put16le(b, 12 + 8 + 12, 2);
    b.insert(b.end(), junk.begin(), junk.end());
    b.insert(b.end(), fmt.begin(), fmt.end()); // ...the later one stereo
    b.insert(b.end(), good.begin() + data, good.end());
    // The RIFF size counts everything after its own first 8 bytes, so it has to follow the
    // inserted chunks.
    put32le(b, 4, static_cast<std::uint32_t>(b.size() - 8));
    lake::DecodedAudio d;
    ASSERT_TRUE(decode(b, d));
    EXPECT_EQ(d.channels, 2);
    // If the mono fmt had stayed in force, the same 3840 bytes would have given 1920 frames.
    EXPECT_EQ(d.frames, 960u);
}

TEST(AudioFileReader, AtMost4096ChunksAreWalked) {
    const Bytes good = lake::test::buildAudioFile(AudioFileSpec{});
    const std::size_t data = find(good, "data");
    // Puts the given number of empty chunks between fmt and data, then corrects the RIFF size, so
    // the number of chunks is the only thing that can stop the reader.
    auto withJunk = [&](int count) {
        Bytes b(good.begin(), good.begin() + data);
        for (int i = 0; i < count; ++i) {
            const std::uint8_t empty[8] = {'j', 'u', 'n', 'k', 0, 0, 0, 0};
            b.insert(b.end(), empty, empty + 8);
        }
        b.insert(b.end(), good.begin() + data, good.end());
        put32le(b, 4, static_cast<std::uint32_t>(b.size() - 8));
        return b;
    };
    // fmt, the junk and data: the data chunk is the 4096th, then the 4097th.
    EXPECT_TRUE(read(withJunk(4094)).tape);
    EXPECT_EQ(read(withJunk(4095)).message, "USE AN UNCOMPRESSED WAV OR AIFF FILE");
}

TEST(AudioFileReader, DisplayNames) {
    // The folder goes at either kind of slash, and so does the last extension. Letters become
    // capitals; digits, dots and hyphens stay. A run of other characters becomes one space,
    // dropped at the start but kept at the end, so "__x__" gives "X ". Names stop after 47
    // characters.
    const struct {
        const wchar_t* path;
        const char* name;
    } cases[] = {
        {L"my take (2).final.wav", "MY TAKE 2 .FINAL"},
        {L"C:\\Samples\\Kick_01.WAV", "KICK 01"},
        {L"/home/u/noext", "NOEXT"},
        {L".wav", ""},
        {L"C:\\x\\.aiff", ""},
        {L"", ""},
        {L"d:/a/b\\__x__.aif", "X "},
        {L"caf\u00e9 \u00fcber.wav", "CAF BER"},
        {L"a-b.c.d", "A-B.C"},
        {L"0123456789012345678901234567890123456789012345678901234.wav", "01234567890123456789012345678901234567890123456"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lake::sampleDisplayName(c.path), c.name) << c.name;
}

TEST(AudioFileReader, TheTaskReadsAFileFromDisk) {
    namespace fs = std::filesystem;
    // The test for huge files uses the same folder, and creating it again when it exists is not an
    // error.
    const fs::path dir = fs::temp_directory_path() / "kesp-import-test";
    fs::create_directories(dir);
    // A name beyond ASCII: the task opens wide paths.
    const std::wstring wide = dir.wstring() + L"/Radio take \u00e9 (1).wav";
    AudioFileSpec s;
    s.channels = 2;
    s.rate = 44100;
    s.bits = 24;
    s.frames = 44100;
    const Bytes file = lake::test::buildAudioFile(s);
#ifdef _WIN32
    std::FILE* f = _wfopen(wide.c_str(), L"wb");
#else
    // The same name as above with the accented letter as its two UTF-8 bytes, since fopen takes a
    // narrow path.
    const std::string narrow = dir.string() + "/Radio take \xC3\xA9 (1).wav";
    std::FILE* f = std::fopen(narrow.c_str(), "wb");
#endif
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(file.data(), 1, file.size(), f), file.size());
    // The file is closed first, so the bytes still in the buffer reach the disk before the task
    // opens it.
    std::fclose(f);
    const lake::LoadResult r = lake::loadSampleFile(wide);
    ASSERT_TRUE(r.tape);
    // The accented letter, the blanks around it and the opening bracket form one run and give one
    // space. The closing bracket leaves the space at the end.
    EXPECT_EQ(r.tape->name, "RADIO TAKE 1 ");
    // 44100 frames at 44100 Hz are one second, which is 48000 samples on the tape.
    EXPECT_EQ(r.tape->samples.size(), 48000u);
    EXPECT_EQ(r.message, "SAMPLE READY   /   TURN UP FOG TO BLEND IN GRAINS");
#ifdef _WIN32
    _wremove(wide.c_str());
#else
    std::remove(narrow.c_str());
#endif

    // A file that cannot be opened ends like one in a wrong format: no tape and the same message.
    // The null handle below is the same case one step further in.
    const lake::LoadResult missing = lake::loadSampleFile((dir / L"missing.wav").wstring());
    EXPECT_FALSE(missing.tape);
    EXPECT_EQ(missing.message, "USE AN UNCOMPRESSED WAV OR AIFF FILE");
    EXPECT_EQ(lake::readAudioFile(nullptr, "X").message, "USE AN UNCOMPRESSED WAV OR AIFF FILE");
}

TEST(AudioFileReader, AFileLongerThanFourGigabytesIsMeasuredIn64Bits) {
    // Trailing bytes after the RIFF are allowed; the file's length is read with 64-bit
    // positions, so a huge file (sparse here) is not mistaken for a short one.
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "kesp-import-test";
    fs::create_directories(dir);
    const fs::path path = dir / "huge.wav";
    const Bytes file = lake::test::buildAudioFile(AudioFileSpec{});
    {
        std::FILE* f = std::fopen(path.string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(file.data(), 1, file.size(), f), file.size());
        std::fclose(f);
    }
    std::error_code error;
    // Growing the file leaves the valid WAV at its start. The low 32 bits of the new length are
    // 17, so a length cut to 32 bits would be shorter than the 44 bytes of headers and the file
    // would be refused.
    fs::resize_file(path, (std::uint64_t{1} << 32) + 17, error);
    // A disk or file system that cannot hold such a file says nothing about the reader, so the
    // test is skipped and not failed.
    if (error)
        GTEST_SKIP() << "no room for a sparse file of 4 GB: " << error.message();
    std::FILE* f = lake::openSampleFile(path.wstring());
    ASSERT_NE(f, nullptr);
    std::uint64_t length = 0;
    EXPECT_TRUE(lake::sampleFileLength(f, length));
    EXPECT_EQ(length, (std::uint64_t{1} << 32) + 17);
    // The handle has already been used to measure the length, and the reader must still find the
    // header at the start of the file.
    const lake::LoadResult r = lake::readAudioFile(f, "HUGE");
    // The caller opened the handle and closes it. Windows does not delete a file that is open this
    // way, so this comes before the removal, and both come before the assertion so that a failure
    // does not leave the huge file behind.
    std::fclose(f);
    fs::remove(path);
    ASSERT_TRUE(r.tape);
    // Only the 960 frames of the data chunk become samples; the zeros after the RIFF are left out.
    EXPECT_EQ(r.tape->samples.size(), 960u);
}

} // namespace
