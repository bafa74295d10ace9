// Fuzzes KESP::setState with random and mutated "EESM" streams of every version, read in
// whole or in short pieces. After each refused stream getState must give the bytes of the
// last accepted one (and the engine's block must be as it was); an accepted stream must
// read back identically, and restoring it with any one of its allocations failing must
// answer kOutOfMemory and change nothing.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "plugin/kesp.h"
#include "tests/fuzz/failing_new.h"
#include "tests/plugin/state/state_streams.h"
#include "tests/plugin/vst3_fakes.h"

namespace {

using lake::test::Blob;
using lake::test::MemoryStream;
using namespace Steinberg;

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "plugin_state_fuzz: %s\n", what);
        std::abort();
    }
}

lake::KESP& instance() {
    static lake::KESP* k = [] {
        auto* o = new lake::KESP;
        o->initialize(nullptr);
        return o;
    }();
    return *k;
}

Blob save() {
    MemoryStream s;
    require(instance().getState(&s) == kResultOk, "getState failed");
    return s.bytes;
}

tresult restore(const Blob& b, int32 chunk = 0) {
    MemoryStream s;
    s.bytes = b;
    s.maxChunk = chunk;
    return instance().setState(&s);
}

struct Held {
    lake::Params params;
    std::shared_ptr<lake::Tape> tape;
    Blob state;
};

Held held() { return {instance().engine.params, instance().engine.getTape(), save()}; }

void requireHeld(const Held& h, const char* what) {
    require(std::memcmp(instance().engine.params.values, h.params.values, sizeof h.params.values) == 0, what);
    require(instance().engine.getTape() == h.tape, what);
    require(save() == h.state, what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Blob lastAccepted = save();
    const Held before = held();
    require(before.state == lastAccepted, "getState does not give the last accepted state");
    const Blob input(data, data + size);
    // Hosts may hand the stream over in pieces.
    static const int32 kChunks[] = {0, 1, 3, 64};
    const tresult result = restore(input, kChunks[size % 4]);
    if (result != kResultOk) {
        require(result == kResultFalse, "a refused stream answered other than kResultFalse");
        requireHeld(before, "a refused stream changed the instance");
        return 0;
    }
    const Blob saved = save();
    require(restore(saved) == kResultOk && save() == saved, "a saved state does not restore to the same bytes");

    // From the previous state, the same stream with each of its allocations failing in turn.
    MemoryStream stream;
    stream.bytes = input;
    require(restore(lastAccepted) == kResultOk, "the previous state no longer restores");
    const std::int64_t start = lake::fuzz::allocationCount();
    require(instance().setState(&stream) == kResultOk, "an accepted stream was refused the second time");
    const std::int64_t allocations = lake::fuzz::allocationCount() - start;
    for (std::int64_t k = 0; k < allocations; ++k) {
        require(restore(lastAccepted) == kResultOk, "the previous state no longer restores");
        const Held previous = held();
        stream.pos = 0;
        lake::fuzz::failAllocation(k);
        const tresult r = instance().setState(&stream);
        lake::fuzz::failNoAllocation();
        require(r == kOutOfMemory, "running out of memory did not answer kOutOfMemory");
        requireHeld(previous, "running out of memory changed the instance");
    }
    require(restore(input) == kResultOk, "an accepted stream was refused");
    lastAccepted = saved;
    return 0;
}

void fuzzSeeds(std::vector<std::vector<std::uint8_t>>& out) {
    using namespace lake::test;
    for (int version = 2; version <= 11; ++version)
        out.push_back(stateStream(version, testValues(false)));
    TapeBlock tape;
    TapeBlock longer;
    longer.samples = testSamples(1200, 110.0f);
    longer.name = Blob(48, 'N');
    longer.basePitch = 1600.0f;
    out.push_back(stateStream(11, testValues(true), &tape));
    out.push_back(stateStream(10, testValues(true), &longer));
    std::vector<float> old = testValues(false);
    old[13] = 14.0f / 17.0f; // a preset that places the candle
    out.push_back(stateStream(6, old));
    out.push_back(save());
}
