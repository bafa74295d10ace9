// Units and program lists; the plug-in has none beyond the root unit's id.
#pragma once

#include <cstddef>

#include "vst3/ibstream.h"
#include "vst3/vsttypes.h"

namespace Steinberg::Vst {

struct UnitInfo {
    UnitID id;
    // Builds the tree of units: a unit names its parent by id, not by its index in getUnitInfo.
    UnitID parentUnitId;
    String128 name;
    // Refers to a ProgramListInfo by its id, not by its position in the list of lists.
    ProgramListID programListId;
};
// Two 4-byte ids and the 256-byte name put programListId at 264 with no padding, for a total of
// 268.
static_assert(sizeof(UnitInfo) == 268 && offsetof(UnitInfo, programListId) == 264);

struct ProgramListInfo {
    ProgramListID id;
    String128 name;
    int32 programCount;
};
static_assert(sizeof(ProgramListInfo) == 264 && offsetof(ProgramListInfo, programCount) == 260);

// Program lists are walked by index and then addressed by id: getProgramListCount bounds the index
// for getProgramListInfo, whose id and programCount in turn give the arguments for getProgramName.
class IUnitInfo : public FUnknown {
public:
    virtual int32 PLUGIN_API getUnitCount() = 0;                                                    // slot 3
    virtual tresult PLUGIN_API getUnitInfo(int32 unitIndex, UnitInfo& info) = 0;                    // slot 4
    virtual int32 PLUGIN_API getProgramListCount() = 0;                                             // slot 5
    virtual tresult PLUGIN_API getProgramListInfo(int32 listIndex, ProgramListInfo& info) = 0;      // slot 6
    virtual tresult PLUGIN_API getProgramName(ProgramListID listId, int32 programIndex,
                                              String128 name) = 0;                                  // slot 7
    virtual tresult PLUGIN_API getProgramInfo(ProgramListID listId, int32 programIndex,
                                              CString attributeId, String128 attributeValue) = 0;   // slot 8
    virtual tresult PLUGIN_API hasProgramPitchNames(ProgramListID listId, int32 programIndex) = 0;  // slot 9
    virtual tresult PLUGIN_API getProgramPitchName(ProgramListID listId, int32 programIndex,
                                                   int16 midiPitch, String128 name) = 0;            // slot 10
    virtual UnitID PLUGIN_API getSelectedUnit() = 0;                                                // slot 11
    virtual tresult PLUGIN_API selectUnit(UnitID unitId) = 0;                                       // slot 12
    // unitId is an output and means something only when the call succeeds.
    virtual tresult PLUGIN_API getUnitByBus(MediaType type, BusDirection dir, int32 busIndex,
                                            int32 channel, UnitID& unitId) = 0;                     // slot 13
    // listOrUnitId carries either kind of id in a plain int32, so the implementation has to work
    // out which one is meant.
    virtual tresult PLUGIN_API setUnitProgramData(int32 listOrUnitId, int32 programIndex,
                                                  IBStream* data) = 0;                              // slot 14

    static constexpr FUID iid{0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1};
};

} // namespace Steinberg::Vst
