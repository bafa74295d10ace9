// The edit controller side: parameter descriptions, the host's component handler and the
// MIDI controller mapping.
#pragma once

#include <cstddef>

#include "vst3/ibstream.h"
#include "vst3/ipluginbase.h"
#include "vst3/vsttypes.h"

namespace Steinberg {
class IPlugView;
}

namespace Steinberg::Vst {

struct ParameterInfo {
    enum ParameterFlags : int32 {
        kNoFlags = 0,
        kCanAutomate = 1 << 0,
        kIsReadOnly = 1 << 1,
        kIsWrapAround = 1 << 2,
        kIsList = 1 << 3,
        kIsHidden = 1 << 4,
        kIsProgramChange = 1 << 15,
        kIsBypass = 1 << 16,
    };

    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    int32 stepCount;  // 0 continuous, 1 toggle, n: n + 1 discrete values
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32 flags;
};
static_assert(sizeof(ParameterInfo) == 792 && alignof(ParameterInfo) == 8);
static_assert(offsetof(ParameterInfo, title) == 4 && offsetof(ParameterInfo, shortTitle) == 260 &&
              offsetof(ParameterInfo, units) == 516 && offsetof(ParameterInfo, stepCount) == 772 &&
              offsetof(ParameterInfo, defaultNormalizedValue) == 776 && offsetof(ParameterInfo, unitId) == 784 &&
              offsetof(ParameterInfo, flags) == 788);

enum KnobModes : KnobMode { kCircularMode = 0, kRelativCircularMode = 1, kLinearMode = 2 };

// MIDI controller numbers; numbers above 127 stand for channel messages.
enum ControllerNumbers : CtrlNumber {
    kCtrlModWheel = 1,
    kCtrlVolume = 7,
    kCtrlExpression = 11,
    kCtrlSustainOnOff = 64,
    kCtrlAllSoundsOff = 120,
    kCtrlAllNotesOff = 123,
    kAfterTouch = 128,
    kPitchBend = 129,
    kCountCtrlNumber = 130,
};

class IComponentHandler : public FUnknown {
public:
    virtual tresult PLUGIN_API beginEdit(ParamID id) = 0;                                 // slot 3
    virtual tresult PLUGIN_API performEdit(ParamID id, ParamValue valueNormalized) = 0;  // slot 4
    virtual tresult PLUGIN_API endEdit(ParamID id) = 0;                                   // slot 5
    virtual tresult PLUGIN_API restartComponent(int32 flags) = 0;                         // slot 6

    static constexpr FUID iid{0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6};
};

class IComponentHandler2 : public FUnknown {
public:
    virtual tresult PLUGIN_API setDirty(TBool state) = 0;               // slot 3
    virtual tresult PLUGIN_API requestOpenEditor(FIDString name) = 0;  // slot 4
    virtual tresult PLUGIN_API startGroupEdit() = 0;                    // slot 5
    virtual tresult PLUGIN_API finishGroupEdit() = 0;                   // slot 6

    static constexpr FUID iid{0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC};
};

class IEditController : public IPluginBase {
public:
    virtual tresult PLUGIN_API setComponentState(IBStream* state) = 0;  // slot 5
    // Slots 6 and 7 have the names and argument of IComponent's state calls (its slots 12
    // and 13). They are declared const, which changes nothing in the binary interface, so
    // that a class implementing both interfaces overrides the two pairs separately: one
    // setState(IBStream*) would otherwise answer for both slots.
    virtual tresult PLUGIN_API setState(IBStream* state) const = 0;  // slot 6
    virtual tresult PLUGIN_API getState(IBStream* state) const = 0;  // slot 7
    virtual int32 PLUGIN_API getParameterCount() = 0;                                              // slot 8
    virtual tresult PLUGIN_API getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;        // slot 9
    virtual tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                     String128 string) = 0;                        // slot 10
    virtual tresult PLUGIN_API getParamValueByString(ParamID id, TChar* string,
                                                     ParamValue& valueNormalized) = 0;             // slot 11
    virtual ParamValue PLUGIN_API normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;  // slot 12
    virtual ParamValue PLUGIN_API plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;   // slot 13
    virtual ParamValue PLUGIN_API getParamNormalized(ParamID id) = 0;                              // slot 14
    virtual tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) = 0;               // slot 15
    virtual tresult PLUGIN_API setComponentHandler(IComponentHandler* handler) = 0;                // slot 16
    virtual IPlugView* PLUGIN_API createView(FIDString name) = 0;                                  // slot 17

    static constexpr FUID iid{0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E};
};

class IEditController2 : public FUnknown {
public:
    virtual tresult PLUGIN_API setKnobMode(KnobMode mode) = 0;  // slot 3
    virtual tresult PLUGIN_API openHelp(TBool onlyCheck) = 0;   // slot 4
    virtual tresult PLUGIN_API openAboutBox(TBool onlyCheck) = 0;  // slot 5

    static constexpr FUID iid{0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038};
};

class IMidiMapping : public FUnknown {
public:
    virtual tresult PLUGIN_API getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                           CtrlNumber midiControllerNumber,
                                                           ParamID& id) = 0;  // slot 3

    static constexpr FUID iid{0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5};
};

} // namespace Steinberg::Vst
