// lake::SurfaceLogic: everything the lake surface does that needs no window. It keeps the
// interaction state the renderer reads, writes parameter edits into the engine (straight
// into the block, or through the host's edit sink), selects presets, paints frames into
// its renderer and receives the pointer, key, MIDI and import events that the window
// routes to it. lake::WinSurface is the Win32 window on top of it; tests drive it directly.
// Every operation here runs on the UI thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/params.h"
#include "engine/transport/path_helpers.h"
#include "render/renderer.h"
#include "render/ui_state.h"
#include "surface/load_result.h"

namespace lake {

class Engine;
class EditSink;

// A millisecond tick count: GetTickCount64 in the window, a fake clock in tests.
using TickClock = std::uint64_t (*)();
std::uint64_t steadyTickMilliseconds();

// What a mouse message hands to the gesture operations.
struct ClickInfo {
    std::int32_t clicks = 1;   // 2 for a double click
    std::uint8_t shift = 0;
    std::uint8_t control = 0;
};

// The 93 values a host sees as parameters: 0..80, 1274..1283, 1382 and 1383. Every other
// index of the block is internal: the host only learns that its saved state is dirty.
inline bool isHostParamId(std::uint32_t id) {
    return id < 81 || (id >= 1274 && id <= 1283) || id == 1382 || id == 1383;
}

inline constexpr int kComputerKeys = 13; // "AWSEDFTGZHUJK"

// ---- Objects, strokes and paths: pure helpers of the gestures and tools ----
// An object slot as the gestures see it: 0..7 object slot (kind from its Type), 8 echo
// (kind 5 while on), 9 candle (kind 7 while on), 10 radio (kind 8 while on); kind 0 is
// absent. x, y are its position values.
struct ObjectDescription {
    std::int32_t kind;
    float x, y;
};
ObjectDescription describeObject(const Params& params, int slot);
// Index of the X position value of object slot 0..10 (the Y value follows it); -1 else.
inline int objectXIndex(int slot) { return pathTargetXIndex(slot + 2); }

// At most this many points of a stroke are kept.
inline constexpr std::size_t kMaxStrokePoints = 4096;
// Distance between two lake positions as strokes measure it: vertical steps count 0.55.
float strokeDistance(const StrokePoint& a, const StrokePoint& b);
// A finished stroke turned into the 48 points of a stored path (x, y interleaved).
struct StrokePath {
    bool usable = false; // fewer than 2 points or shorter than 0.027: nothing to store
    bool closed = false; // the end came back near the start: a loop
    float points[2 * kPathPoints] = {};
};
StrokePath strokeToPath(const std::vector<StrokePoint>& stroke);

class SurfaceLogic {
public:
    explicit SurfaceLogic(TickClock clock = steadyTickMilliseconds);
    SurfaceLogic(const SurfaceLogic&) = delete;
    SurfaceLogic& operator=(const SurfaceLogic&) = delete;

    // Binds the engine (never null afterwards) and the host's sink (null in the standalone
    // program); seeds the renderer's ambient animation from the start tick.
    void attach(Engine* engine, EditSink* sink);

    // ---- Parameter edits and presets ----
    // A complete one-step edit: begin, perform and end through the sink for a host id,
    // else a clamped store (and markStateDirty with a sink). Unchanged values, indices of
    // 1384 or more and values that are not finite do nothing at all.
    void setParameter(std::uint32_t id, float x);
    // One step inside a gesture whose begin and end (or markStateDirty) the caller makes.
    void performParameter(std::uint32_t id, float x);
    // Loads factory preset n (any integer, taken modulo 18) over the engine's block; the
    // performance values Level, Play water, Hold, Pitch Bend, Modulation, Bypass, Tempo,
    // Drops and Expression stay as the user set them.
    void selectPreset(int n);

    // ---- Shared steps ----
    void closeTools();
    // out := the engine's parameters with path-driven positions taken from the newest
    // snapshot, so hit tests find an object where it is drawn.
    void effectiveParams(Params& out);
    // Paints one frame of the current state into the renderer's canvas.
    void renderCanvas();
    // Seconds since construction, wrapping once a day: the animation time of a frame.
    float animationSeconds() const;

