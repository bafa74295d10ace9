// Parameter edits of the surface: straight into the block without a sink, as begin,
// perform and end gestures (or markStateDirty) with one; and the selection of presets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/presets.h"
#include "surface/edit_sink.h"
#include "surface/preset_order.h"
#include "surface/surface_logic.h"

namespace {

using lake::ParamId;

// One recorded sink call. Calls that carry no value hold 0, and Dirty also holds id 0, so equality
// can compare all three fields for every kind of call. The float is compared exactly.
struct SinkCall {
    enum Op { Dirty, Begin, Perform, End } op;
    std::uint32_t id;
    float value;
    bool operator==(const SinkCall& o) const { return op == o.op && id == o.id && value == o.value; }
};

// Lets a failed EXPECT_EQ on lists of calls print them readably. The name is looked up by the
// enumerator's number, so the array must stay in the order of Op.
std::ostream& operator<<(std::ostream& os, const SinkCall& c) {
    static const char* names[] = {"dirty", "begin", "perform", "end"};
    return os << names[c.op] << "(" << c.id << ", " << c.value << ")";
}

// Records every call; like the plug-in it writes performed values into the engine's block.
class RecordingSink final : public lake::EditSink {
public:
    explicit RecordingSink(lake::Engine* e) : engine(e) {}
    void markStateDirty() override { calls.push_back({SinkCall::Dirty, 0, 0.0f}); }
    void beginParamEdit(std::uint32_t id) override { calls.push_back({SinkCall::Begin, id, 0.0f}); }
    void performParamEdit(std::uint32_t id, float value) override {
        calls.push_back({SinkCall::Perform, id, value});
        // The tests that compare the block after a preset was loaded with a sink also read host
        // values, which are expected to arrive through this call.
        engine->params[static_cast<int>(id)] = value;
    }
    void endParamEdit(std::uint32_t id) override { calls.push_back({SinkCall::End, id, 0.0f}); }

    lake::Engine* engine;
    std::vector<SinkCall> calls;
};

// The three calls expected for one complete edit of a host value. The value is the one perform
// receives, so it must be given after clamping: an edit to 1.7 is expected as gesture(id, 1).
std::vector<SinkCall> gesture(std::uint32_t id, float value) {
    return {{SinkCall::Begin, id, 0.0f}, {SinkCall::Perform, id, value}, {SinkCall::End, id, 0.0f}};
}

// Each test gets a fresh engine, sink and surface. The member order matters: the sink is built
// from the engine's pointer, so the engine comes first, and the surface comes last so that it is
// destroyed while the engine and sink it was attached to still exist.
class ParameterEdits : public ::testing::Test {
protected:
    ParameterEdits() : engine(std::make_unique<lake::Engine>()), sink(engine.get()) {}

    void attach(bool withSink) { surface.attach(engine.get(), withSink ? &sink : nullptr); }
    bool blockEquals(const lake::Params& p) const {
        // A comparison of bytes is stricter than ==: a stored -0 differs from 0, and a NaN written
        // over a number shows as a change.
        return std::memcmp(p.values, engine->params.values, sizeof(p.values)) == 0;
    }

