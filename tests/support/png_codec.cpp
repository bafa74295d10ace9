/*
 * Reads and writes PNG files without a library. Decoding collects the IDAT data of all chunks,
 * inflates it into filtered rows and then undoes the row filters to get 0x00RRGGBB pixels.
 * Inflating rests on Bits, which hands out the stream bit by bit, and on Huffman tables that build
 * fills and decode walks; errors travel upwards as false or -1. Writing takes the opposite path
 * with the simplest means: unfiltered rows in uncompressed deflate blocks, wrapped in chunks with
 * their checksums.
 */
#include "tests/support/png_codec.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lake::test {

namespace {

// Bounds the memory a header can ask for: at 4096 x 4096 RGBA the filtered rows take 16385 * 4096
// bytes, about 64 MB.
constexpr int kMaxSide = 4096;
constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t bigEndian32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// ---- Inflate (the deflate format of RFC 1951), canonical Huffman codes decoded bit by bit ----

struct Bits {
    const std::uint8_t* data;
    std::size_t size, at = 0;
    // Holds the count bits that were read from data but not yet taken, the next one lowest. After
    // a successful take fewer than 8 remain, because bytes are fetched only while they are needed.
    std::uint32_t buffer = 0;
    int count = 0;
    // Nothing resets this, so a caller may take several values and test once.
    bool failed = false;

    // The next n bits (n <= 16), least significant first; 0 and failed past the end.
    int take(int n) {
        // With at most 7 bits left over and n up to 16, v needs no more than 23 bits. From the
        // byte 0xB4, take(3) gives 4 and leaves the five bits 10110. take(0) gives 0, which serves
        // the table entries without extra bits.
        std::uint32_t v = buffer;
        while (count < n) {
            if (at >= size) {
                failed = true;
                return 0;
            }
            v |= std::uint32_t(data[at++]) << count;
            count += 8;
        }
        buffer = v >> n;
        count -= n;
        return static_cast<int>(v & ((1u << n) - 1u));
    }
};

constexpr int kMaxBits = 15;

struct Huffman {
    // count[len] is the number of codes of that length; symbol lists the symbols by code length
    // and, within one length, by value. These two arrays define a canonical code completely, so
    // the codes themselves are not stored.
    std::uint16_t count[kMaxBits + 1];
    std::uint16_t symbol[320];
};

// Builds the code from code lengths; false when the lengths over-subscribe the code space.
bool build(Huffman& h, const std::uint8_t* lengths, int n) {
    std::memset(h.count, 0, sizeof h.count);
    for (int s = 0; s < n; ++s)
        ++h.count[lengths[s]];
    if (h.count[0] == n)
        return true; // an empty code: any use of it fails to decode
    // left is the number of codes still free at the current length; it doubles with each further
    // bit. Lengths 1, 2, 2 go 1, 1, 0 and fit exactly, while three codes of length 1 give -1. A
    // code with some left over is accepted, as the fixed distance code needs.
    int left = 1;
    for (int len = 1; len <= kMaxBits; ++len) {
        left = 2 * left - h.count[len];
        if (left < 0)
            return false;
    }
    // offset[len] is where the symbols of that length begin. Lengths {2, 1, 2} for symbols 0, 1, 2
    // give the offsets 0 and 1 for lengths 1 and 2, and symbol becomes {1, 0, 2}.
    std::uint16_t offset[kMaxBits + 1];
    offset[1] = 0;
    for (int len = 1; len < kMaxBits; ++len)
        offset[len + 1] = static_cast<std::uint16_t>(offset[len] + h.count[len]);
    for (int s = 0; s < n; ++s)
        if (lengths[s] != 0)
            h.symbol[offset[lengths[s]]++] = static_cast<std::uint16_t>(s);
    return true;
}

// One symbol; -1 when the bits do not form a code.
int decode(Bits& in, const Huffman& h) {
    // first is the lowest code of the current length and index the place of its symbol. Code bits
    // arrive highest first, so each is appended at the bottom. With the symbols {1, 0, 2} and
    // lengths 1, 2, 2, the bits 1, 1 pass length 1, then give code 3 with first 2 and index 1,
    // which is symbol[2] = 2.
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= kMaxBits; ++len) {
        code |= in.take(1);
        const int n = h.count[len];
        if (code - n < first)
            return h.symbol[index + (code - first)];
        index += n;
        first = (first + n) << 1;
        code <<= 1;
        if (in.failed)
            return -1;
    }
    return -1;
}

