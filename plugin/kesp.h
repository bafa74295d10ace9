// KESP, the plug-in object: processor and edit controller in one, with the MIDI
// controller mapping and the surface's edit sink. It embeds the instance's engine.
#pragma once

#include "engine/engine.h"
#include "surface/edit_sink.h"
#include "vst3/ivsteditcontroller.h"
#include "vst3/singlecomponenteffect.h"

namespace lake {

class KESP : public Steinberg::Vst::SingleComponentEffect, public Steinberg::Vst::IMidiMapping, public EditSink {
public:
    using tresult = Steinberg::tresult;
    using ParamID = Steinberg::Vst::ParamID;
    using ParamValue = Steinberg::Vst::ParamValue;

    static constexpr Steinberg::FUID cid{0x28DA62BF, 0xEE51421E, 0xA5706CC2, 0x3DC72620};

    // The factory's create function: a new object's IAudioProcessor pointer with the one
    // reference it was created with, or null when the engine could not be built.
    static Steinberg::FUnknown* createPluginInstance(void* context);

    // The engine starts at 48000 Hz with factory preset 7; no buses or parameters until
    // initialize.
    KESP();
    ~KESP() override;

    tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return SingleComponentEffect::addRef(); }
    Steinberg::uint32 PLUGIN_API release() override { return SingleComponentEffect::release(); }

    // Host parameters. [ui thread]
    tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                             Steinberg::Vst::String128 string) override;
    ParamValue PLUGIN_API getParamNormalized(ParamID id) override;
    tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override;

    // A new LakeView for "editor", detached, holding a reference to this object; null for
    // any other name. [ui thread]
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;

    // The component state: the whole parameter block and the custom sample, as an "EESM"
    // stream. The controller's own state calls stay not implemented. [ui thread]
    tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
    tresult PLUGIN_API getState(Steinberg::IBStream* state) override;
    using SingleComponentEffect::getState;
    using SingleComponentEffect::setState;

    // Deactivation resets the engine; the host runs no process meanwhile.
    tresult PLUGIN_API setActive(Steinberg::TBool state) override;

    tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                          Steinberg::Vst::SpeakerArrangement* outputs,
                                          Steinberg::int32 numOuts) override;
    tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
    tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    tresult PLUGIN_API setProcessing(Steinberg::TBool state) override;
    tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;  // [audio thread]
    Steinberg::uint32 PLUGIN_API getTailSamples() override;

    // Modulation wheel, expression, sustain and pitch bend on any channel of the event bus.
    tresult PLUGIN_API getMidiControllerAssignment(Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                   Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                   ParamID& id) override;

    // The surface's edits. [ui thread]
    void markStateDirty() override;
    void beginParamEdit(std::uint32_t id) override;
    void performParamEdit(std::uint32_t id, float value) override;
    void endParamEdit(std::uint32_t id) override;

    Engine engine;
};

} // namespace lake
