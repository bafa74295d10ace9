// Reading and writing the State11 registry value, and reading the older State10.
#include "standalone/standalone_state.h"

#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "engine/engine.h"
#include "engine/radio/tape.h"
#include "engine/saved_state.h"

namespace lake {

namespace {

// The value's floats are copied as raw little-endian bytes.
static_assert(std::endian::native == std::endian::little);

constexpr char kMagic[4] = {'K', 'E', '1', '1'};

// Where the fields of a layout lie. Parameters the layout does not store keep the
// block's start values: 0, and Glide time 0.3.
struct Layout {
    std::size_t paramsAt;
    int storedParams;
    std::size_t bareSize; // without a sample
    std::size_t baseAt;   // then the name, then the samples
};

// State11 puts the 4 magic bytes before 1384 floats, 4 + 4 x 1384 = 5540; State10 starts at 0 with
// two fewer, 4 x 1382 = 5528. The base pitch follows the parameters directly, so baseAt equals
// bareSize.
constexpr Layout kState11{4, kParamCount, 5540, 5540};
constexpr Layout kState10{0, kParamCount - 2, 5528, 5528};

constexpr std::size_t samplesOffset(const Layout& l) { return l.baseAt + 4 + kStateNameBytes; }
static_assert(samplesOffset(kState11) == 5592 && samplesOffset(kState10) == 5580);
// Ties the size cap to the longest tape, 5592 + 4 x 384,000 = 1,541,592, so a change to the
// parameter count, name size or tape limit stops the build until the constants agree again.
static_assert(samplesOffset(kState11) + 4 * static_cast<std::size_t>(kTapeMaxSamples) == kStandaloneStateMaxBytes);

// Goes through memcpy because the caller's bytes need not be aligned for a float. The caller must
// have checked that offset + 4 lies inside the value.
float floatAt(const std::uint8_t* bytes, std::size_t offset) {
    float v;
    std::memcpy(&v, bytes + offset, sizeof v);
    return v;
}

// Everything is checked and built in locals first and the engine is changed by the last call
// alone, so a false return or a failed allocation before it has nothing to undo.
bool load(Engine& engine, const std::uint8_t* bytes, std::size_t size) {
    if (size < 4 || size > kStandaloneStateMaxBytes)
        return false;
    const Layout& layout = std::memcmp(bytes, kMagic, 4) == 0 ? kState11 : kState10;
    if (size < layout.bareSize)
        return false;

    Params block{};
    block[ParamId::GlideTime] = 0.3f;
    for (int i = 0; i < layout.storedParams; ++i)
        block[i] = floatAt(bytes, layout.paramsAt + 4 * static_cast<std::size_t>(i));
    for (float v : block.values)
        if (!isStoredValue(v))
            return false;

    std::shared_ptr<Tape> tape;
    if (decodeToggle(block[ParamId::HasTape])) {
        const std::size_t first = samplesOffset(layout);
        // The first test keeps size - first from wrapping: a bare 5540-byte State11 with Has tape
        // set stops here. A 7512-byte one goes on with (7512 - 5592) / 4 = 480 samples.
        if (size < first || (size - first) % 4 != 0)
            return false;
        const std::size_t n = (size - first) / 4;
        if (!isStoredSampleCount(static_cast<std::int64_t>(n)))
            return false;
        const float base = floatAt(bytes, layout.baseAt);
        if (!isStoredBasePitch(base))
            return false;
        std::vector<float> samples(n);
        std::memcpy(samples.data(), bytes + first, 4 * n);
        if (!areStoredSamples(samples.data(), n))
            return false;
        tape = makeStoredTape(base, storedTapeName(bytes + layout.baseAt + 4, kStateNameBytes), std::move(samples));
    } else if (size != layout.bareSize) {
        // Without a tape the length must match exactly; extra bytes are refused, not ignored.
        return false;
    }

    applyStoredState(engine, block, std::move(tape));
    return true;
}

} // namespace

bool loadStandaloneState(Engine& engine, const void* data, std::size_t size) {
    if (!data)
        return false;
    // Restoring a sample needs up to 1.5 MB for it and its analysis; without that memory
    // the program starts from its defaults.
    try {
        return load(engine, static_cast<const std::uint8_t*>(data), size);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::vector<std::uint8_t> saveStandaloneState(Engine& engine) {
    Params block;
    loadSharedBlock(block, engine.params);
    applyTransientRuleForSave(block, StateFormat::Registry);
    // This shared pointer keeps the tape alive while its samples are copied below. Has tape is set
    // from it, not from the shared block, so flag and length agree as load demands.
    const std::shared_ptr<Tape> tape = engine.getTape();
    block[ParamId::HasTape] = tape ? 1.0f : 0.0f;

    const std::size_t n = tape ? tape->samples.size() : 0;
    std::vector<std::uint8_t> bytes;
    try {
        bytes.assign(tape ? samplesOffset(kState11) + 4 * n : kState11.bareSize, 0);
    } catch (const std::bad_alloc&) {
        return {};
    }
    std::memcpy(bytes.data(), kMagic, 4);
    std::memcpy(bytes.data() + kState11.paramsAt, block.values, sizeof block.values);
    if (tape) {
        std::memcpy(bytes.data() + kState11.baseAt, &tape->basePitch, 4);
        std::uint8_t name[kStateNameBytes];
        storeTapeName(name, tape->name);
        std::memcpy(bytes.data() + kState11.baseAt + 4, name, sizeof name);
        if (n)
            std::memcpy(bytes.data() + samplesOffset(kState11), tape->samples.data(), 4 * n);
    }
    return bytes;
}

} // namespace lake