// Base values and extra bit counts, indexed by length symbol minus 257 and by distance symbol.
// Each pair of tables must stay in step.
constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                             193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The literals and copies of one compressed block, appended to out (never past limit).
bool inflateCodes(Bits& in, const Huffman& lit, const Huffman& dist, std::vector<std::uint8_t>& out, std::size_t limit) {
    for (;;) {
        const int s = decode(in, lit);
        if (s < 0)
            return false;
        if (s < 256) {
            if (out.size() >= limit)
                return false;
            out.push_back(static_cast<std::uint8_t>(s));
            continue;
        }
        if (s == 256)
            return true;
        const int li = s - 257;
        // The fixed code has 288 symbols, so 286 and 287 can be decoded although no length belongs
        // to them.
        if (li >= 29)
            return false;
        // Symbol 266, for example, gives li 9, base 13 and one extra bit: a length of 13 or 14.
        // The extra bits must be taken before the distance symbol, which follows them in the
        // stream.
        const std::size_t len = kLengthBase[li] + static_cast<std::size_t>(in.take(kLengthExtra[li]));
        const int ds = decode(in, dist);
        if (ds < 0 || ds >= 30)
            return false;
        const std::size_t d = kDistanceBase[ds] + static_cast<std::size_t>(in.take(kDistanceExtra[ds]));
        // A copy may not start before the output does. out.size() never exceeds limit, so the
        // subtraction cannot wrap.
        if (in.failed || d > out.size() || len > limit - out.size())
            return false;
        // Copied byte by byte because source and target may overlap: distance 1 with length 5
        // repeats the last byte five times.
        for (std::size_t i = 0; i < len; ++i)
            out.push_back(out[out.size() - d]);
    }
}

// Expects the bare deflate stream, without the zlib header, and stops after the block marked last;
// bytes behind it are not looked at.
bool inflate(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out, std::size_t limit) {
    Bits in{data, size};
    int last;
    do {
        last = in.take(1);
        const int type = in.take(2);
        if (in.failed)
            return false;
        if (type == 0) { // stored: byte-aligned LEN, NLEN, then LEN bytes
            // Stored data begins at a byte boundary. Fewer than 8 bits are buffered at this point,
            // so dropping them is enough and at already names the next byte.
            in.buffer = 0;
            in.count = 0;
            if (size - in.at < 4)
                return false;
            const std::size_t len = data[in.at] | (std::size_t(data[in.at + 1]) << 8);
            const std::size_t nlen = data[in.at + 2] | (std::size_t(data[in.at + 3]) << 8);
            in.at += 4;
            // NLEN is the complement of LEN: a length of 5 comes with 0xFFFA. A length of 0 is
            // valid and adds nothing.
            if (len != (~nlen & 0xFFFFu) || len > size - in.at || len > limit - out.size())
                return false;
            out.insert(out.end(), data + in.at, data + in.at + len);
            in.at += len;
        } else if (type == 1) { // fixed codes
            static Huffman lit, dist;
            // The tables are the same for all fixed blocks, so they are built once, when the first
            // such block is met.
            static const bool ready = [] {
                std::uint8_t l[288];
                for (int i = 0; i < 288; ++i)
                    l[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
                // Thirty of the 32 possible five-bit codes; the other two find no symbol, and
                // decode returns -1 for them.
                std::uint8_t d[30];
                std::memset(d, 5, sizeof d);
                return build(lit, l, 288) && build(dist, d, 30);
            }();
            if (!ready || !inflateCodes(in, lit, dist, out, limit))
                return false;
        } else if (type == 2) { // dynamic codes, themselves sent as code lengths
            // The three counts are taken in stream order, so these initialisers must not be
            // rearranged. Five bits can give up to 288 and 32, hence the test; the accepted 286 +
            // 30 lengths fit in the 320 entries below.
            const int nlit = in.take(5) + 257, ndist = in.take(5) + 1, nlen = in.take(4) + 4;
            if (nlit > 286 || ndist > 30)
                return false;
            static constexpr int kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
            // Used twice: first for the 19 lengths of the code length code, then, once lencode is
            // built from them, overwritten with the real lengths.
            std::uint8_t lengths[320] = {};
            // The lengths come in the order of kOrder, and those not sent stay 0: with nlen 4 only
            // 16, 17, 18 and 0 get one.
            for (int i = 0; i < nlen; ++i)
                lengths[kOrder[i]] = static_cast<std::uint8_t>(in.take(3));
            Huffman lencode;
            if (in.failed || !build(lencode, lengths, 19))
                return false;
            int at = 0;
            // Literal and distance lengths form one sequence, so a repeat may run across the
            // border between them.
            while (at < nlit + ndist) {
                int s = decode(in, lencode);
                if (s < 0)
                    return false;
                if (s < 16) {
                    lengths[at++] = static_cast<std::uint8_t>(s);
                    continue;
                }
                std::uint8_t value = 0;
                int repeat;
                // 16 repeats the previous length 3 to 6 times and needs one to exist; 17 and 18
                // write runs of zeros, 3 to 10 and 11 to 138 long.
                if (s == 16) {
                    if (at == 0)
                        return false;
                    value = lengths[at - 1];
                    repeat = 3 + in.take(2);
                } else if (s == 17) {
                    repeat = 3 + in.take(3);
                } else {
                    repeat = 11 + in.take(7);
                }
                if (in.failed || at + repeat > nlit + ndist)
                    return false;
                while (repeat--)
                    lengths[at++] = value;
            }
            if (lengths[256] == 0)
                return false; // no end-of-block code
            Huffman lit, dist;
            if (!build(lit, lengths, nlit) || !build(dist, lengths + nlit, ndist))
                return false;
            if (!inflateCodes(in, lit, dist, out, limit))
                return false;
        } else {
            // Type 3 is not a defined block type.
            return false;
        }
    } while (!last);
    return true;
}

// Picks the neighbour closest to a + b - c, with ties going to a, then b. For a 10, b 20, c 15 the
// estimate is 15 and the result c. Another tie order would decode wrong pixels.
int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

// ---- Writing ----

std::uint32_t crc32(const std::uint8_t* p, std::size_t n, std::uint32_t crc = 0) {
    // Inverted on entry and on return, so an earlier result can be passed as crc to continue over
    // more bytes.
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        // The subtraction gives a mask of all ones when the lowest bit is set and 0 otherwise,
        // which applies the polynomial without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    for (int s = 24; s >= 0; s -= 8)
        v.push_back(static_cast<std::uint8_t>(x >> s));
}

// The length counts the data alone, but the checksum covers type and data; start is therefore
// taken after the length has been written.
void putChunk(std::vector<std::uint8_t>& file, const char* type, const std::vector<std::uint8_t>& data) {
    put32(file, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), data.begin(), data.end());
    put32(file, crc32(&file[start], file.size() - start));
}

} // namespace

