/*
 * Turns a RIFF or FORM audio file into a mono tape, or into a status that says why not.
 * loadSampleFile opens the path and passes the file down to decodeAudioFile, which walks the
 * chunks, checks the declared format against the data and only then decodes it block by block.
 * makeImportedTape resamples that signal and fills the tape. Disk files and memory are read
 * through the same AudioBytes calls, so both meet the same checks.
 */
#include "surface/audio_file_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include "engine/radio/tape.h"
#include "surface/sample_file.h"
#include "surface/sample_resampler.h"

namespace lake {

bool FileAudioBytes::length(std::uint64_t& out) { return file_ != nullptr && sampleFileLength(file_, out); }

// A short read counts as a failure, so callers never work on a partly filled buffer.
bool FileAudioBytes::readAt(std::uint64_t pos, void* out, std::size_t n) {
    return file_ != nullptr && seekSampleFile(file_, pos) && std::fread(out, 1, n, file_) == n;
}

bool MemoryAudioBytes::length(std::uint64_t& out) {
    out = size_;
    return true;
}

bool MemoryAudioBytes::readAt(std::uint64_t pos, void* out, std::size_t n) {
    // Testing pos first keeps size_ - pos from wrapping, and pos + n, which could overflow, is
    // never formed. With 100 bytes, 4 from position 98 fail because 4 > 2.
    if (pos > size_ || n > size_ - pos)
        return false;
    if (n > 0)
        std::memcpy(out, data_ + pos, n);
    return true;
}

namespace {

std::uint32_t le16(const std::uint8_t* b) { return b[0] | (b[1] << 8); }
std::uint32_t be16(const std::uint8_t* b) { return (b[0] << 8) | b[1]; }
std::uint32_t le32(const std::uint8_t* b) {
    // Each byte is widened before its shift; as a promoted int, a top byte of 0x80 or more would
    // be shifted into the sign bit.
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}
std::uint32_t be32(const std::uint8_t* b) {
    return (static_cast<std::uint32_t>(b[0]) << 24) | (static_cast<std::uint32_t>(b[1]) << 16) |
           (static_cast<std::uint32_t>(b[2]) << 8) | static_cast<std::uint32_t>(b[3]);
}
std::uint64_t be64(const std::uint8_t* b) {
    return (static_cast<std::uint64_t>(be32(b)) << 32) | be32(b + 4);
}
bool is(const std::uint8_t* b, const char* id) { return std::memcmp(b, id, 4) == 0; }

// The 14 bytes of a WAVE_FORMAT_EXTENSIBLE sub-format GUID after its leading format tag:
// the tag alone names the format only when the rest is the standard one.
constexpr std::uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                             0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// A frame has at most 16 bytes (64-bit stereo), so one block holds at most 65,536 bytes of the
// file.
constexpr std::uint32_t kFramesPerBlock = 4096;

} // namespace

// [loader thread]
bool decodeAudioFile(AudioBytes& bytes, DecodedAudio& out) {
    // Cleared first and filled only after the last block has decoded, so each failure leaves it
    // empty.
    out = DecodedAudio{};
    std::uint8_t head[12];
    if (!bytes.readAt(0, head, sizeof head))
        return false;
    const bool riff = is(head, "RIFF") && is(head + 8, "WAVE");
    const bool form = is(head, "FORM") && (is(head + 8, "AIFF") || is(head + 8, "AIFC"));
    if (!riff && !form)
        return false;
    const bool aifc = form && is(head + 8, "AIFC");
    auto u32 = [riff](const std::uint8_t* b) { return riff ? le32(b) : be32(b); };

    // All positions are 64-bit: a chunk size near 2^32 cannot wrap past a check.
    const std::uint64_t size = u32(head + 4);
    // With the 8 header bytes added, the end stays at or below 0x7FFFFFFF.
    if (size > 0x7FFFFFF7u)
        return false;
    std::uint64_t fileLength = 0;
    // Bytes beyond the declared size are tolerated but not read; a file shorter than it declares
    // is refused.
    if (!bytes.length(fileLength) || fileLength < size + 8)
        return false;
    const std::uint64_t end = size + 8;

    SampleDecoder decoder;
    decoder.riff = riff;
    decoder.littleEndian = riff;
    decoder.isFloat = false;
    std::uint32_t channels = 0;
    std::uint32_t bits = 0;
    std::uint32_t blockAlign = 0;
    std::uint64_t commFrames = 0;
    double rate = 0.0;
    bool found = false;
    std::uint64_t dataStart = 0;
    std::uint64_t dataSize = 0;

    std::uint64_t pos = 12;
    // pos <= size means the 8-byte chunk header still ends within end. Even an empty chunk moves
    // pos on by 8, and kMaxChunks bounds the walk through a file full of tiny ones.
    for (int chunk = 0; chunk < kMaxChunks && pos <= size; ++chunk) {
        std::uint8_t header[8];
        if (!bytes.readAt(pos, header, sizeof header))
            return false;
        const std::uint64_t chunkSize = u32(header + 4);
        const std::uint64_t body = pos + 8;
        if (body + chunkSize > end)
            return false;
        if (riff && is(header, "fmt ")) {
            if (chunkSize < 16)
                return false;
            // Zeroed because a plain chunk may have just 16 bytes; the extensible fields at 24 and
            // beyond are used only when all 40 are there.
            std::uint8_t f[40] = {};
            if (!bytes.readAt(body, f, static_cast<std::size_t>(std::min<std::uint64_t>(chunkSize, 40))))
                return false;
            std::uint32_t tag = le16(f);
            channels = le16(f + 2);
            rate = le32(f + 4);
            blockAlign = le16(f + 12);
            bits = le16(f + 14);
            // The extensible form keeps its real tag at byte 24. A shorter chunk keeps 0xFFFE and
            // fails the tag test below, which admits 1 (integer PCM) and 3 (float).
            if (tag == 0xFFFE && chunkSize >= 40) {
                tag = le16(f + 24);
                if (std::memcmp(f + 26, kSubFormatTail, sizeof kSubFormatTail) != 0)
                    return false;
            }
            if (tag != 1 && tag != 3)
                return false;
            decoder.isFloat = tag == 3;
        } else if (riff && is(header, "data")) {
            // Only the position is noted, since the format chunk may come later; decoding waits
            // until the walk is over.
            found = true;
            dataStart = body;
            dataSize = chunkSize;
        } else if (form && is(header, "COMM")) {
            const std::uint64_t need = aifc ? 22 : 18;
            if (chunkSize < need)
                return false;
            std::uint8_t c[22] = {};
            if (!bytes.readAt(body, c, static_cast<std::size_t>(need)))
                return false;
            // The rate at byte 8 is a 16-bit exponent and a 64-bit mantissa, worth mantissa x
            // 2^(exponent - 16446), where 16446 is the bias 16383 plus 63 fraction bits. For 44100
            // Hz the exponent is 16398 and the mantissa 44100 x 2^48, and the 2^-48 cancels.
            channels = be16(c);
            commFrames = be32(c + 2);
            bits = be16(c + 6);
            // The 80-bit extended rate. Its sign bit stays in the exponent, so a negative
            // rate comes out far outside the accepted range.
            rate = std::ldexp(static_cast<double>(be64(c + 10)), static_cast<int>(be16(c + 8)) - 16446);
            decoder.littleEndian = false;
            decoder.isFloat = false;
            if (aifc) {
                const std::uint8_t* type = c + 18;
                // Both names mean big-endian integers, which the decoder is already set to.
                if (is(type, "NONE") || is(type, "twos")) {
                } else if (is(type, "sowt")) {
                    decoder.littleEndian = true;
                } else if (is(type, "fl32") || is(type, "FL32") || is(type, "fl64") || is(type, "FL64")) {
                    decoder.isFloat = true;
                } else {
                    return false;
                }
            }
        } else if (form && is(header, "SSND")) {
            if (chunkSize < 8)
                return false;
            std::uint8_t s[8];
            if (!bytes.readAt(body, s, sizeof s))
                return false;
            const std::uint64_t offset = be32(s);
            // The subtraction cannot wrap, as chunkSize is at least 8 here. The offset skips bytes
            // ahead of the first frame.
            if (offset > chunkSize - 8)
                return false;
            found = true;
            dataStart = body + 8 + offset;
            dataSize = chunkSize - 8 - offset;
        }
        // Chunks start on even positions: one of 5 bytes with its body at 20 is followed by a
        // header at 26.
        pos = body + chunkSize + (chunkSize & 1);
    }

    if (!found)
        return false;
    // A file with no format chunk still has rate 0 and ends here.
    if (!(rate >= 8000.0 && rate <= 384000.0))
        return false;
    if (channels != 1 && channels != 2)
        return false;
    if (decoder.isFloat ? (bits != 32 && bits != 64) : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return false;
    // The checks above leave a frame of 1 to 16 bytes, so the divisions below never divide by
    // zero.
    const std::uint32_t frameSize = bits / 8 * channels;
    if (riff && blockAlign != frameSize)
        return false;
    if (dataSize % frameSize != 0)
        return false;
    const std::uint64_t framesInData = dataSize / frameSize;
    // FORM files declare their own frame count, which may be lower than the data holds but not
    // higher; RIFF files take it from the data size.
    const std::uint64_t frames = riff ? framesInData : commFrames;
    if (frames < 1 || frames > framesInData)
        return false;
    // At least 10 ms: 480 frames at 48000 Hz.
    if (static_cast<double>(frames) < 0.01 * rate)
        return false;

    decoder.bits = static_cast<std::int32_t>(bits);
    decoder.bytesPerSample = static_cast<std::int32_t>(bits / 8);
    // Bounds the memory whatever length is declared: 352,800 frames at 44100 Hz. Rounding up
    // covers fractional rates.
    const std::uint64_t limit = static_cast<std::uint64_t>(std::ceil(kMaxImportSeconds * rate));
    const std::uint64_t n = std::min(frames, limit);

    // Both signals are kept because the choice between them needs the energy of all the frames.
    std::vector<float> left(static_cast<std::size_t>(n));
    std::vector<float> mix(static_cast<std::size_t>(n));
    std::vector<std::uint8_t> block(static_cast<std::size_t>(kFramesPerBlock) * frameSize);
    // Offset of the last channel's sample in a frame: 4 - 2 = 2 for 16-bit stereo, 0 for mono.
    const std::size_t lastSample = static_cast<std::size_t>(frameSize - decoder.bytesPerSample);
    double mixEnergy = 0.0;
    double channelEnergy = 0.0;
    for (std::uint64_t first = 0; first < n; first += kFramesPerBlock) {
        const std::uint64_t count = std::min<std::uint64_t>(kFramesPerBlock, n - first);
        if (!bytes.readAt(dataStart + first * frameSize, block.data(), static_cast<std::size_t>(count * frameSize)))
            return false;
        const std::uint8_t* frame = block.data();
        for (std::uint64_t i = 0; i < count; ++i, frame += frameSize) {
            const float l = decoder.decode(frame);
            const float r = decoder.decode(frame + lastSample); // the same sample in mono
            // Written as a negated <= so that NaN is refused too; a plain > would let it through.
            if (!(std::fabs(l) <= 32.0f) || !(std::fabs(r) <= 32.0f))
                return false;
            const float m = (l + r) * 0.5f;
            left[first + i] = l;
            mix[first + i] = m;
            mixEnergy += static_cast<double>(m) * m;
            channelEnergy += static_cast<double>(l) * l + static_cast<double>(r) * r;
        }
    }

    out.rate = rate;
    // The full count, not the n decoded, so longerThanLimit can tell that the signal was cut.
    out.frames = frames;
    out.channels = static_cast<std::int32_t>(channels);
    out.decoder = decoder;
    // Channels that cancel in the mix (a right channel in opposite phase): the left alone.
    out.leftOnly = 0.015 * channelEnergy > mixEnergy;
    out.signal = out.leftOnly ? std::move(left) : std::move(mix);
    return true;
}

// [loader thread]
LoadResult makeImportedTape(DecodedAudio&& decoded, std::string displayName) {
    const bool cut = decoded.longerThanLimit();
    std::vector<float> signal =
        resampleTo48k(std::move(decoded.signal), decoded.rate, static_cast<std::size_t>(kTapeMaxSamples));
    auto tape = std::make_shared<Tape>();
    if (!tape->importSamples(std::move(signal)))
        return {nullptr, kStatusNoSignal};
    // The name can be empty, for instance when the file name has no character that
    // sampleDisplayName keeps.
    tape->name = displayName.empty() ? std::string("MY SAMPLE") : std::move(displayName);
    return {std::move(tape), cut ? kStatusFirstEightSeconds : kStatusSampleReady};
}

// [loader thread]
LoadResult readAudioBytes(AudioBytes& bytes, std::string displayName) {
    DecodedAudio decoded;
    if (!decodeAudioFile(bytes, decoded))
        return {nullptr, kStatusRejected};
    return makeImportedTape(std::move(decoded), std::move(displayName));
}

// [loader thread]
LoadResult readAudioFile(std::FILE* file, std::string displayName) {
    if (file == nullptr)
        return {nullptr, kStatusRejected};
    FileAudioBytes bytes(file);
    return readAudioBytes(bytes, std::move(displayName));
}

// Other characters become one space, and none at the start: "C:\Loops\my__take 2.wav" gives "MY
// TAKE 2".
std::string sampleDisplayName(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"/\\");
    const std::size_t start = slash == std::wstring::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind(L'.');
    std::size_t stop = path.size();
    if (dot != std::wstring::npos)
        stop = dot <= start ? start : dot; // a dot at or before the start leaves nothing
    std::string name;
    // 47 characters and a NUL fill the 48-byte name of the saved state.
    for (std::size_t i = start; i < stop && name.size() < 47; ++i) {
        const wchar_t c = path[i];
        if (c >= L'a' && c <= L'z')
            name += static_cast<char>(c - L'a' + 'A');
        else if ((c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-' || c == L'.')
            name += static_cast<char>(c);
        else if (!name.empty() && name.back() != ' ')
            name += ' ';
    }
    return name;
}

// [loader thread]
LoadResult loadSampleFile(std::wstring path) {
    std::string name = sampleDisplayName(path);
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    // Closed however the reading ends, an exception included.
    const std::unique_ptr<std::FILE, Closer> file(openSampleFile(path));
    // A null file reaches readAudioFile as null and is rejected there; unique_ptr does not call
    // Closer for it.
    return readAudioFile(file.get(), std::move(name));
}

} // namespace lake
