// A surface bound to a real engine and an edit sink that records every call and checks the
// host's rule: each id is begun once, performed only while begun, and ended once.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "render/layout.h"
#include "surface/edit_sink.h"
#include "surface/surface_logic.h"

namespace gestures {

using lake::ParamId;

struct SinkCall {
    enum Op { Dirty, Begin, Perform, End } op;
    std::uint32_t id;
    float value;
    bool operator==(const SinkCall& o) const { return op == o.op && id == o.id && value == o.value; }
};

inline std::ostream& operator<<(std::ostream& os, const SinkCall& c) {
    static const char* names[] = {"dirty", "begin", "perform", "end"};
    return os << names[c.op] << "(" << c.id << ", " << c.value << ")";
}

class BalancedSink final : public lake::EditSink {
public:
    explicit BalancedSink(lake::Engine* e) : engine(e) {}
    void markStateDirty() override {
        calls.push_back({SinkCall::Dirty, 0, 0.0f});
        watch();
    }
    void beginParamEdit(std::uint32_t id) override {
        calls.push_back({SinkCall::Begin, id, 0.0f});
        watch();
        if (!lake::isHostParamId(id))
            fault("begin of internal id", id);
        if (!open.insert(id).second)
            fault("begin of an id already open", id);
    }
    void performParamEdit(std::uint32_t id, float value) override {
        calls.push_back({SinkCall::Perform, id, value});
        if (open.count(id) == 0)
            fault("perform outside a gesture", id);
        engine->params[static_cast<int>(id)] = value; // as the plug-in does
        watch();
    }
    void endParamEdit(std::uint32_t id) override {
        calls.push_back({SinkCall::End, id, 0.0f});
        watch();
        if (open.erase(id) == 0)
            fault("end of an id not open", id);
    }
    int count(SinkCall::Op op, std::uint32_t id) const {
        int n = 0;
        for (const SinkCall& c : calls)
            n += c.op == op && (op == SinkCall::Dirty || c.id == id) ? 1 : 0;
        return n;
    }

    lake::Engine* engine;
    std::vector<SinkCall> calls;
    // With watchIndex >= 0, the block's value there after each call (to see store orders).
    int watchIndex = -1;
    std::vector<float> watched;
    std::set<std::uint32_t> open;
    std::vector<std::string> faults;

private:
    void watch() {
        if (watchIndex >= 0)
            watched.push_back(engine->params[watchIndex]);
    }
    void fault(const char* what, std::uint32_t id) {
        std::ostringstream s;
        s << what << " " << id;
        faults.push_back(s.str());
    }
};

// Lake position of a canvas pixel, as the gestures compute it.
inline float lakeU(int x) { return lake::canvasToLakeU(x); }
inline float lakeV(int y) { return lake::canvasToLakeV(y); }
// A canvas pixel that hits an object at lake position (u, v) dead on.
inline int hitX(float u) { return lake::lakePixelX(u); }
inline int hitY(float v) { return lake::lakePixelY(v) - 4; }

// Shelf cells by kind: a pixel inside each.
inline int shelfX(int kind) {
    for (int cell = 0; cell < lake::kShelfCells; ++cell)
        if (lake::kShelfKinds[cell] == kind)
            return lake::shelfCellLeft(cell) + 30;
    return -1;
}
inline constexpr int kShelfY = 336;
inline constexpr int kToolBarY = 380;

class GestureTest : public ::testing::Test {
public: // the case tables set up through the fixture
    GestureTest() : engine(std::make_unique<lake::Engine>()), sink(engine.get()) {
        clearLake();
        attach(false);
    }

    void TearDown() override {
        surface.endDrag();
        EXPECT_TRUE(sink.faults.empty()) << sink.faults.front();
        EXPECT_TRUE(sink.open.empty()) << "id " << *sink.open.begin() << " left open";
    }

    void attach(bool withSink) { surface.attach(engine.get(), withSink ? &sink : nullptr); }

    // No object, path or panel on the lake; the performance values at rest.
    void clearLake() {
        lake::Params& p = engine->params;
        for (int k = 0; k < lake::kObjectSlots; ++k)
            p[ParamId::ObjectType + 3 * k] = 0.0f;
        for (int i : {ParamId::EchoOn, ParamId::FxOn, ParamId::RadioOn, ParamId::PathTarget, ParamId::PathOn,
                      ParamId::PathMode, ParamId::FxPath, ParamId::FxPathHasPoints, ParamId::RadioPath,
                      ParamId::RadioPathHasPoints, ParamId::PlayWater, ParamId::Hold})
            p[i] = 0.0f;
        for (int i = ParamId::PathBlock; i < ParamId::RadioOn; ++i)
            p[i] = 0.0f;
    }

    lake::Params& params() { return engine->params; }
    float& param(int id) { return engine->params[id]; }

    void at(int x, int y) {
        surface.ui.pointerX = x;
        surface.ui.pointerY = y;
    }
    void press(int x, int y, int clicks = 1, bool shift = false, bool control = false) {
        at(x, y);
        lake::ClickInfo c;
        c.clicks = clicks;
        c.shift = shift ? 1 : 0;
        c.control = control ? 1 : 0;
        surface.onPress(c);
    }
    void drag(int x, int y, bool shift = false) {
        at(x, y);
        lake::ClickInfo c;
        c.shift = shift ? 1 : 0;
        surface.onDrag(c);
    }
    void release() { surface.onButtonUp(); }
    void click(int x, int y, int clicks = 1) {
        press(x, y, clicks);
        release();
    }
    void hover(int x, int y, bool shift = false) {
        at(x, y);
        lake::ClickInfo c;
        c.shift = shift ? 1 : 0;
        surface.onHover(c);
    }

    // Publishes a snapshot as the audio thread would; fill changes a cleared record.
    void publish(const std::function<void(lake::Snapshot&)>& fill) {
        lake::Snapshot& s = engine->snapshots[engine->snapshotWrite];
        s.clear();
        fill(s);
        engine->publishSnapshot();
    }

    // Object slot k of the given kind (1..4) at (u, v).
    void putObject(int k, int kind, float u, float v) {
        param(ParamId::ObjectType + 3 * k) = 0.25f * static_cast<float>(kind);
        param(ParamId::ObjectX + 3 * k) = u;
        param(ParamId::ObjectY + 3 * k) = v;
    }

    std::unique_ptr<lake::Engine> engine;
    BalancedSink sink;
    lake::SurfaceLogic surface;
};

} // namespace gestures
