// paint_frame: one frame of the lake into a PNG.
//
//   paint_frame [options] OUT.png
//     --preset N        factory preset 0..17 (default 7)
//     --water W         water 0..5 (LAKE, DEEP SEA, MIST, ICE, SURF, LAGOON)
//     --time T          animation time in seconds (default 12.5)
//     --snapshot KIND   lively (default): ripples, sixteen wakes, drops; clear: still water
//     --pointer X Y     pointer in canvas pixels
//     --tool K          armed shelf tool 0..8
//     --select S        selected object -1..10
//     --path-tool       the path tool is active
//     --no-audio        the standalone program opened no audio device
//     --set I=V         parameter I := V (repeatable)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/presets.h"
#include "render/renderer.h"
#include "render/ui_state.h"
#include "tests/render/lively_snapshot.h"
#include "tests/support/png_writer.h"

namespace {

// Returns 2, so a caller can print the help and leave main in one statement; a PNG that can't be
// written gives 1 instead.
int usage() {
    std::fprintf(stderr,
                 "usage: paint_frame [--preset N] [--water W] [--time T] [--snapshot lively|clear]\n"
                 "                   [--pointer X Y] [--tool K] [--select S] [--path-tool] [--no-audio]\n"
                 "                   [--set I=V]... OUT.png\n");
    return 2;
}

// Accepts only text that is a decimal number to its last character: "12x" stops at the x and
// fails, and so does an empty string. strtol clamps an overflowing number to the limits of long,
// which the range test then rejects, so errno isn't needed and the cast to int can't lose bits. On
// failure out keeps its old value.
bool parseInt(const char* s, int& out) {
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    if (!s[0] || *end || v < -1000000 || v > 1000000)
        return false;
    out = static_cast<int>(v);
    return true;
}

// Unlike parseInt, this writes out even when it rejects the text; both callers then leave through
// usage(), so the value is never used.
bool parseFloat(const char* s, float& out) {
    char* end = nullptr;
    out = std::strtof(s, &end);
    return s[0] && !*end;
}

} // namespace

int main(int argc, char** argv) {
    auto params = std::make_unique<lake::Params>();
    auto snapshot = std::make_unique<lake::Snapshot>();
    auto renderer = std::make_unique<lake::Renderer>();
    lake::UiState ui;
    // A water of -1 means the option was not given, and the preset's own water stays.
    int preset = 7, water = -1;
    float t = 12.5f;
    bool lively = true;
    const char* out = nullptr;
    struct Set { int index; float value; };
    // The --set pairs wait here until the preset is loaded, so they hold even when they stand
    // before --preset on the command line. A 65th pair is refused.
    Set sets[64];
    int setCount = 0;

    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // Steps i onto the option's value, or gives null at the end of the line. It doesn't look
        // at the word it takes: "--time --tool" hands "--tool" to parseFloat, which rejects it.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (!std::strcmp(a, "--preset")) {
            // The order of the tests matters: the null check stops parseInt from reading a missing
            // value, and the range is tested only once a number is there.
            if (!(v = next()) || !parseInt(v, preset) || preset < 0 || preset >= lake::kPresetCount) return usage();
        } else if (!std::strcmp(a, "--water")) {
            if (!(v = next()) || !parseInt(v, water) || water < 0 || water > 5) return usage();
        } else if (!std::strcmp(a, "--time")) {
            if (!(v = next()) || !parseFloat(v, t)) return usage();
        } else if (!std::strcmp(a, "--snapshot")) {
            if (!(v = next())) return usage();
            if (!std::strcmp(v, "lively")) lively = true;
            else if (!std::strcmp(v, "clear")) lively = false;
            else return usage();
        } else if (!std::strcmp(a, "--pointer")) {
            // Both words are taken before either is tested; if the first is missing, the second is
            // null too. The position isn't held to the canvas, so negative values pass.
            const char* x = next();
            const char* y = next();
            if (!x || !y || !parseInt(x, ui.pointerX) || !parseInt(y, ui.pointerY)) return usage();
        } else if (!std::strcmp(a, "--tool")) {
            if (!(v = next()) || !parseInt(v, ui.tool) || ui.tool < 0 || ui.tool > 8) return usage();
        } else if (!std::strcmp(a, "--select")) {
            if (!(v = next()) || !parseInt(v, ui.selectedObject) || ui.selectedObject < -1 || ui.selectedObject > 10)
                return usage();
        } else if (!std::strcmp(a, "--path-tool")) {
            ui.pathTool = 1;
        } else if (!std::strcmp(a, "--no-audio")) {
            ui.noAudio = 1;
        } else if (!std::strcmp(a, "--set")) {
            if (!(v = next()) || setCount == 64) return usage();
            const char* eq = std::strchr(v, '=');
            int index;
            float value;
            // "12=0.5" gives index 12 and value 0.5. The part before the sign is copied because
            // parseInt wants the string to end where the number does.
            if (!eq || !parseInt(std::string(v, eq).c_str(), index) || index < 0 || index >= lake::kParamCount ||
                !parseFloat(eq + 1, value))
                return usage();
            sets[setCount++] = {index, value};
        } else if (a[0] == '-' || out) {
            // Reached by an unknown option and by a second output name.
            return usage();
        } else {
            out = a;
        }
    }
    if (!out)
        return usage();

    // From here the order decides who wins: preset, then --water, then each --set in the order
    // given. A --set on the water parameter therefore overrides --water.
    lake::loadPreset(*params, preset);
    if (water >= 0)
        (*params)[lake::ParamId::Water] = lake::encodeList(water, 5);
    for (int i = 0; i < setCount; ++i)
        lake::storeParam(*params, sets[i].index, sets[i].value);
    // The snapshot gets its own slower time: the default 12.5 s becomes 3.75, while renderFrame
    // below gets the full t.
    if (lively)
        lake::test::fillLivelySnapshot(*snapshot, 0.3f * t);
    else
        snapshot->clear();

    renderer->renderFrame(params->values, *snapshot, ui, t);
    if (!lake::test::writePng(out, &renderer->frame[0][0], lake::kCanvasWidth, lake::kCanvasHeight)) {
        std::fprintf(stderr, "paint_frame: cannot write %s\n", out);
        return 1;
    }
    // The water is decoded from the parameters, not taken from the option, so the line also tells
    // a water that came from the preset or a --set.
    std::printf("%s: preset %d (%s), water %d, t %.2f\n", out, preset, lake::presetName(preset),
                lake::decodeList((*params)[lake::ParamId::Water], 5), static_cast<double>(t));
    return 0;
}
