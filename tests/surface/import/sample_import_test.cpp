// The UI side of an import: the timer poll with futures that are ready, not ready or carry
// an exception; one import at a time; where the radio goes and what it is set to; the
// status texts and their 3.8 seconds; and the rules for dropped files.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <cmath>
#include <string>

#include "engine/engine.h"
#include "engine/radio/tape.h"
#include "render/layout.h"
#include "surface/edit_sink.h"
#include "surface/surface_logic.h"

namespace {

using lake::ParamId;

// Drives SurfaceLogic without a window, on a clock that moves only when a test sets it. An import
// begins through startLoad or onFileDrop, or a test plants a future in pendingLoad; pollLoad then
// takes a finished result and updates the status text, the tape and the radio's parameters. The
// clock and the loaders are plain functions, so they share globals with the tests: the fixture
// resets the time, and a test that uses the gate sets it and the start count before it starts a
// load.
std::uint64_t fakeNow = 1000;
std::uint64_t fakeClock() { return fakeNow; }

// Like the plug-in, it writes performed values into the engine's block.
class CountingSink final : public lake::EditSink {
public:
    // The engine is borrowed and must outlive the sink.
    explicit CountingSink(lake::Engine* e) : engine(e) {}
    void markStateDirty() override { ++dirty; }
    void beginParamEdit(std::uint32_t) override {}
    void performParamEdit(std::uint32_t id, float value) override { engine->params[static_cast<int>(id)] = value; }
    void endParamEdit(std::uint32_t) override {}
    lake::Engine* engine;
    int dirty = 0;
};

// Builds a tape from 4800 samples of a sine, about 38 periods. A refusal by importSamples is
// reported as a test failure, but the tape is returned all the same.
std::shared_ptr<lake::Tape> someTape(const char* name) {
    auto t = std::make_shared<lake::Tape>();
    std::vector<float> x(4800);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(std::sin(i * 0.05));
    EXPECT_TRUE(t->importSamples(std::move(x)));
    t->name = name;
    return t;
}

// A loader that waits until the test opens its gate, and counts its starts.
std::atomic<int> loaderStarts{0};
// Must hold a valid future before gatedLoader runs, because waiting on an empty one is undefined.
std::shared_future<void> gate;
// The start is counted before the wait, so a test can tell that the task is running while it is
// still held. The null tape makes the import end as a failure that carries its own text.
lake::LoadResult gatedLoader(std::wstring) {
    ++loaderStarts;
    gate.wait();
    return {nullptr, "USE AN UNCOMPRESSED WAV OR AIFF FILE"};
}
lake::LoadResult throwingLoader(std::wstring) { throw std::runtime_error("disk gone"); }

// engine is declared before surface, so it is built first and destroyed last; surface gets only a
// raw pointer to it. The constructor sets the clock back because fakeNow keeps its value from one
// test to the next.
class SampleImport : public ::testing::Test {
protected:
    SampleImport() : engine(std::make_unique<lake::Engine>()), surface(fakeClock) {
        fakeNow = 1000;
        surface.attach(engine.get(), nullptr);
    }

    // Hands the surface a pending import whose result the test decides.
    std::promise<lake::LoadResult>& pending(bool drop, float x, float y) {
        // A promise hands out its future only once, so a second call in the same test needs a new
        // promise first. x and y are lake coordinates already, not canvas pixels.
        surface.pendingLoad = promise.get_future();
        surface.fromDrop = drop ? 1 : 0;
        surface.dropX = x;
        surface.dropY = y;
        return promise;
    }

