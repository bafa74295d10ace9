/*
 * Answers the host's parameter calls by looking each one up in the parameter container, and
 * carries edits the other way through the host's component handler. Lookups go by id, except in
 * getParameterInfo, which goes by index; a missing parameter gives kResultFalse, or a fallback
 * number where the method returns a value. The two handler pointers are taken in
 * setComponentHandler and released together in dropComponentHandler, so edits reach the host only
 * between those calls. EditControllerEx1 adds the unit interface and stores just a selected unit
 * id.
 */
#include "vst3/editcontroller.h"

#include <cstring>

namespace Steinberg::Vst {

namespace {
// Shared by all controllers in the process, so a mode set through one is read by the others;
// kCircularMode holds until the first setKnobMode.
std::atomic<KnobMode> hostKnobMode{kCircularMode};
}

// Covers a controller destroyed without terminate; after terminate both pointers are null and this
// does nothing.
EditController::~EditController() { dropComponentHandler(); }

tresult PLUGIN_API EditController::initialize(FUnknown* context) { return ComponentBase::initialize(context); }

tresult PLUGIN_API EditController::terminate() {
    parameters.removeAll();
    dropComponentHandler();
    return ComponentBase::terminate();
}

tresult PLUGIN_API EditController::getParameterInfo(int32 paramIndex, ParameterInfo& info) {
    if (paramIndex < 0)
        return kInvalidArgument;
    Parameter* p = parameters.getParameterByIndex(paramIndex);
    if (!p)
        return kResultFalse;
    std::memcpy(&info, &p->getInfo(), sizeof(ParameterInfo));
    return kResultTrue;
}

tresult PLUGIN_API EditController::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) {
    if (!string)
        return kInvalidArgument;
    Parameter* p = parameters.getParameter(id);
    if (!p)
        return kResultFalse;
    p->toString(valueNormalized, string);
    return kResultTrue;
}

tresult PLUGIN_API EditController::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) {
    Parameter* p = parameters.getParameter(id);
    // A null string gives kResultFalse here, while getParamStringByValue answers it with
    // kInvalidArgument.
    if (!p || !string)
        return kResultFalse;
    return p->fromString(string, valueNormalized) ? kResultTrue : kResultFalse;
}

ParamValue PLUGIN_API EditController::normalizedParamToPlain(ParamID id, ParamValue valueNormalized) {
    Parameter* p = parameters.getParameter(id);
    // An unknown id hands the input back unchanged, so a caller cannot tell it from an identity
    // mapping.
    return p ? p->toPlain(valueNormalized) : valueNormalized;
}

ParamValue PLUGIN_API EditController::plainParamToNormalized(ParamID id, ParamValue plainValue) {
    Parameter* p = parameters.getParameter(id);
    return p ? p->toNormalized(plainValue) : plainValue;
}

ParamValue PLUGIN_API EditController::getParamNormalized(ParamID id) {
    Parameter* p = parameters.getParameter(id);
    return p ? p->getNormalized() : 0.0;
}

tresult PLUGIN_API EditController::setParamNormalized(ParamID id, ParamValue value) {
    Parameter* p = parameters.getParameter(id);
    if (!p)
        return kResultFalse;
    p->setNormalized(value);
    return kResultTrue;
}

tresult PLUGIN_API EditController::setComponentHandler(IComponentHandler* handler) {
    if (handler == componentHandler)
        return kResultTrue;
    // The new handler is referenced before the old one is released, because that release could
    // otherwise end the last reference keeping the new one alive.
    if (handler)
        handler->addRef();
    dropComponentHandler();
    componentHandler = handler;
    if (handler) {
        void* h2 = nullptr;
        // A successful query already adds a reference, so there is no addRef here;
        // componentHandler2 owns that reference separately from componentHandler's.
        if (handler->queryInterface(IComponentHandler2::iid, &h2) == kResultOk && h2)
            componentHandler2 = static_cast<IComponentHandler2*>(h2);
    }
    return kResultTrue;
}

// Nulling each pointer after its release makes repeated calls harmless, which terminate followed
// by the destructor relies on.
void EditController::dropComponentHandler() {
    if (componentHandler2)
        componentHandler2->release();
    componentHandler2 = nullptr;
    if (componentHandler)
        componentHandler->release();
    componentHandler = nullptr;
}

tresult PLUGIN_API EditController::setKnobMode(KnobMode mode) {
    hostKnobMode.store(mode);
    return kResultTrue;
}

KnobMode EditController::getHostKnobMode() { return hostKnobMode.load(); }

// Each interface base is a separate subobject with its own address, so the pointer must come from
// answerQuery's cast. A newly added interface needs its own branch; FUnknown is left to the base
// class to keep one identity.
tresult PLUGIN_API EditController::queryInterface(const TUID iid, void** obj) {
    if (!obj)
        return kInvalidArgument;
    if (IEditController::iid.matches(iid))
        return answerQuery<IEditController>(this, obj);
    if (IEditController2::iid.matches(iid))
        return answerQuery<IEditController2>(this, obj);
    return ComponentBase::queryInterface(iid, obj);
}

tresult EditController::beginEdit(ParamID id) { return componentHandler ? componentHandler->beginEdit(id) : kResultFalse; }

// Only forwards to the host; the stored parameter value changes through setParamNormalized.
tresult EditController::performEdit(ParamID id, ParamValue valueNormalized) {
    return componentHandler ? componentHandler->performEdit(id, valueNormalized) : kResultFalse;
}

tresult EditController::endEdit(ParamID id) { return componentHandler ? componentHandler->endEdit(id) : kResultFalse; }

tresult EditController::startGroupEdit() {
    return componentHandler2 ? componentHandler2->startGroupEdit() : kNotImplemented;
}

tresult EditController::finishGroupEdit() {
    return componentHandler2 ? componentHandler2->finishGroupEdit() : kNotImplemented;
}

tresult EditController::setDirty(TBool state) {
    return componentHandler2 ? componentHandler2->setDirty(state) : kNotImplemented;
}

tresult EditController::requestOpenEditor(FIDString name) {
    return componentHandler2 ? componentHandler2->requestOpenEditor(name) : kNotImplemented;
}

// Any id is accepted unchecked, since getUnitCount reports 0 units to compare it with.
tresult PLUGIN_API EditControllerEx1::selectUnit(UnitID unitId) {
    selectedUnit = unitId;
    return kResultTrue;
}

// The UnitID output is left unwritten on both results.
tresult PLUGIN_API EditControllerEx1::getUnitByBus(MediaType, BusDirection, int32 busIndex, int32, UnitID&) {
    return busIndex < 0 ? kInvalidArgument : kResultFalse;
}

tresult PLUGIN_API EditControllerEx1::queryInterface(const TUID iid, void** obj) {
    if (!obj)
        return kInvalidArgument;
    if (IUnitInfo::iid.matches(iid))
        return answerQuery<IUnitInfo>(this, obj);
    return EditController::queryInterface(iid, obj);
}

} // namespace Steinberg::Vst