    std::unique_ptr<lake::Engine> engine;
    RecordingSink sink;
    lake::SurfaceLogic surface;
};

TEST_F(ParameterEdits, HostIdsAreTheNinetyThree) {
    int count = 0;
    // The total alone would not notice a range shifted by one, so the ids at the edges are tested
    // below as well.
    for (std::uint32_t id = 0; id < 1384; ++id)
        count += lake::isHostParamId(id) ? 1 : 0;
    EXPECT_EQ(count, 93);
    // The ends of the host ranges: 0 to 80 are 81 ids, 1274 to 1283 are 10, and 1382 and 1383 are
    // 2, which makes 93.
    const std::uint32_t host[] = {0, 80, 1274, 1283, 1382, 1383};
    // The nearest neighbours outside those ranges; 1384 is the first id past the end.
    const std::uint32_t internal[] = {81, 1273, 1284, 1381, 1384};
    for (std::uint32_t id : host)
        EXPECT_TRUE(lake::isHostParamId(id)) << id;
    for (std::uint32_t id : internal)
        EXPECT_FALSE(lake::isHostParamId(id)) << id;
}

TEST_F(ParameterEdits, WithoutSinkEveryWriteIsAClampedStore) {
    attach(false);
    EXPECT_EQ(surface.ui.standalone, 1);
    struct Case {
        std::uint32_t id;
        float x, stored;
    };
    // Values above, below and inside 0 to 1, for host ids and for internal ones such as 1381:
    // without a sink both kinds end in the same store.
    const Case cases[] = {
        {ParamId::Spray, 1.7f, 1.0f},  {ParamId::Spray, -0.2f, 0.0f},   {ParamId::Light, 0.3f, 0.3f},
        {ParamId::PathPoints, 0.25f, 0.25f}, {1383, 2.0f, 1.0f},        {1381, -5.0f, 0.0f},
    };
    for (const Case& c : cases) {
        surface.setParameter(c.id, c.x);
        EXPECT_EQ(engine->params[static_cast<int>(c.id)], c.stored) << c.id << " <- " << c.x;
        // 0.5 is none of the expected results, so the next perform has to write the clamped value
        // itself and cannot pass on what setParameter left behind.
        surface.performParameter(c.id, 0.5f);
        EXPECT_EQ(engine->params[static_cast<int>(c.id)], 0.5f) << c.id;
        surface.performParameter(c.id, c.x);
        EXPECT_EQ(engine->params[static_cast<int>(c.id)], c.stored) << c.id << " <- " << c.x;
    }
}

TEST_F(ParameterEdits, BadIndicesAndValuesChangeNothing) {
    for (bool withSink : {false, true}) {
        attach(withSink);
        sink.calls.clear();
        // Taken after attach, so that only the edits below can make a difference.
        const lake::Params before = engine->params;
        const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity()};
        for (float x : bad)
            for (std::uint32_t id : {0u, 60u, 81u, 1383u}) {
                // Infinity is refused and not clamped to 1, although a finite 1.7 would be. The
                // ids cover host values (0, 60, 1383) and an internal one (81), since the two
                // kinds take different ways once a sink is attached.
                surface.setParameter(id, x);
                surface.performParameter(id, x);
            }
        // 1384 is one past the last index. 0xFFFFFFFF turns into -1 when converted to int, so a
        // signed check of the upper bound alone would let it through.
        for (std::uint32_t id : {1384u, 5000u, 0xFFFFFFFFu}) {
            surface.setParameter(id, 0.5f);
            surface.performParameter(id, 0.5f);
        }
        EXPECT_TRUE(blockEquals(before)) << "sink " << withSink;
        EXPECT_TRUE(sink.calls.empty()) << "sink " << withSink << ": " << sink.calls.size() << " calls";
    }
}

TEST_F(ParameterEdits, WithSinkHostIdsAreGesturesAndInternalIdsMarkDirty) {
    attach(true);
    EXPECT_EQ(surface.ui.standalone, 0);
    // The starting value must differ from the one set below, because an unchanged value makes no
    // call.
    engine->params[ParamId::Spray] = 0.1f;
    surface.setParameter(ParamId::Spray, 1.7f);
    EXPECT_EQ(sink.calls, gesture(ParamId::Spray, 1.0f));

    // A path point is internal: stored by the surface, then one markStateDirty.
    sink.calls.clear();
    engine->params[ParamId::PathPoints + 7] = 0.0f;
    surface.setParameter(ParamId::PathPoints + 7, 0.4f);
    EXPECT_EQ(engine->params[ParamId::PathPoints + 7], 0.4f);
    EXPECT_EQ(sink.calls, (std::vector<SinkCall>{{SinkCall::Dirty, 0, 0.0f}}));

    // Inside a gesture: perform only for a host id, a silent store for an internal one.
    sink.calls.clear();
    // The value is clamped before the sink sees it, so -3 arrives as 0.
    surface.performParameter(ParamId::WaterX, -3.0f);
    surface.performParameter(ParamId::PathPoints + 8, 0.9f);
    EXPECT_EQ(sink.calls, (std::vector<SinkCall>{{SinkCall::Perform, ParamId::WaterX, 0.0f}}));
    EXPECT_EQ(engine->params[ParamId::PathPoints + 8], 0.9f);
}

TEST_F(ParameterEdits, AnUnchangedValueMakesNoSinkCall) {
    attach(true);
    engine->params[ParamId::Spray] = 0.25f;
    engine->params[ParamId::HasTape] = 0.0f;
    surface.setParameter(ParamId::Spray, 0.25f);
    surface.setParameter(ParamId::HasTape, 0.0f);
    EXPECT_TRUE(sink.calls.empty());
    // The test is on the value given, not on its clamp: 1.7 over a stored 1 is still an edit.
    engine->params[ParamId::Spray] = 1.0f;
    surface.setParameter(ParamId::Spray, 1.7f);
    EXPECT_EQ(sink.calls, gesture(ParamId::Spray, 1.0f));
}