bool decodePng(const std::vector<std::uint8_t>& file, int& width, int& height, std::vector<std::uint32_t>& pixels) {
    if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0)
        return false;
    // at stays within the file because a chunk is checked against the remainder before it is
    // stepped over. A file that ends without IEND fails at the 12-byte test.
    std::size_t at = 8;
    int w = 0, h = 0, channels = 0;
    std::vector<std::uint8_t> compressed;
    bool ended = false;
    while (!ended) {
        if (file.size() - at < 12)
            return false;
        const std::uint32_t length = bigEndian32(&file[at]);
        if (length > file.size() - at - 12)
            return false;
        const std::uint8_t* type = &file[at + 4];
        const std::uint8_t* data = &file[at + 8];
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (length != 13)
                return false;
            const std::uint32_t uw = bigEndian32(data), uh = bigEndian32(data + 4);
            // Accepts sides from 1 to kMaxSide, 8 bits per channel and no interlacing; the filter
            // code below relies on whole bytes and consecutive rows.
            if (uw == 0 || uh == 0 || uw > std::uint32_t(kMaxSide) || uh > std::uint32_t(kMaxSide) || data[8] != 8 || data[10] != 0 || data[11] != 0 ||
                data[12] != 0)
                return false;
            if (data[9] != 2 && data[9] != 6)
                return false; // RGB or RGBA only
            w = static_cast<int>(uw);
            h = static_cast<int>(uh);
            channels = data[9] == 2 ? 3 : 4;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            if (channels == 0)
                return false;
            // The IDAT chunks are pieces of one stream and may split it in the middle of a code,
            // so they are joined before inflating.
            compressed.insert(compressed.end(), data, data + length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
        }
        at += 12 + static_cast<std::size_t>(length);
    }
    // zlib wrapper: deflate, no preset dictionary; the Adler-32 at the end is not checked
    // (the filtered size must come out exactly right, which a damaged stream rarely does).
    if (channels == 0 || compressed.size() < 2 || (compressed[0] & 0x0F) != 8 || (compressed[1] & 0x20) != 0 ||
        ((compressed[0] << 8) | compressed[1]) % 31 != 0)
        return false;
    // Each row carries one filter byte in front: 600 x 28 in RGB gives a stride of 1800 and 1801 *
    // 28 = 50428 bytes.
    const std::size_t stride = static_cast<std::size_t>(w) * channels;
    const std::size_t expected = (stride + 1) * static_cast<std::size_t>(h);
    std::vector<std::uint8_t> raw;
    raw.reserve(expected);
    // The limit stops output that is too long and the size test catches output that is too short,
    // so the row loop can index raw freely.
    if (!inflate(compressed.data() + 2, compressed.size() - 2, raw, expected) || raw.size() != expected)
        return false;
    // Undo the per-row filters.
    std::vector<std::uint8_t> prev(stride, 0), cur(stride);
    pixels.assign(static_cast<std::size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = &raw[static_cast<std::size_t>(y) * (stride + 1)];
        const int filter = row[0];
        for (std::size_t i = 0; i < stride; ++i) {
            // a is the same channel of the pixel to the left, b the byte above and c the one above
            // a; left of the first pixel they are 0. All are restored values, not filtered ones.
            const int a = i >= static_cast<std::size_t>(channels) ? cur[i - channels] : 0;
            const int b = prev[i];
            const int c = i >= static_cast<std::size_t>(channels) ? prev[i - channels] : 0;
            int pred;
            switch (filter) {
            case 0: pred = 0; break;
            case 1: pred = a; break;
            case 2: pred = b; break;
            case 3: pred = (a + b) / 2; break;
            case 4: pred = paeth(a, b, c); break;
            default: return false;
            }
            // The sum wraps at 256, as the filters require: 250 + 10 gives 4.
            cur[i] = static_cast<std::uint8_t>(row[1 + i] + pred);
        }
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* px = &cur[static_cast<std::size_t>(x) * channels];
            // With four channels the alpha byte is passed over.
            pixels[static_cast<std::size_t>(y) * w + x] = (std::uint32_t(px[0]) << 16) | (std::uint32_t(px[1]) << 8) | px[2];
        }
        // The restored row becomes the one above the next; what cur now holds is overwritten
        // before it is read.
        prev.swap(cur);
    }
    // Set only on success, whereas pixels may already have been replaced when a bad filter byte
    // returns false.
    width = w;
    height = h;
    return true;
}

