// A small mutation fuzzer for the readers of outside input (audio files, saved state, host
// streams). Each *_fuzz.cpp beside this file defines the two functions below; this driver
// runs every seed, then mutates seeds and earlier inputs until the time is up. A crash or
// a sanitizer report ends the program with a non-zero status. The same entry point as
// libFuzzer's, so a target also links against libFuzzer unchanged.
//
//   lake_fuzz_<name> [--seconds S] [--seed N] [--max-len L] [--save DIR]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Valid inputs of every kind the reader takes: the starting corpus.
void fuzzSeeds(std::vector<std::vector<std::uint8_t>>& out);

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::uint32_t kInteresting32[] = {0u,          1u,          0x7Fu,       0x80u,      0xFFu,
                                        0x100u,      0x7FFFu,     0x8000u,     0xFFFFu,    0x10000u,
                                        0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu, 479u,
                                        480u,        384000u,     384001u,     0x3F800000u /* 1.0f */,
                                        0x7FC00000u /* NaN */, 0x7F800000u /* inf */, 0x3F800001u};

void mutate(Bytes& b, const std::vector<Bytes>& corpus, std::mt19937& rng, std::size_t maxLen) {
    auto pick = [&](std::size_t n) { return n ? std::uniform_int_distribution<std::size_t>(0, n - 1)(rng) : 0; };
    const int steps = 1 + static_cast<int>(pick(8));
    for (int s = 0; s < steps; ++s) {
        switch (pick(9)) {
        case 0: // flip a bit
            if (!b.empty()) b[pick(b.size())] ^= static_cast<std::uint8_t>(1u << pick(8));
            break;
        case 1: // a random byte
            if (!b.empty()) b[pick(b.size())] = static_cast<std::uint8_t>(rng());
            break;
        case 2: { // an interesting 32-bit word, either byte order
            if (b.size() < 4) break;
            std::uint32_t v = kInteresting32[pick(std::size(kInteresting32))];
            if (pick(2)) v = __builtin_bswap32(v);
            std::memcpy(&b[pick(b.size() - 3)], &v, 4);
            break;
        }
        case 3: { // insert random bytes
            const std::size_t n = 1 + pick(16);
            if (b.size() + n > maxLen) break;
            const std::size_t at = pick(b.size() + 1);
            Bytes add(n);
            for (auto& c : add) c = static_cast<std::uint8_t>(rng());
            b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), add.begin(), add.end());
            break;
        }
        case 4: { // erase a range
            if (b.empty()) break;
            const std::size_t at = pick(b.size());
            const std::size_t n = 1 + pick(std::min<std::size_t>(b.size() - at, 64));
            b.erase(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
            break;
        }
        case 5: // truncate
            if (!b.empty()) b.resize(pick(b.size()));
            break;
        case 6: { // copy a range inside the input
            if (b.size() < 2) break;
            const std::size_t from = pick(b.size()), to = pick(b.size());
            const std::size_t n = std::min({1 + pick(32), b.size() - from, b.size() - to});
            std::memmove(&b[to], &b[from], n);
            break;
        }
        case 7: { // splice with another input
            if (corpus.empty()) break;
            const Bytes& o = corpus[pick(corpus.size())];
            if (o.empty()) break;
            const std::size_t cut = pick(std::min(b.size(), o.size()) + 1);
            Bytes out(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(cut));
            out.insert(out.end(), o.begin() + static_cast<std::ptrdiff_t>(std::min(cut, o.size())), o.end());
            if (out.size() <= maxLen) b.swap(out);
            break;
        }
        default: { // a float that is just out of range, NaN or infinite
            if (b.size() < 4) break;
            static const float kFloats[] = {1.0000001f, -0.0000001f, 1.5f, -1.0f, 1e30f, -1e30f,
                                            std::numeric_limits<float>::quiet_NaN(),
                                            std::numeric_limits<float>::infinity()};
            const float f = kFloats[pick(std::size(kFloats))];
            std::memcpy(&b[pick(b.size() - 3)], &f, 4);
            break;
        }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    double seconds = 60.0;
    unsigned seed = 1;
    std::size_t maxLen = 4u << 20;
    std::string save;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--seconds") seconds = std::atof(argv[i + 1]);
        else if (a == "--seed") seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (a == "--max-len") maxLen = std::strtoull(argv[i + 1], nullptr, 10);
        else if (a == "--save") save = argv[i + 1];
    }
    std::vector<Bytes> seeds;
    fuzzSeeds(seeds);
    std::vector<Bytes> corpus = seeds;
    std::mt19937 rng(seed);
    unsigned long long runs = 0;
    for (const Bytes& s : seeds) {
        LLVMFuzzerTestOneInput(s.data(), s.size());
        ++runs;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    Bytes input;
    while (std::chrono::steady_clock::now() < end) {
        for (int k = 0; k < 16; ++k) {
            input = corpus[std::uniform_int_distribution<std::size_t>(0, corpus.size() - 1)(rng)];
            mutate(input, corpus, rng, maxLen);
            if (!save.empty()) { // the input about to run, for a crash's post-mortem
                if (FILE* f = std::fopen(save.c_str(), "wb")) {
                    std::fwrite(input.data(), 1, input.size(), f);
                    std::fclose(f);
                }
            }
            LLVMFuzzerTestOneInput(input.data(), input.size());
            ++runs;
            // Keep a bounded, changing set of mutants beside the seeds, so that mutations
            // can pile up over several generations.
            if ((rng() & 7) == 0) {
                if (corpus.size() < seeds.size() + 256) corpus.push_back(input);
                else corpus[seeds.size() + (rng() % 256)] = input;
            }
        }
    }
    std::printf("fuzz: %llu inputs in %.0f s, no failure\n", runs, seconds);
    return 0;
}
