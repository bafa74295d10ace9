// Fuzzes lake::loadStandaloneState with random and mutated registry values of both
// layouts. A rejected value must leave the engine's parameter block and its sample exactly
// as they were; an accepted one must save back to a value that loads to the same bytes,
// and restoring it again with any one of its allocations failing must change nothing.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "standalone/standalone_state.h"
#include "tests/fuzz/failing_new.h"
#include "tests/standalone/state/state_blobs.h"

namespace {

using lake::test::Blob;

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "standalone_state_fuzz: %s\n", what);
        std::abort();
    }
}

lake::Engine& engine() {
    static lake::Engine* e = new lake::Engine;
    return *e;
}

bool load(const Blob& b) { return lake::loadStandaloneState(engine(), b.data(), b.size()); }

struct Held {
    lake::Params params;
    std::shared_ptr<lake::Tape> tape;
};

Held held() { return {engine().params, engine().getTape()}; }

void requireHeld(const Held& h, const char* what) {
    require(std::memcmp(engine().params.values, h.params.values, sizeof h.params.values) == 0, what);
    require(engine().getTape() == h.tape, what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Blob lastSaved = lake::saveStandaloneState(engine());
    const Held before = held();
    if (!lake::loadStandaloneState(engine(), data, size)) {
        requireHeld(before, "a rejected value changed the engine");
        return 0;
    }
    const Blob saved = lake::saveStandaloneState(engine());
    require(!saved.empty() && saved.size() <= lake::kStandaloneStateMaxBytes, "the saved value does not fit the read buffer");
    require(load(saved) && lake::saveStandaloneState(engine()) == saved, "a saved value does not load to the same bytes");

    // From the previous state, the same value with each of its allocations failing in turn.
    const Blob input(data, data + size);
    require(load(lastSaved), "the previous value no longer loads");
    const std::int64_t start = lake::fuzz::allocationCount();
    require(load(input), "an accepted value was refused the second time");
    const std::int64_t allocations = lake::fuzz::allocationCount() - start;
    for (std::int64_t k = 0; k < allocations; ++k) {
        require(load(lastSaved), "the previous value no longer loads");
        const Held previous = held();
        lake::fuzz::failAllocation(k);
        const bool applied = load(input);
        lake::fuzz::failNoAllocation();
        require(!applied, "a value was applied although memory ran out");
        requireHeld(previous, "running out of memory changed the engine");
    }
    require(load(input), "an accepted value was refused");
    lastSaved = saved;
    return 0;
}

void fuzzSeeds(std::vector<std::vector<std::uint8_t>>& out) {
    using namespace lake::test;
    TapeBlock tape;
    TapeBlock longer;
    longer.samples = testSamples(1200, 110.0f);
    longer.name = Blob(48, 'N');
    longer.basePitch = 40.0f;
    out.push_back(state11(testValues(false)));
    out.push_back(state11(testValues(true), &tape));
    out.push_back(state11(testValues(true), &longer));
    out.push_back(state10(testValues(false)));
    out.push_back(state10(testValues(true), &tape));
    out.push_back(lake::saveStandaloneState(engine()));
}