bool readPngFile(const std::string& path, int& width, int& height, std::vector<std::uint32_t>& pixels) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && bytes.size() < (64u << 20))
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return decodePng(bytes, width, height, pixels);
}

bool writeStoredPng(const std::string& path, const std::uint32_t* pixels, int width, int height) {
    if (!pixels || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return false;
    std::vector<std::uint8_t> raw;
    raw.reserve((static_cast<std::size_t>(width) * 3 + 1) * height);
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // no filter
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
            raw.push_back(static_cast<std::uint8_t>(p >> 16));
            raw.push_back(static_cast<std::uint8_t>(p >> 8));
            raw.push_back(static_cast<std::uint8_t>(p));
        }
    }
    // A zlib header that meets the reader's own tests: method 8, no dictionary, and 0x7801 = 31 *
    // 991.
    std::vector<std::uint8_t> z = {0x78, 0x01};
    for (std::size_t at = 0; at < raw.size() || at == 0;) {
        // LEN has 16 bits, so a block holds at most 65535 bytes. A 600 x 418 picture has 752818
        // raw bytes and takes 12 blocks, the last with 31933.
        const std::size_t len = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + len == raw.size();
        // The last-block bit and two zero type bits; the rest of the byte is the padding before
        // LEN.
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(len));
        z.push_back(static_cast<std::uint8_t>(len >> 8));
        z.push_back(static_cast<std::uint8_t>(~len));
        z.push_back(static_cast<std::uint8_t>(~len >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + len));
        at += len;
        if (last)
            break;
    }
    std::uint32_t s1 = 1, s2 = 0; // Adler-32 of the raw bytes
    for (std::uint8_t b : raw) {
        s1 = (s1 + b) % 65521u;
        s2 = (s2 + s1) % 65521u;
    }
    // Unlike the block lengths, the checksum is stored high byte first.
    put32(z, (s2 << 16) | s1);

    std::vector<std::uint8_t> file(kSignature, kSignature + 8);
    std::vector<std::uint8_t> ihdr;
    put32(ihdr, static_cast<std::uint32_t>(width));
    put32(ihdr, static_cast<std::uint32_t>(height));
    // Bit depth 8, colour type 2 for RGB, then compression, filter and interlace; with the two
    // sides this makes the 13 bytes decodePng demands.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    putChunk(file, "IHDR", ihdr);
    putChunk(file, "IDAT", z);
    putChunk(file, "IEND", {});
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // fclose stands first so that it runs even after a short write; it also reports errors from
    // flushing buffered data.
    return std::fclose(f) == 0 && ok;
}

} // namespace lake::test