    // ---- Input routed by the window ----
    void onPress(const ClickInfo& click);
    void onRightClick(const ClickInfo& click);
    void onDrag(const ClickInfo& click);
    void onHover(const ClickInfo& click);
    // The left button went up: an armed tool released over the water is placed, a stroke
    // takes the release point as its last, and the gesture ends.
    void onButtonUp();
    void endDrag();
    void placeArmedObject();
    void addStrokePoint();
    void releaseAllNotes();
    // A computer key (a Windows virtual-key code) went down or up. Standalone only.
    void onComputerKey(std::uint32_t virtualKey, bool down);
    // One MIDI short message as midiIn packs it. Standalone only.
    void onMidiShortMessage(std::uint32_t message);
    // Takes a finished import and clears an expired status text; every timer tick.
    void pollLoad();

    // ---- Pointer gestures, tool commands and path editing ----
    void placeRadio();
    void placeFx();
    // A new object of the armed shelf tool at the pointer: its slot, or -1 when every
    // object slot is in use.
    int placeObjectAtPointer(const Params& eff);
    // Carries out a lake::ToolAction code of the tool bar.
    void runToolCommand(int code);
    void finishPathStroke();
    // A 48-point default path for target 1..10 (an ellipse through the object, or with
    // figure the main path of factory preset 10), started at once.
    void createDefaultPath(int target, const Params& params, bool figure);
    void activatePath(const PathBinding& binding);
    // Stop the path that moves the candle, target 1..10 or the radio, leaving the object
    // where eff shows it.
    void commitFxPosition(const Params& eff);
    void commitObjectPosition(int target, const Params& eff);
    void commitRadioPosition(const Params& eff);
    void clearFxPath();
    void clearObjectPath(int target);
    void clearMainPath();
    // Removes the object of slot 0..10; any slot (also a negative one) closes the tools.
    void removeObject(int slot);

    // ---- Audio-file import ----
    // The task an import runs on its loader thread; tests put their own in.
    using SampleLoader = LoadResult (*)(std::wstring path);
    // Starts importing path on a loader thread, unless an import runs. The radio will go to
    // the pointer's lake position (the drop point), or for the dialog to where the press
    // that asked for it was (openFilePressX, openFilePressY).
    void startLoad(std::wstring path, bool fromDrop);
    // After a tape was installed: the radio comes on with the custom source and its panel
    // opens; it moves to (x, y) when the file was dropped or the radio was off.
    void placeLoadedRadio(bool fromDrop, float x, float y);
    // Files dropped on the window: pointRead tells whether the drop point (in canvas
    // pixels) could be read; path is the one file's path when fileCount is 1.
    void onFileDrop(bool pointRead, std::uint32_t fileCount, int canvasX, int canvasY, const std::wstring& path);
    // Shows text in the help line for 3.8 seconds.
    void showStatus(const std::string& text);

    // ---- State ----
    Engine* engine = nullptr;
    EditSink* sink = nullptr; // never owned
    std::uint8_t playingWater = 0;
    std::uint8_t keyDown[kComputerKeys] = {};
    std::uint8_t toolArmed = 0;
    std::int32_t dragStartY = 0;
    std::int32_t pressX = 0;
    std::int32_t pressY = 0;
    float dragStartValue = 0.0f;
    UiState ui;
    std::unique_ptr<Renderer> renderer;
    TickClock clock;
    std::uint64_t startTick = 0;
    std::uint64_t statusUntil = 0;
    float dropX = 0.0f;
    float dropY = 0.0f;
    std::uint8_t fromDrop = 0;
    // ---- Audio-file import ----
    SampleLoader sampleLoader = loadSampleFile;
    // Canvas position of the press that asked for the open-file dialog, -1 when none was
    // recorded: after the modal dialog the pointer has usually left the window.
    std::int32_t openFilePressX = -1;
    std::int32_t openFilePressY = -1;
    // The message of the last finished import; stays when its status text is cleared.
    std::string lastLoadMessage;

    // Declared last so it is released first: a running import is waited for before the
    // renderer and the strings go.
    std::future<LoadResult> pendingLoad;
};

} // namespace lake
