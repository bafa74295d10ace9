// The asynchronous import of an audio file, on the UI side: starting the loader thread,
// taking its result on a timer tick without waiting, installing the tape and placing the
// radio, and the rules for files dropped on the window.
#include <chrono>
#include <exception>
#include <future>
#include <stdexcept>
#include <utility>

#include "engine/engine.h"
#include "engine/radio/tape.h"
#include "render/layout.h"
#include "surface/edit_sink.h"
#include "surface/surface_logic.h"

namespace lake {

// [ui thread]
void SurfaceLogic::showStatus(const std::string& text) {
    ui.statusText = text;
    statusUntil = clock() + kStatusMilliseconds;
}

// [ui thread]
void SurfaceLogic::startLoad(std::wstring path, bool drop) {
    // One import at a time; a second file is ignored without a message.
    if (pendingLoad.valid())
        return;
    fromDrop = drop ? 1 : 0;
    int x = ui.pointerX;
    int y = ui.pointerY;
    if (!drop && openFilePressX >= 0 && openFilePressY >= 0) {
        x = openFilePressX;
        y = openFilePressY;
    }
    openFilePressX = -1;
    openFilePressY = -1;
    dropX = canvasToLakeU(x);
    dropY = canvasToLakeV(y);
    if (drop) {
        ui.radioMenuOpen = 0;
        ui.helpOverlay = 0;
        ui.presetListOpen = 0;
    }
    showStatus(kStatusAnalyzing);
    try {
        pendingLoad = std::async(std::launch::async, sampleLoader, std::move(path));
    } catch (...) {
        // No thread could be made.
        pendingLoad = {};
        showStatus(kStatusImportUnavailable);
    }
}

// [ui thread] Every timer tick; never waits for the loader.
void SurfaceLogic::pollLoad() {
    if (pendingLoad.valid()) {
        if (pendingLoad.wait_until(std::chrono::steady_clock::now()) != std::future_status::ready)
            return;
        std::future<LoadResult> done = std::move(pendingLoad);
        try {
            LoadResult result = done.get(); // an exception of the task arrives here
            if (result.tape) {
                if (engine == nullptr)
                    throw std::logic_error("no engine");
                engine->setTape(result.tape);
                placeLoadedRadio(fromDrop != 0, dropX, dropY);
            }
            lastLoadMessage = result.message;
        } catch (...) {
            lastLoadMessage = kStatusCouldNotLoad;
        }
        showStatus(lastLoadMessage);
        return;
    }
    if (clock() > statusUntil)
        ui.statusText.clear();
}

// [ui thread]
void SurfaceLogic::placeLoadedRadio(bool drop, float x, float y) {
    endDrag();
    closeTools();
    ui.selectedObject = -1;
    // A file chosen in the dialog while the radio already plays keeps the boat where it is.
    if (drop || !(engine->params[ParamId::RadioOn] >= 0.5f)) {
        setParameter(ParamId::RadioPath, 0.0f);
        setParameter(ParamId::RadioPan, x);
        setParameter(ParamId::RadioProximity, y);
    }
    setParameter(ParamId::RadioSource, 1.0f); // CUSTOM
    if (engine->params[ParamId::RadioBlend] == 0.0f)
        setParameter(ParamId::RadioBlend, 1.0f);
    setParameter(ParamId::RadioOn, 1.0f);
    ui.selectedObject = 10; // the radio's panel
    if (sink != nullptr)
        sink->markStateDirty();
}

// [ui thread]
void SurfaceLogic::onFileDrop(bool pointRead, std::uint32_t fileCount, int canvasX, int canvasY,
                              const std::wstring& path) {
    if (!pointRead || fileCount != 1) {
        showStatus(kStatusDropOneFile);
        return;
    }
    ui.pointerX = canvasX;
    ui.pointerY = canvasY;
    if (!path.empty() && path.size() <= 32766 && inWaterBand(canvasX, canvasY))
        startLoad(path, true);
    else
        showStatus(kStatusDropOnWater);
}

} // namespace lake