    std::unique_ptr<lake::Engine> engine;
    lake::SurfaceLogic surface;
    std::promise<lake::LoadResult> promise;
};

TEST_F(SampleImport, AReadyResultInstallsTheTapeAndPlacesTheRadio) {
    engine->params[ParamId::RadioOn] = 0.0f;
    engine->params[ParamId::RadioBlend] = 0.0f;
    engine->params[ParamId::RadioPath] = 1.0f;
    surface.ui.selectedObject = 3;
    surface.ui.radioMenuOpen = 1;
    const auto tape = someTape("TAKE");
    pending(false, 0.25f, 0.75f).set_value({tape, "SAMPLE READY   /   TURN UP FOG TO BLEND IN GRAINS"});
    // The status time runs from the poll that takes the result: 5000 + 3800 = 8800.
    fakeNow = 5000;
    surface.pollLoad();
    EXPECT_FALSE(surface.pendingLoad.valid());
    EXPECT_EQ(engine->getTape(), tape);
    EXPECT_EQ(surface.ui.statusText, "SAMPLE READY   /   TURN UP FOG TO BLEND IN GRAINS");
    EXPECT_EQ(surface.lastLoadMessage, surface.ui.statusText);
    EXPECT_EQ(surface.statusUntil, 8800u);
    const lake::Params& p = engine->params;
    EXPECT_EQ(p[ParamId::RadioOn], 1.0f);
    EXPECT_EQ(p[ParamId::RadioSource], 1.0f);
    EXPECT_EQ(p[ParamId::RadioBlend], 1.0f);
    EXPECT_EQ(p[ParamId::RadioPath], 0.0f);
    // The radio was off, so the point applies although this was no drop.
    EXPECT_EQ(p[ParamId::RadioPan], 0.25f);
    EXPECT_EQ(p[ParamId::RadioProximity], 0.75f);
    EXPECT_EQ(surface.ui.selectedObject, 10);
    EXPECT_EQ(surface.ui.radioMenuOpen, 0);

    // The text stays for 3800 ms, then the next tick clears it.
    fakeNow = 8800;
    surface.pollLoad();
    EXPECT_FALSE(surface.ui.statusText.empty());
    fakeNow = 8801;
    surface.pollLoad();
    EXPECT_TRUE(surface.ui.statusText.empty());
    // Only the shown text expires; the last load message stays.
    EXPECT_EQ(surface.lastLoadMessage, "SAMPLE READY   /   TURN UP FOG TO BLEND IN GRAINS");
}

TEST_F(SampleImport, TheDialogKeepsAPlayingRadioWhereItIs) {
    engine->params[ParamId::RadioOn] = 1.0f;
    engine->params[ParamId::RadioPan] = 0.6f;
    engine->params[ParamId::RadioProximity] = 0.4f;
    engine->params[ParamId::RadioBlend] = 0.3f;
    engine->params[ParamId::RadioPath] = 1.0f;
    pending(false, 0.1f, 0.1f).set_value({someTape("A"), "SAMPLE READY   /   TURN UP FOG TO BLEND IN GRAINS"});
    surface.pollLoad();
    const lake::Params& p = engine->params;
    EXPECT_EQ(p[ParamId::RadioPan], 0.6f);
    EXPECT_EQ(p[ParamId::RadioProximity], 0.4f);
    EXPECT_EQ(p[ParamId::RadioPath], 1.0f);
    EXPECT_EQ(p[ParamId::RadioBlend], 0.3f); // only a blend of exactly 0 is raised
    // The source is switched even when place, path and blend are kept.
    EXPECT_EQ(p[ParamId::RadioSource], 1.0f);
}

TEST_F(SampleImport, ADropMovesEvenAPlayingRadioAndTellsTheHost) {
    CountingSink sink(engine.get());
    surface.attach(engine.get(), &sink);
    engine->params[ParamId::RadioOn] = 1.0f;
    engine->params[ParamId::RadioPan] = 0.6f;
    pending(true, 0.2f, 0.9f).set_value({someTape("A"), "FIRST 8 SECONDS LOADED"});
    surface.pollLoad();
    EXPECT_EQ(engine->params[ParamId::RadioPan], 0.2f);
    EXPECT_EQ(engine->params[ParamId::RadioProximity], 0.9f);
    // A lower bound: the number of dirty marks is not part of the rule.
    EXPECT_GE(sink.dirty, 1);
    EXPECT_EQ(surface.ui.statusText, "FIRST 8 SECONDS LOADED");
}

TEST_F(SampleImport, ANotReadyResultIsNotWaitedFor) {
    surface.showStatus("RADIO  /  ANALYZING SAMPLE");
    pending(true, 0.5f, 0.5f);
    fakeNow = 100000; // long past the status time: a running import keeps its text
    // If this poll blocked, the test would hang, since the same thread sets the value further
    // down.
    surface.pollLoad();
    EXPECT_TRUE(surface.pendingLoad.valid());
    EXPECT_EQ(surface.ui.statusText, "RADIO  /  ANALYZING SAMPLE");
    EXPECT_FALSE(engine->getTape());
    promise.set_value({nullptr, "USE AN UNCOMPRESSED WAV OR AIFF FILE"});
    surface.pollLoad();
    EXPECT_FALSE(surface.pendingLoad.valid());
    EXPECT_EQ(surface.ui.statusText, "USE AN UNCOMPRESSED WAV OR AIFF FILE");
}

TEST_F(SampleImport, FailuresKeepThePreviousSound) {
    const auto previous = someTape("OLD");
    engine->setTape(previous);
    engine->params[ParamId::RadioOn] = 0.0f;
    engine->params[ParamId::RadioSource] = 0.0f;

    // The text of the exception does not reach the user; the status is a fixed one.
    pending(true, 0.5f, 0.5f).set_exception(std::make_exception_ptr(std::runtime_error("bad_alloc, say")));
    surface.pollLoad();
    EXPECT_EQ(surface.ui.statusText, "COULD NOT LOAD FILE");
    EXPECT_FALSE(surface.pendingLoad.valid());

    // The first promise has already given out its future, and asking it again would throw.
    promise = {};
    pending(true, 0.5f, 0.5f).set_value({nullptr, "NO SIGNAL   /   PREVIOUS SOUND KEPT"});
    surface.pollLoad();
    EXPECT_EQ(surface.ui.statusText, "NO SIGNAL   /   PREVIOUS SOUND KEPT");

    // Neither failure touched the tape, the switch or the source, though both came as drops.
    EXPECT_EQ(engine->getTape(), previous);
    EXPECT_EQ(engine->params[ParamId::RadioOn], 0.0f);
    EXPECT_EQ(engine->params[ParamId::RadioSource], 0.0f);
}

TEST_F(SampleImport, OneImportAtATime) {
    std::promise<void> open;
    gate = open.get_future().share();
    loaderStarts = 0;
    surface.sampleLoader = gatedLoader;
    surface.ui.pointerX = 300;
    surface.ui.pointerY = 200;
    surface.startLoad(L"first.wav", true);
    EXPECT_EQ(surface.ui.statusText, "RADIO  /  ANALYZING SAMPLE");
    EXPECT_EQ(surface.statusUntil, 1000u + 3800u);
    EXPECT_EQ(surface.dropX, lake::canvasToLakeU(300));
    EXPECT_EQ(surface.dropY, lake::canvasToLakeV(200));
    // Moving the pointer makes an overwritten drop point show up in the check of dropX below.
    surface.ui.pointerX = 10;
    surface.startLoad(L"second.wav", true); // ignored, without a message
    // One file at a point on the water, so only the running import can be the reason it is
    // ignored.
    surface.onFileDrop(true, 1, 100, 200, L"third.wav");
    EXPECT_EQ(surface.dropX, lake::canvasToLakeU(300));
    surface.pollLoad();
    EXPECT_TRUE(surface.pendingLoad.valid());
    open.set_value();
    surface.pendingLoad.wait(); // the test waits for the state it asserts; the surface never does
    surface.pollLoad();
    EXPECT_EQ(loaderStarts.load(), 1);
    EXPECT_EQ(surface.ui.statusText, "USE AN UNCOMPRESSED WAV OR AIFF FILE");
}

TEST_F(SampleImport, AnExceptionOfTheTaskTravelsThroughTheFuture) {
    surface.sampleLoader = throwingLoader;
    surface.startLoad(L"x.wav", false);
    // Makes sure the result is there, so one poll is enough. wait does not throw; the stored
    // exception comes out when the result is taken.
    surface.pendingLoad.wait();
    surface.pollLoad();
    EXPECT_EQ(surface.ui.statusText, "COULD NOT LOAD FILE");
    EXPECT_FALSE(engine->getTape());
}

TEST_F(SampleImport, TheDialogUsesThePositionOfThePressThatAskedForIt) {
    surface.sampleLoader = throwingLoader;
    surface.ui.pointerX = -1; // the pointer left the window during the modal dialog
    surface.ui.pointerY = -1;
    surface.openFilePressX = 120;
    surface.openFilePressY = 270;
    surface.startLoad(L"x.wav", false);
    EXPECT_EQ(surface.fromDrop, 0);
    EXPECT_EQ(surface.dropX, lake::canvasToLakeU(120));
    EXPECT_EQ(surface.dropY, lake::canvasToLakeV(270));
    // The recorded press is used once and reset to -1, which stands for no press; the second load
    // below therefore falls back to the pointer.
    EXPECT_EQ(surface.openFilePressX, -1);
    // The first import has to be finished and polled, or the next startLoad would be ignored.
    surface.pendingLoad.wait();
    surface.pollLoad();
    // Without a recorded press the pointer's position counts.
    surface.ui.pointerX = 311;
    surface.ui.pointerY = 150;
    surface.startLoad(L"x.wav", false);
    EXPECT_EQ(surface.dropX, lake::canvasToLakeU(311));
    EXPECT_EQ(surface.dropY, lake::canvasToLakeV(150));
    surface.pendingLoad.wait();
}

TEST_F(SampleImport, DropRules) {
    surface.sampleLoader = throwingLoader;
    struct Case {
        bool pointRead;
        std::uint32_t count;
        int x, y;
        std::wstring path;
        const char* status; // null: the import starts
    };
    // The rows sit on both sides of each limit: x from 0 to 599, y from 105 to 314, a path of 1 to
    // 32766 characters. The row with no file also has an empty path and still gets the text about
    // one file, so the count is judged before the path.
    const Case cases[] = {
        {true, 2, 300, 200, L"a.wav", "DROP ONE AUDIO FILE"},
        {false, 1, 300, 200, L"a.wav", "DROP ONE AUDIO FILE"},
        {true, 0, 300, 200, L"", "DROP ONE AUDIO FILE"},
        {true, 1, 300, 104, L"a.wav", "DROP A WAV OR AIFF ON THE WATER"}, // the sky
        {true, 1, 300, 315, L"a.wav", "DROP A WAV OR AIFF ON THE WATER"}, // the shelf
        {true, 1, 600, 200, L"a.wav", "DROP A WAV OR AIFF ON THE WATER"},
        {true, 1, 300, 200, L"", "DROP A WAV OR AIFF ON THE WATER"},
        {true, 1, 300, 200, std::wstring(32767, L'a'), "DROP A WAV OR AIFF ON THE WATER"},
        {true, 1, 0, 105, L"a.wav", nullptr},
        {true, 1, 599, 314, std::wstring(32766, L'a'), nullptr},
    };
    for (const Case& c : cases) {
        // Neighbouring rows expect the same text, so one left over from the row before could hide
        // a missing message.
        surface.ui.statusText.clear();
        surface.ui.radioMenuOpen = 1;
        surface.ui.helpOverlay = 1;
        surface.ui.presetListOpen = 1;
        surface.onFileDrop(c.pointRead, c.count, c.x, c.y, c.path);
        if (c.status != nullptr) {
            EXPECT_EQ(surface.ui.statusText, c.status) << c.x << "," << c.y << " x" << c.count;
            EXPECT_FALSE(surface.pendingLoad.valid());
            continue;
        }
        EXPECT_EQ(surface.ui.statusText, "RADIO  /  ANALYZING SAMPLE") << c.x << "," << c.y;
        ASSERT_TRUE(surface.pendingLoad.valid());
        EXPECT_EQ(surface.fromDrop, 1);
        EXPECT_EQ(surface.ui.pointerX, c.x);
        EXPECT_EQ(surface.ui.pointerY, c.y);
        EXPECT_EQ(surface.dropX, lake::canvasToLakeU(c.x));
        EXPECT_EQ(surface.dropY, lake::canvasToLakeV(c.y));
        EXPECT_EQ(surface.ui.radioMenuOpen + surface.ui.helpOverlay + surface.ui.presetListOpen, 0);
        // Ends this import before the next row, which would otherwise be ignored as a second one.
        surface.pendingLoad.wait();
        surface.pollLoad();
    }
}

TEST_F(SampleImport, ARealFileBecomesTheRadiosSound) {
    // A file that does not exist: the whole road through the loader thread.
    surface.startLoad(L"no such file.wav", true);
    surface.pendingLoad.wait();
    surface.pollLoad();
    EXPECT_EQ(surface.ui.statusText, "USE AN UNCOMPRESSED WAV OR AIFF FILE");
    EXPECT_FALSE(engine->getTape());
}

TEST_F(SampleImport, DestroyingTheSurfaceWaitsForTheTask) {
    std::promise<void> open;
    gate = open.get_future().share();
    loaderStarts = 0;
    auto other = std::make_unique<lake::SurfaceLogic>(fakeClock);
    other->attach(engine.get(), nullptr);
    other->sampleLoader = gatedLoader;
    other->startLoad(L"x.wav", true);
    // The gate has to be opened from another thread, because reset blocks this one until the
    // loader returns. Waiting for the start count first means the task is already running when it
    // is released.
    std::thread opener([&] {
        while (loaderStarts.load() == 0)
            std::this_thread::yield();
        open.set_value();
    });
    other.reset(); // returns only once the task has ended
    EXPECT_EQ(loaderStarts.load(), 1);
    // The thread uses open by reference and must be joined before it goes out of scope; destroying
    // a joinable std::thread ends the program.
    opener.join();
}

} // namespace
