// The factory presets as data: what each preset changes in the start-up set (preset 7),
// and the paths some presets draw. lake::loadPreset (presets.cpp) turns them into blocks.
#pragma once

#include "engine/params.h"
#include "engine/presets.h"
#include "engine/snapshot.h"

namespace lake {

struct PresetSound {
    Water water;
    float light, drift, attack, release, space, depth, shape, pull, spray;
};

struct PresetObject {
    ObjectKind kind;
    float x, y, strength;
};

// One Pulse choice that differs from the defaults ("1/4" for slot 0, "1/8" for the others).
struct PresetPulse {
    int slot;   // -1: none
    int choice; // 0..6: "1/1", "1/2", "1/4", "3/16", "1/8", "1/8 T", "1/16"
};

struct PresetEcho {
    bool on;
    float x, y, level, feedback;
    bool reverse;
};

struct PresetCandle {
    bool on;
    float drive, y, colour, mix;
};

struct PresetRadio {
    bool on;
    float pan, proximity;
    RadioSource source;
    float fog, blend;
};

struct PresetRecord {
    const char* name;
    PresetSound sound;
    PresetObject objects[3]; // slots 0..2; slots 3..7 stay empty in every preset
    PresetPulse pulse;
    PresetEcho echo;
    PresetCandle candle;
    PresetRadio radio;
};

enum class PresetPathPlace { Main, Candle, Radio, Own };

// Point of a closed path at angle theta = 2 pi i / 48, in single precision.
using PresetPathShape = PointXY (*)(float theta);

// A path a preset draws, always in Move mode. For the main path: target (1..10) and the
// stretch choice (0..2, "x1", "x2", "x4"), with length "4" bars; for the candle, radio and
// own paths: the bars choice (0..5); for an own path also its target.
struct PresetPath {
    int preset;
    PresetPathPlace place;
    int target;
    int lengthChoice;
    PresetPathShape shape;
};

extern const PresetRecord kPresetRecords[kPresetCount];
extern const PresetPath kPresetPaths[];
extern const int kPresetPathCount;

} // namespace lake