TEST(PresetOrder, WrapsAndDisplayOrder) {
    struct Wrap {
        int n, index;
    };
    // The wrap is a true modulo of 18 for negative numbers too. Adding 18 once is not enough: -19
    // would become -1, while the expected result is -19 + 36 = 17. Likewise -37 + 54 = 17 and 40 -
    // 36 = 4.
    const Wrap wraps[] = {{-1, 17}, {18, 0}, {0, 0}, {17, 17}, {-18, 0}, {-19, 17}, {-37, 17}, {36, 0}, {40, 4}};
    for (const Wrap& w : wraps)
        EXPECT_EQ(lake::wrapPresetIndex(w.n), w.index) << w.n;

    // Display order 7, 0, 1, ..., 6, 8, ..., 17, and back.
    const int order[18] = {7, 0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    for (int d = 0; d < 18; ++d) {
        // The two functions must be inverses of each other, so a preset found at a position leads
        // back to the same position.
        EXPECT_EQ(lake::presetAtDisplayPosition(d), order[d]) << d;
        EXPECT_EQ(lake::presetDisplayPosition(order[d]), d) << order[d];
    }
    // Stepping back from the first position reaches the last, and forward from the last
    // the first, however far the position has run.
    EXPECT_EQ(lake::presetAtDisplayPosition(0 - 1), 17);
    // The position is wrapped before the lookup: 18 becomes position 0, which holds preset 7 and
    // not preset 0.
    EXPECT_EQ(lake::presetAtDisplayPosition(17 + 1), 7);
    EXPECT_EQ(lake::presetAtDisplayPosition(-19), 17);
}

// Indices selectPreset leaves alone: the performance values.
bool keptByPresets(int i) {
    // Nine indices, all in the host range 0 to 80. The list repeats the rule of selectPreset by
    // hand, so a change to what presets keep has to be made here too.
    return i == 5 || (i >= 8 && i <= 12) || i == 61 || i == 71 || i == 72;
}

TEST_F(ParameterEdits, SelectPresetLoadsEverythingButThePerformanceValues) {
    attach(false);
    struct Case {
        int n, index;
    };
    // Out-of-range numbers wrap as in wrapPresetIndex, so callers may step past either end.
    const Case cases[] = {{-1, 17}, {18, 0}, {3, 3}, {12, 12}, {-19, 17}};
    for (const Case& c : cases) {
        // Values a user set: each kept one gets a value no preset holds.
        for (int i = 0; i < lake::kParamCount; ++i)
            engine->params[i] = keptByPresets(i) ? 0.123f + 0.001f * static_cast<float>(i % 50) : 0.777f;
        // Every piece of interface state starts away from its expected value, so a reset that is
        // left out shows. For selectedObject the cleared value is -1, because 0 is not what
        // selectPreset leaves there.
        surface.ui.tool = 3;
        surface.toolArmed = 1;
        surface.ui.pathTool = 1;
        surface.ui.presetListOpen = 1;
        surface.ui.radioMenuOpen = 1;
        surface.ui.waterPathSelected = 1;
        surface.ui.selectedObject = 4;
        surface.ui.waterMenuOpen = 1;

        surface.selectPreset(c.n);

        // The expectation comes from a separate block, filled directly by loadPreset without the
        // surface.
        lake::Params preset;
        lake::loadPreset(preset, c.index);
        for (int i = 0; i < lake::kParamCount; ++i) {
            // The kept value is recomputed with the same float expression that set it, so exact
            // equality holds: index 72 gives 0.123 + 0.022, about 0.145.
            if (keptByPresets(i))
                EXPECT_EQ(engine->params[i], 0.123f + 0.001f * static_cast<float>(i % 50)) << "kept " << i;
            else
                EXPECT_EQ(engine->params[i], lake::clamp01(preset[i])) << "preset " << c.index << " value " << i;
        }
        EXPECT_EQ(surface.ui.tool, 0);
        EXPECT_EQ(surface.toolArmed, 0);
        EXPECT_EQ(surface.ui.pathTool, 0);
        EXPECT_EQ(surface.ui.presetListOpen, 0);
        EXPECT_EQ(surface.ui.radioMenuOpen, 0);
        EXPECT_EQ(surface.ui.waterPathSelected, 0);
        EXPECT_EQ(surface.ui.selectedObject, -1);
        EXPECT_EQ(surface.ui.waterMenuOpen, 0);
    }
}

TEST_F(ParameterEdits, SelectPresetWithSinkStopsThePathReportsEachChangeAndMarksDirtyOnce) {
    attach(true);
    lake::Params preset;
    lake::loadPreset(preset, 4);
    // Start from the preset itself, with the main path running and three host values and
    // a path point changed.
    engine->params = preset;
    engine->params[ParamId::PathOn] = 1.0f;
    engine->params[ParamId::PathMode] = 1.0f;
    // Choosing between 0.5 and 0.25 guarantees a value other than the preset's, whatever the
    // preset holds. The changes below use the same choice.
    engine->params[ParamId::Light] = preset[ParamId::Light] == 0.5f ? 0.25f : 0.5f;
    engine->params[ParamId::RadioTune] = preset[ParamId::RadioTune] == 0.5f ? 0.25f : 0.5f;
    engine->params[ParamId::GlideTime] = preset[ParamId::GlideTime] == 0.5f ? 0.25f : 0.5f;
    engine->params[ParamId::PathPoints + 3] = preset[ParamId::PathPoints + 3] == 0.5f ? 0.25f : 0.5f;
    engine->params[ParamId::Level] = preset[ParamId::Level] == 0.5f ? 0.25f : 0.5f; // kept

    surface.selectPreset(4);

    std::vector<SinkCall> expected;
    auto add = [&expected](const std::vector<SinkCall>& g) { expected.insert(expected.end(), g.begin(), g.end()); };
    // The running path is stopped first, before any preset value is reported. The gestures after
    // these two come in the order in which the preset is loaded.
    add(gesture(ParamId::PathOn, 0.0f));
    add(gesture(ParamId::PathMode, 0.0f));
    add(gesture(ParamId::Light, preset[ParamId::Light]));
    // After the stop both path values are 0, so loading reports them a second time only where the
    // preset holds something else; an equal value makes no call.
    if (preset[ParamId::PathOn] != 0.0f)
        add(gesture(ParamId::PathOn, preset[ParamId::PathOn]));
    if (preset[ParamId::PathMode] != 0.0f)
        add(gesture(ParamId::PathMode, preset[ParamId::PathMode]));
    add(gesture(ParamId::RadioTune, preset[ParamId::RadioTune]));
    add(gesture(ParamId::GlideTime, preset[ParamId::GlideTime]));
    // The changed path point gets no call of its own: one mark at the very end covers all internal
    // values, after every gesture is closed.
    expected.push_back({SinkCall::Dirty, 0, 0.0f});
    EXPECT_EQ(sink.calls, expected);
    EXPECT_EQ(engine->params[ParamId::PathPoints + 3], preset[ParamId::PathPoints + 3]);
    EXPECT_NE(engine->params[ParamId::Level], preset[ParamId::Level]);
}

TEST_F(ParameterEdits, APresetThatDiffersOnlyInPathsStillMarksTheProjectDirty) {
    attach(true);
    lake::Params preset;
    lake::loadPreset(preset, 9);
    engine->params = preset;
    // With the path already off, the stop at the start of selectPreset finds nothing to change and
    // adds no gestures.
    engine->params[ParamId::PathOn] = 0.0f;
    engine->params[ParamId::PathMode] = 0.0f;
    const std::uint32_t hostPathValues[] = {ParamId::PathOn, ParamId::PathMode};
    // The only difference that produces no gesture, so the final dirty mark is what tells the sink
    // about it.
    engine->params[ParamId::PathBlock + 10] = preset[ParamId::PathBlock + 10] == 0.5f ? 0.25f : 0.5f;
    surface.selectPreset(9);
    std::vector<SinkCall> expected;
    for (std::uint32_t id : hostPathValues)
        if (preset[static_cast<int>(id)] != 0.0f) {
            const std::vector<SinkCall> g = gesture(id, preset[static_cast<int>(id)]);
            expected.insert(expected.end(), g.begin(), g.end());
        }
    expected.push_back({SinkCall::Dirty, 0, 0.0f});
    EXPECT_EQ(sink.calls, expected);
    // The kept values match as well, because the block started as a copy of the preset.
    EXPECT_TRUE(blockEquals(preset));
}

} // namespace
