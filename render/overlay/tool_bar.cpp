// The tool bar between the shelf and the status row: the sliders and buttons of the
// current selection, each slot drawn from the code lake::UiState::controlForSlot gives it.
// Texts are formatted into fixed buffers; values are clamped to 0..1 first, so a block
// holding anything at all still prints a short, defined text.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "render/layout.h"
#include "render/overlay/overlay.h"
#include "render/overlay/path_state.h"
#include "render/renderer.h"
#include "render/ui_state.h"

namespace lake {

// One slot of the current layout.
struct Renderer::ToolBarSlot {
    // Zero or more is a parameter index; the ToolAction codes are negative, and -1 means that the
    // slot has no control.
    int code;
    int x0, w, cx;
    int len;       // slider length
    int limit;     // panel text limit (characters of label, gap and value)
    bool panel;    // a panel layout, not the global controls
    bool lit;      // highlighted: hovered or dragged
};

namespace {

constexpr std::uint32_t kSlotSeparator = 0x1B2B42;
constexpr std::uint32_t kVoiceBox = 0x182940;
constexpr std::uint32_t kUnlitMark = 0x354968;
constexpr std::uint32_t kSegmentFrame = 0x182B40;
constexpr std::uint32_t kViolet = 0xC4A5FF;
constexpr std::uint32_t kFogColour = 0x93F1FF;
constexpr std::uint32_t kCallToAction = 0xFFD48C;
constexpr std::uint32_t kInactiveSpray = 0x536889;

// Index i stands for 2 << i beats, so each entry is twice the one before: 0 is half a bar, 5 is
// sixteen bars.
constexpr const char* kBarsLabels[6] = {"1/2", "1", "2", "4", "8", "16"};
constexpr const char* kPulseTexts[7] = {"1/1", "1/2", "1/4", "3/16", "1/8", "1/8 T", "1/16"};
constexpr const char* kEchoTimeTexts[7] = {"1/16", "1/8 T", "1/8", "3/16", "1/4", "3/8", "1/2"};
constexpr const char* kVoiceModeNames[3] = {"POLY", "LEGATO", "GLIDE"};

// An own path length of target t = 1..10 sits at 177 + 100t.
bool isOwnPathLength(int code) { return code >= 277 && code <= 1177 && (code - 177) % 100 == 0; }

// sliderText has to set barsIndex for each code accepted here: it starts at -1 and is used as an
// index into kBarsLabels.
bool isBars(int code) {
    return code == ParamId::PathLength || code == ParamId::FxBars || code == ParamId::RadioBars ||
           isOwnPathLength(code);
}

// The negated comparison also counts a NaN Spray as inactive, which a plain <= would not.
bool sprayInactive(const Params& p) { return p[ParamId::Drops] < 0.5f || !(p[ParamId::Spray] > 0.0f); }

// What a parameter slot shows.
struct SliderText {
    float v = 0.0f; // slider position 0..1
    char label[24] = {};
    char value[24] = {};
    std::uint32_t colour = kOverlayAccent;
    bool dimmed = false; // an inactive SPRAY: label and lone value in dim
};

// Adding 0.5 before the truncating cast rounds to the nearest percent: 0.126 gives 13%. This holds
// for values from zero up, which the clamp in sliderText ensures. Like the two helpers below, it
// writes up to 24 bytes, the size of the label and value buffers.
void percentText(char* out, float v) { std::snprintf(out, 24, "%d%%", static_cast<int>(100.0f * v + 0.5f)); }

void timeText(char* out, float seconds) {
    if (seconds < 1.0f)
        std::snprintf(out, 24, "%.0fMS", static_cast<double>(seconds * 1000.0f));
    else
        std::snprintf(out, 24, "%.2fS", static_cast<double>(seconds));
}

void copyText(char* out, const char* text) { std::snprintf(out, 24, "%s", text); }

// Works out the slider position first, then the texts, so a flipped or stepped position also
// reaches the printed value. Lengths in bars and the per-object strengths and pulses return early;
// the switch handles the rest. The binding matters only for a target's own path length, and tempo
// must be above zero because the bar branch divides by it.
SliderText sliderText(int code, const Params& p, float tempo, const PathBinding& binding) {
    SliderText s;
    const float raw = p[code];
    float v = clamp01(raw);
    int barsIndex = -1;
    if (code == ParamId::EchoY || code == ParamId::FxY) {
        v = 1.0f - v; // up the lake reads as more
    } else if (code == ParamId::PathLength) {
        // Two parameters add up to one index, 0..2 plus 0..3: stretch 1 with length 2 gives 3,
        // shown as 4 BARS with the slider at 0.6.
        barsIndex = decodeList(p[ParamId::PathStretch], 2) + decodeList(p[ParamId::PathLength], 3);
        v = static_cast<float>(barsIndex) / 5.0f;
    } else if (isOwnPathLength(code)) {
        barsIndex = pathBarsIndex(binding, p);
        v = static_cast<float>(barsIndex) / 5.0f;
    } else if (code == ParamId::FxBars || code == ParamId::RadioBars) {
        // Only the text moves in steps here: v keeps the clamped parameter, unlike the two path
        // lengths above, whose slider snaps to fifths.
        barsIndex = decodeList(raw, 5);
    }
    s.v = v;
    if (isBars(code)) {
        copyText(s.label, kBarsLabels[barsIndex]);
        std::strcat(s.label, barsIndex < 2 ? " BAR" : " BARS");
        // The length of one path cycle at the current tempo.
        const float seconds = static_cast<float>(2 << barsIndex) * 60.0f / tempo;
        // For example, index 2 is two bars or 8 beats, which at 120 BPM prints 4.0S.
        std::snprintf(s.value, sizeof s.value, "%.1fS", static_cast<double>(seconds));
        return s;
    }
    auto name = [&](const char* text, std::uint32_t colour) {
        copyText(s.label, text);
        s.colour = colour;
    };
    // The eight object slots have consecutive parameters, so a range test covers them; the same
    // goes for the pulses below.
    if (code >= ParamId::ObjectStrength && code < ParamId::ObjectStrength + kObjectSlots) {
        name("STRENGTH", kOverlayAccent);
        percentText(s.value, v);
        return s;
    }
    if (code >= ParamId::ObjectPulse && code < ParamId::ObjectPulse + kObjectSlots) {
        name("PULSE", kViolet);
        copyText(s.value, kPulseTexts[decodeList(v, 6)]);
        return s;
    }
    switch (code) {
    case ParamId::Light: name("LIGHT", kOverlayAccent); percentText(s.value, v); break;
    case ParamId::Drift: name("DRIFT", kOverlayAccent); percentText(s.value, v); break;
    case ParamId::Attack:
        name("ATTACK", kOverlayAccent);
        // The cube spreads short times over more of the slider: the middle gives about 234MS, the
        // right end 1.85S.
        timeText(s.value, 1.85f * v * v * v + 0.0025f);
        break;
    case ParamId::Release:
        name("RELEASE", kViolet);
        // Square law from 120MS at the left end through 2.32S in the middle to 8.92S at the right.
        timeText(s.value, 8.8f * v * v + 0.12f);
        break;
    case ParamId::Space: name("SPACE", kViolet); percentText(s.value, v); break;
    case ParamId::Level: name("LEVEL", kOverlayWarm); percentText(s.value, v); break;
    case ParamId::EchoY: name("TIME", kOverlayAccent); copyText(s.value, kEchoTimeTexts[decodeList(v, 6)]); break;
    case ParamId::EchoLevel: name("ECHO", kOverlayAccent); percentText(s.value, v); break;
    case ParamId::Feedback:
        name("FDBK", kOverlayWarm);
        // The printed feedback tops out at 88%, so a slider in the middle reads 44%.
        std::snprintf(s.value, sizeof s.value, "%d%%", static_cast<int>(88.0f * v + 0.5f));
        break;
    case ParamId::Spray:
        // Must be set before the call to name, which picks its colour from it.
        s.dimmed = sprayInactive(p);
        name("SPRAY", s.dimmed ? kInactiveSpray : kOverlayAccent);
        percentText(s.value, v);
        break;
    case ParamId::Tempo:
        name("BPM", kOverlayAccent);
        // Maps 0..1 to 60..180 BPM; the extra 0.5 rounds, so the middle reads 120.
        std::snprintf(s.value, sizeof s.value, "%d", static_cast<int>(120.0f * v + 60.5f));
        break;
    case ParamId::FxDrive: name("DRIVE", kOverlayWarm); percentText(s.value, v); break;
    case ParamId::FxY: name("SHIMMER", kViolet); percentText(s.value, v); break;
    case ParamId::FxColor: name("COLOR", kOverlayAccent); percentText(s.value, v); break;
    case ParamId::FxMix: name("MIX", kOverlayAccent); percentText(s.value, v); break;
    case ParamId::RadioFog: name("FOG", kFogColour); percentText(s.value, v); break;
    case ParamId::RadioBlend: name("BLEND", kOverlayAccent); percentText(s.value, v); break;
    case ParamId::RadioTune:
        name("TUNE", kViolet);
        // 49 steps centred on zero, from -24 to +24; the format prints the sign for positive
        // values and zero too.
        std::snprintf(s.value, sizeof s.value, "%+d ST", decodeList(v, 48) - 24);
        break;
    case ParamId::RadioScan: name("SCAN", kOverlayWarm); percentText(s.value, v); break;
    case ParamId::GlideTime:
        // Glide time does nothing in Poly: shown, but dim.
        name("TIME", decodeList(p[ParamId::VoiceMode], 2) == 0 ? kOverlayDim : kOverlayAccent);
        // Square law up to two seconds: the middle of the slider is 500MS.
        timeText(s.value, 2.0f * v * v);
        break;
    // A code without a case keeps an empty label and the accent colour.
    default: percentText(s.value, v); break;
    }
    return s;
}

int textLength(const char* text) { return static_cast<int>(std::strlen(text)); }

// "ABCDE...JKL" for a name of 12 or more characters.
void shortenName(char* out, std::string_view name) {
    if (name.size() < 12) {
        std::snprintf(out, 24, "%.*s", static_cast<int>(name.size()), name.data());
        return;
    }
    // Five characters, three dots and three characters make 11, as long as the longest name kept
    // whole. The precisions also bound the reads, since a string_view need not end in a zero.
    std::snprintf(out, 24, "%.5s...%.3s", name.data(), name.data() + name.size() - 3);
}

} // namespace

// Builds a ToolBarSlot for each place in the layout and hands it to one of four painters, chosen
// by its code. Everything is read from eff, the snapshot and the frame values, so f.binding and
// f.radioName must be filled before this runs.
void Renderer::drawToolBar(const Params& eff, const Snapshot& snapshot, const UiState& ui, const OverlayFrame& f,
                           float) {
    const ToolBarLayout layout = toolBarLayout(ui.selectedObject, ui.pathTool != 0);
    const bool panel = ui.selectedObject >= 0 || ui.pathTool;
    const int hover = ui.toolbarButtonAt();
    for (int s = 0; s < layout.count; ++s) {
        ToolBarSlot slot{};
        slot.code = ui.controlForSlot(s, eff, snapshot);
        if (slot.code == -1)
            continue; // a selection no layout knows
        slot.w = layout.width;
        slot.x0 = toolBarSlotLeft(layout, s);
        slot.cx = slot.x0 + slot.w / 2;
        // The lengths belong to slot widths 73, 84 and 98, whose text limits in the next line are
        // 10, 12 and 14 characters.
        slot.len = slot.w - 22; // 51, 62 or 76
        slot.limit = slot.w == 98 ? 14 : (slot.w == 84 ? 12 : 10);
        slot.panel = panel;
        // The dragged slider stays lit even when the pointer has moved off its slot.
        slot.lit = ui.draggedParam == slot.code || hover == s;
        // The three path-mode segments join into one control.
        if (s > 0 && slot.code != ToolAction::PathModeLoop && slot.code != ToolAction::PathModeKeys)
            fillRect(slot.x0, 369, 1, 24, kSlotSeparator);
        // Has to come before the test for zero or more: VoiceMode is itself a parameter index and
        // would otherwise be drawn as a slider.
        if (slot.code == ParamId::VoiceMode)
            drawVoiceSlot(eff, slot);
        else if (slot.code >= 0)
            drawToolBarSlider(eff, snapshot, slot, f);
        else if (slot.code <= ToolAction::PathModeMove && slot.code >= ToolAction::PathModeKeys)
            drawPathModeSegment(eff, slot, f);
        else
            drawToolBarButton(eff, snapshot, ui, slot, f);
    }
}

// Global controls stack label over value, centred; a panel slot puts both on one line if they fit,
// and its slider lies four pixels higher.
void Renderer::drawToolBarSlider(const Params& eff, const Snapshot& snapshot, const ToolBarSlot& slot,
                                 const OverlayFrame& f) {
    const SliderText s = sliderText(slot.code, eff, displayTempo(snapshot), f.binding);
    const int x0 = slot.x0;
    int row = 392;
    if (!slot.panel) {
        drawTextCentred(slot.cx, 365, s.label, slot.lit ? kOverlayBright : kOverlayDim);
        drawTextCentred(slot.cx, 377, s.value, slot.lit ? kOverlayBright : s.colour);
    } else {
        row = 388;
        const int L = textLength(s.label), V = textLength(s.value);
        const std::uint32_t labelColour = s.dimmed ? kOverlayDim : kOverlayBright;
        // Label, one gap and value must fit. 16 BARS with 32.0S needs 7 + 1 + 5 = 13 characters:
        // it fits a limit of 14 but not one of 12, where the slot shows the label at rest and the
        // value while lit.
        if (L + 1 + V <= slot.limit) {
            // Characters are six pixels apart. Text too wide for the slider spreads equally to
            // both sides: STRENGTH with 100% takes 72 pixels against 76 - 7 = 69, so pad is 1.
            // Shorter texts give a negative number, cut to 0 below.
            int pad = (6 * (L + V) - (slot.len - 7)) / 2;
            if (pad < 0)
                pad = 0;
            drawText(x0 + 10 - pad, 370, s.label, labelColour, 1, false);
            // With no pad the value ends at the slider's right end.
            drawText(x0 + 13 + slot.len + pad - 6 * V, 370, s.value, slot.lit ? kOverlayBright : s.colour, 1, false);
        } else if (slot.lit) {
            drawTextCentred(slot.cx, 370, s.value, s.dimmed ? kOverlayDim : s.colour);
        } else {
            drawTextCentred(slot.cx, 370, s.label, labelColour);
        }
    }
    const int xs = x0 + 11;
    // Runs from 0 to slot.len, both included, so the track is one pixel longer than slot.len. The
    // three-pixel handle is centred on column xs + fill and overhangs the track by one pixel at
    // either end.
    const int fill = static_cast<int>(static_cast<float>(slot.len) * s.v + 0.5f);
    fillRect(xs, row, slot.len + 1, 2, kOverlayLine);
    fillRect(xs, row, fill, 2, s.colour);
    fillRect(xs + fill - 1, row - 2, 3, 6, slot.lit ? kOverlayBright : s.colour);
}

void Renderer::drawVoiceSlot(const Params& eff, const ToolBarSlot& slot) {
    const int m = decodeList(eff[ParamId::VoiceMode], 2);
    fillRect(slot.x0 + 4, 365, slot.w - 8, 31, slot.lit ? kOverlayLine : kVoiceBox);
    drawTextCentred(slot.cx, 371, kVoiceModeNames[m],
                    slot.lit ? kOverlayBright : (m == 0 ? kOverlayDim : kOverlayAccent));
    // Three marks of five pixels with gaps of three, spanning cx - 10 to cx + 10 and so centred in
    // the slot.
    const int left[3] = {slot.cx - 10, slot.cx - 2, slot.cx + 6};
    for (int i = 0; i < 3; ++i) {
        std::uint32_t colour = kUnlitMark;
        if (i == m)
            colour = m == 0 ? kOverlayDim : kOverlayAccent;
        fillRect(left[i], 386, 5, 2, colour);
    }
}

void Renderer::drawPathModeSegment(const Params& eff, const ToolBarSlot& slot, const OverlayFrame& f) {
    // MOVE is the starting choice, and the other two codes replace it; drawToolBar sends only the
    // path-mode codes here.
    int mode = static_cast<int>(PathMode::Move);
    const char* text = "MOVE";
    if (slot.code == ToolAction::PathModeLoop) {
        mode = static_cast<int>(PathMode::Loop);
        text = "LOOP";
    } else if (slot.code == ToolAction::PathModeKeys) {
        mode = static_cast<int>(PathMode::Keys);
        text = "KEYS";
    }
    // The mode is read through the binding, so the segments show the path of the tool bar's target
    // and not a fixed parameter.
    const bool current = decodeList(eff[f.binding.modeIndex], 2) == mode;
    fillRect(slot.x0, 365, slot.w, 31, kSegmentFrame);
    fillRect(slot.x0 + 2, 367, slot.w - 4, 27, current ? kOverlayAccent : (slot.lit ? kOverlayLine : kOverlayPanel));
    drawTextCentred(slot.cx, 377, text, current ? kOverlayDark : (slot.lit ? kOverlayBright : kOverlayDim));
}

// Picks label and state first, then the face, then the text colour, as the last two depend on the
// state. The host tempo, the radio source and the call to action return early with their own
// drawing.
void Renderer::drawToolBarButton(const Params& eff, const Snapshot& snapshot, const UiState& ui,
                                 const ToolBarSlot& slot, const OverlayFrame& f) {
    const int cx = slot.cx;
    if (slot.code == ToolAction::HostTempo) { // no face: the host's tempo
        char text[24];
        std::snprintf(text, sizeof text, "%d", static_cast<int>(displayTempo(snapshot) + 0.5f));
        drawTextCentred(cx, 370, "HOST", kOverlayDim);
        drawTextCentred(cx, 383, text, kOverlayAccent);
        return;
    }
    const char* label = "";
    // This lit means switched on or playing; slot.lit means hovered or dragged.
    bool lit = false;
    bool circle = false; // a play button without a path offers to draw a circle
    // Without a path the label is CIRCLE whatever playing says; with one it is PAUSE while playing
    // and START otherwise.
    auto playLabel = [&](bool hasPath, bool playing) {
        circle = !hasPath;
        lit = hasPath && playing;
        label = circle ? "CIRCLE" : (lit ? "PAUSE" : "START");
    };
    switch (slot.code) {
    case ToolAction::Done:
        label = ui.pathTool && ui.selectedObject == 9 ? "FX" : (ui.pathTool && ui.selectedObject == 10 ? "RADIO" : "DONE");
        break;
    case ToolAction::Remove: label = "REMOVE"; break;
    case ToolAction::Path: label = "PATH"; break;
    case ToolAction::Reverse:
        label = "REVERSE";
        lit = decodeToggle(eff[ParamId::Reverse]);
        break;
    case ToolAction::ObjectPathPlay:
        playLabel(f.binding.hasPath, decodeToggle(eff[f.binding.onIndex]));
        break;
    case ToolAction::ObjectPathClear:
    case ToolAction::FxPathClear:
    case ToolAction::RadioPathClear: label = "CLEAR"; break;
    case ToolAction::FxToggle:
        // The switch is stored as a bypass, so it reads inverted: below 0.5 the effect is on.
        // FxOn, which marks the candle as in use on the shelf, is not consulted.
        lit = eff[ParamId::FxBypass] < 0.5f;
        label = lit ? "FX ON" : "FX OFF";
        break;
    // candlePathMoves also asks for FX on, so a candle with points whose path switch is on still
    // reads START while FX is off. The radio's button follows the same rule with RadioOn.
    case ToolAction::FxPathPlay: playLabel(candleHasPath(eff), candlePathMoves(eff)); break;
    case ToolAction::RadioSource: label = "SOURCE"; break;
    case ToolAction::RadioPathPlay:
        playLabel(radioHasPath(eff), radioPathMoves(eff));
        break;
    default: break;
    }
    const bool callToAction = slot.code == ToolAction::Path || circle;
    std::uint32_t face = kOverlayPanel;
    // The order sets the precedence: a call to action, then a state that is on, then hover. A
    // button that is on therefore keeps its accent face under the pointer.
    if (callToAction)
        face = slot.lit ? kOverlayBright : kCallToAction;
    else if (lit)
        face = kOverlayAccent;
    else if (slot.lit)
        face = kOverlayLine;
    fillRect(slot.x0 + 6, 365, slot.w - 12, 31, face);

    if (slot.code == ToolAction::RadioSource) {
        drawText(cx - 21, 370, "SOURCE", kOverlayDim, 1, false);
        // Rows of five, three and one pixel form a small arrow pointing down beside the word.
        fillRect(cx + 20, 372, 5, 1, kOverlayAccent);
        fillRect(cx + 21, 373, 3, 1, kOverlayAccent);
        putPixel(cx + 22, 374, kOverlayAccent);
        char name[24];
        shortenName(name, f.radioName);
        drawTextCentred(cx, 383, name, kOverlayAccent);
        return;
    }
    if (callToAction) {
        // Seven dots in a wave over the label invite the user to draw a path.
        for (int i = 0; i < 7; ++i)
            fillCircle(cx - 11 + 4 * i, 373 + static_cast<int>(2.0f * std::cos(0.9f * static_cast<float>(i))),
                       i == 6 ? 2 : 1, kOverlayDark);
        drawTextCentred(cx, 382, label, kOverlayDark);
        return;
    }
    // Dark text goes with the accent face of a lit button; the buttons that remove or clear
    // something are warm unless lit.
    std::uint32_t text = kOverlayBright;
    if (lit)
        text = kOverlayDark;
    else if (slot.code == ToolAction::Remove || slot.code == ToolAction::ObjectPathClear ||
             slot.code == ToolAction::FxPathClear || slot.code == ToolAction::RadioPathClear)
        text = kOverlayWarm;
    else if (slot.code == ToolAction::Done)
        text = kOverlayAccent;
    drawTextCentred(cx, 377, label, text);
}

} // namespace lake
