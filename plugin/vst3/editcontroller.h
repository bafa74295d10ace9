// The edit controller helpers: the parameter container answering IEditController, the
// host's component handler, and IUnitInfo with no units or program lists of its own.
#pragma once

#include <atomic>

#include "vst3/componentbase.h"
#include "vst3/ivsteditcontroller.h"
#include "vst3/ivstunits.h"
#include "vst3/parameters.h"

namespace Steinberg::Vst {

class EditorView;

class EditController : public ComponentBase, public IEditController, public IEditController2 {
public:
    EditController() = default;
    ~EditController() override;

    tresult PLUGIN_API initialize(FUnknown* context) override;
    // Removes every parameter and drops the component handler, then the host context.
    tresult PLUGIN_API terminate() override;

    tresult PLUGIN_API setComponentState(IBStream*) override { return kNotImplemented; }
    tresult PLUGIN_API setState(IBStream*) const override { return kNotImplemented; }
    tresult PLUGIN_API getState(IBStream*) const override { return kNotImplemented; }
    int32 PLUGIN_API getParameterCount() override { return parameters.getParameterCount(); }
    // kInvalidArgument for a negative index, kResultFalse past the end.
    tresult PLUGIN_API getParameterInfo(int32 paramIndex, ParameterInfo& info) override;
    tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) override;
    // kResultFalse unless the parameter exists and the text holds a number.
    tresult PLUGIN_API getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) override;
    ParamValue PLUGIN_API normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
    ParamValue PLUGIN_API plainParamToNormalized(ParamID id, ParamValue plainValue) override;
    ParamValue PLUGIN_API getParamNormalized(ParamID id) override;
    // The parameter object's value, clamped; the host is not told.
    tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override;
    tresult PLUGIN_API setComponentHandler(IComponentHandler* handler) override;
    IPlugView* PLUGIN_API createView(FIDString) override { return nullptr; }

    // The knob mode is one setting for the whole process, as hosts expect.
    tresult PLUGIN_API setKnobMode(KnobMode mode) override;
    tresult PLUGIN_API openHelp(TBool) override { return kResultFalse; }
    tresult PLUGIN_API openAboutBox(TBool) override { return kResultFalse; }
    static KnobMode getHostKnobMode();

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    uint32 PLUGIN_API addRef() override { return FObject::addRef(); }
    uint32 PLUGIN_API release() override { return FObject::release(); }

    // Edits towards the host; kResultFalse without a component handler.
    tresult beginEdit(ParamID id);
    tresult performEdit(ParamID id, ParamValue valueNormalized);
    tresult endEdit(ParamID id);
    // Through IComponentHandler2 when the host offers it; otherwise kNotImplemented.
    tresult startGroupEdit();
    tresult finishGroupEdit();
    tresult setDirty(TBool state);
    tresult requestOpenEditor(FIDString name = "editor");

    Parameter* getParameterObject(ParamID id) { return parameters.getParameter(id); }
    IComponentHandler* getComponentHandler() const { return componentHandler; }

    // Told by an editor view of this controller; nothing by default.
    virtual void editorAttached(EditorView*) {}
    virtual void editorRemoved(EditorView*) {}
    virtual void editorDestroyed(EditorView*) {}

protected:
    void dropComponentHandler();

    ParameterContainer parameters;
    IComponentHandler* componentHandler = nullptr;
    IComponentHandler2* componentHandler2 = nullptr;
};

class EditControllerEx1 : public EditController, public IUnitInfo {
public:
    int32 PLUGIN_API getUnitCount() override { return 0; }
    tresult PLUGIN_API getUnitInfo(int32, UnitInfo&) override { return kResultFalse; }
    int32 PLUGIN_API getProgramListCount() override { return 0; }
    tresult PLUGIN_API getProgramListInfo(int32, ProgramListInfo&) override { return kResultFalse; }
    tresult PLUGIN_API getProgramName(ProgramListID, int32, String128) override { return kResultFalse; }
    tresult PLUGIN_API getProgramInfo(ProgramListID, int32, CString, String128) override { return kResultFalse; }
    tresult PLUGIN_API hasProgramPitchNames(ProgramListID, int32) override { return kResultFalse; }
    tresult PLUGIN_API getProgramPitchName(ProgramListID, int32, int16, String128) override { return kResultFalse; }
    UnitID PLUGIN_API getSelectedUnit() override { return selectedUnit; }
    tresult PLUGIN_API selectUnit(UnitID unitId) override;
    tresult PLUGIN_API getUnitByBus(MediaType, BusDirection, int32 busIndex, int32, UnitID&) override;
    tresult PLUGIN_API setUnitProgramData(int32, int32, IBStream*) override { return kResultFalse; }

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    uint32 PLUGIN_API addRef() override { return FObject::addRef(); }
    uint32 PLUGIN_API release() override { return FObject::release(); }

protected:
    UnitID selectedUnit = kRootUnitId;
};

} // namespace Steinberg::Vst
