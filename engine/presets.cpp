/*
 * Builds a complete parameter set in layers: defaults over the whole array, then the preset's
 * record, then its paths, and last the preset number. The defaults must come first because they
 * clear everything, including paths left by an earlier preset. Later layers write just their own
 * fields, so whatever a preset leaves out keeps its start-up value.
 */
#include "engine/presets.h"

#include <cstring>

#include "engine/preset_data.h"

namespace lake {

namespace {

// Numbers out of range go to the nearest end, -3 to 0 and 40 to 17, which keeps lookups inside
// kPresetRecords.
int clampPresetIndex(int index) { return index < 0 ? 0 : (index >= kPresetCount ? kPresetCount - 1 : index); }

float flag(bool on) { return on ? 1.0f : 0.0f; }

// The start-up set: every value at its default, every path, point and path block 0.
void loadDefaults(Params& p) {
    // Switches, path modes and other values not named below rely on this clear for their 0.
    std::memset(p.values, 0, sizeof(p.values));
    p[ParamId::Light] = 0.5f;
    p[ParamId::Drift] = 0.18f;
    p[ParamId::Attack] = 0.04f;
    p[ParamId::Release] = 0.46f;
    p[ParamId::Space] = 0.28f;
    p[ParamId::Level] = 0.74f;
    p[ParamId::WaterX] = 0.5f;
    p[ParamId::WaterY] = 0.5f;
    p[ParamId::PitchBend] = 0.5f;
    for (int k = 0; k < kObjectSlots; ++k) {
        p[ParamId::ObjectX + 3 * k] = 0.5f;
        p[ParamId::ObjectY + 3 * k] = 0.5f;
        p[ParamId::ObjectStrength + k] = 0.81f;
        // Choice 2 of 6 is stored as 2 / 6, about 0.333, and choice 4 as about 0.667.
        p[ParamId::ObjectPulse + k] = encodeList(k == 0 ? 2 : 4, 6); // "1/4", else "1/8"
    }
    p[ParamId::EchoX] = 0.8f;
    p[ParamId::EchoY] = 0.55f;
    p[ParamId::EchoLevel] = 0.62f;
    p[ParamId::Feedback] = 0.55f;
    p[ParamId::Spray] = 0.06f;
    p[ParamId::Tempo] = 1.0f / 3.0f; // 100 BPM
    p[ParamId::PathLength] = 1.0f;   // "4" bars
    p[ParamId::Depth] = 0.9f;
    p[ParamId::Shape] = 0.48f;
    p[ParamId::Pull] = 0.56f;
    p[ParamId::Drops] = 1.0f;
    p[ParamId::Expression] = 1.0f;
    p[ParamId::FxDrive] = 0.48f;
    p[ParamId::FxY] = 0.49f;
    p[ParamId::FxColor] = 0.54f;
    p[ParamId::FxMix] = 0.82f;
    p[ParamId::FxBars] = 0.8f; // "8" bars
    p[ParamId::RadioPan] = 0.5f;
    p[ParamId::RadioProximity] = 0.5f;
    p[ParamId::RadioBlend] = 1.0f;
    p[ParamId::RadioTune] = 0.5f;
    p[ParamId::RadioScan] = 0.5f;
    p[ParamId::RadioBars] = 0.8f;
    p[ParamId::GlideTime] = 0.3f;
}

void applyRecord(Params& p, const PresetRecord& r) {
    const PresetSound& s = r.sound;
    p[ParamId::Water] = encodeList(static_cast<int>(s.water), 5);
    p[ParamId::Light] = s.light;
    p[ParamId::Drift] = s.drift;
    p[ParamId::Attack] = s.attack;
    p[ParamId::Release] = s.release;
    p[ParamId::Space] = s.space;
    p[ParamId::Depth] = s.depth;
    p[ParamId::Shape] = s.shape;
    p[ParamId::Pull] = s.pull;
    p[ParamId::Spray] = s.spray;

    for (int k = 0; k < 3; ++k) {
        const PresetObject& o = r.objects[k];
        p[ParamId::ObjectType + 3 * k] = encodeList(static_cast<int>(o.kind), 4);
        p[ParamId::ObjectX + 3 * k] = o.x;
        p[ParamId::ObjectY + 3 * k] = o.y;
        p[ParamId::ObjectStrength + k] = o.strength;
    }
    // Slot -1 marks a record without a special pulse; the check keeps it from writing in front of
    // the pulse values.
    if (r.pulse.slot >= 0 && r.pulse.slot < kObjectSlots)
        p[ParamId::ObjectPulse + r.pulse.slot] = encodeList(r.pulse.choice, 6);

    p[ParamId::EchoOn] = flag(r.echo.on);
    p[ParamId::EchoX] = r.echo.x;
    p[ParamId::EchoY] = r.echo.y;
    p[ParamId::EchoLevel] = r.echo.level;
    p[ParamId::Feedback] = r.echo.feedback;
    p[ParamId::Reverse] = flag(r.echo.reverse);

    p[ParamId::FxOn] = flag(r.candle.on);
    p[ParamId::FxDrive] = r.candle.drive;
    p[ParamId::FxY] = r.candle.y;
    p[ParamId::FxColor] = r.candle.colour;
    p[ParamId::FxMix] = r.candle.mix;

    p[ParamId::RadioOn] = flag(r.radio.on);
    p[ParamId::RadioPan] = r.radio.pan;
    p[ParamId::RadioProximity] = r.radio.proximity;
    p[ParamId::RadioSource] = encodeList(static_cast<int>(r.radio.source), 6);
    p[ParamId::RadioFog] = r.radio.fog;
    p[ParamId::RadioBlend] = r.radio.blend;
}

void writePoints(Params& p, int pointsIndex, PresetPathShape shape) {
    for (int i = 0; i < kPathPoints; ++i) {
        // The angle grows by 7.5 degrees per point, so the points go round exactly once while
        // kPathPoints is 48, without repeating the start at the end.
        float theta = static_cast<float>(i) * 6.2831855f / 48.0f;
        PointXY q = shape(theta);
        p[pointsIndex + 2 * i] = q.x;
        p[pointsIndex + 2 * i + 1] = q.y;
    }
}

void applyPath(Params& p, const PresetPath& path) {
    switch (path.place) {
    case PresetPathPlace::Main:
        p[ParamId::PathTarget] = encodeList(path.target, 10);
        p[ParamId::PathOn] = 1.0f;
        p[ParamId::PathLength] = 1.0f; // "4" bars
        // The main path's choice has 2 steps, the bars choice of the other places 5: choice 1
        // becomes 0.5 here but 0.2 there. PathMode is not written and keeps its cleared 0, the
        // same mode the Own case sets explicitly.
        p[ParamId::PathStretch] = encodeList(path.lengthChoice, 2);
        writePoints(p, ParamId::PathPoints, path.shape);
        break;
    case PresetPathPlace::Candle:
        p[ParamId::FxPath] = 1.0f;
        p[ParamId::FxPathHasPoints] = 1.0f;
        p[ParamId::FxBars] = encodeList(path.lengthChoice, 5);
        writePoints(p, ParamId::FxPathPoints, path.shape);
        break;
    case PresetPathPlace::Radio:
        p[ParamId::RadioPath] = 1.0f;
        p[ParamId::RadioPathHasPoints] = 1.0f;
        p[ParamId::RadioBars] = encodeList(path.lengthChoice, 5);
        writePoints(p, ParamId::RadioPathPoints, path.shape);
        break;
    case PresetPathPlace::Own: {
        // A negative index means that the target has no block; the path is then skipped.
        int base = pathBlockIndex(path.target);
        if (base < 0)
            break;
        p[base + BlockHasPath] = 1.0f;
        p[base + BlockOn] = 1.0f;
        p[base + BlockMode] = 0.0f;
        p[base + BlockLength] = encodeList(path.lengthChoice, 5);
        writePoints(p, base + BlockPoints, path.shape);
        break;
    }
    }
}

} // namespace

Params& loadPreset(Params& p, int index) {
    int i = clampPresetIndex(index);
    loadDefaults(p);
    applyRecord(p, kPresetRecords[i]);
    // A preset may have several rows, as 14 has three, or none, as 7. Rows of one preset go to
    // different places, so their order does not matter.
    for (int k = 0; k < kPresetPathCount; ++k)
        if (kPresetPaths[k].preset == i)
            applyPath(p, kPresetPaths[k]);
    // 17 is kPresetCount - 1, so the last preset stores exactly 1; the two have to change
    // together.
    p[ParamId::Preset] = static_cast<float>(i) / 17.0f;
    return p;
}

const char* presetName(int index) { return kPresetRecords[clampPresetIndex(index)].name; }

} // namespace lake
