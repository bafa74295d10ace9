/*
 * Implements the processor half of a combined plug-in object on top of the edit controller it
 * inherits from. Four bus lists, one for each pairing of audio or event with input or output, are
 * filled by the add methods; bus queries and activation find the right list through getBusList. An
 * index outside a list gives a null bus, which these calls report as kInvalidArgument. terminate
 * empties parameters and buses before the base class shuts down. queryInterface presents both
 * halves as one object.
 */
#include "vst3/singlecomponenteffect.h"

#include <memory>

namespace Steinberg::Vst {

SingleComponentEffect::SingleComponentEffect() {
    processSetup.processMode = kRealtime;
    processSetup.symbolicSampleSize = kSample32;
    processSetup.maxSamplesPerBlock = 1024;
    processSetup.sampleRate = 44100.0;
}

tresult PLUGIN_API SingleComponentEffect::initialize(FUnknown* context) {
    return EditControllerEx1::initialize(context);
}

tresult PLUGIN_API SingleComponentEffect::terminate() {
    parameters.removeAll();
    removeAllBusses();
    return EditControllerEx1::terminate();
}

// Null for a media type other than audio or event, so callers that pass on the host's type must
// check the list before using it.
BusList* SingleComponentEffect::getBusList(MediaType type, BusDirection dir) {
    // Any direction other than kInput selects the outputs.
    if (type == kAudio)
        return dir == kInput ? &audioInputs : &audioOutputs;
    if (type == kEvent)
        return dir == kInput ? &eventInputs : &eventOutputs;
    return nullptr;
}

int32 PLUGIN_API SingleComponentEffect::getBusCount(MediaType type, BusDirection dir) {
    BusList* list = getBusList(type, dir);
    return list ? list->count() : 0;
}

tresult PLUGIN_API SingleComponentEffect::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& info) {
    BusList* list = getBusList(type, dir);
    Bus* bus = list ? list->at(index) : nullptr;
    if (!bus)
        return kInvalidArgument;
    info.mediaType = type;
    info.direction = dir;
    bus->getInfo(info);
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::activateBus(MediaType type, BusDirection dir, int32 index, TBool state) {
    BusList* list = getBusList(type, dir);
    Bus* bus = list ? list->at(index) : nullptr;
    if (!bus)
        return kInvalidArgument;
    bus->setActive(state != 0);
    return kResultTrue;
}

// All checks run before the first change, so a refused call leaves the buses as they were. Fewer
// arrangements than declared buses are accepted and the rest keep theirs: with two inputs declared
// and numIns 1, only input 0 changes.
tresult PLUGIN_API SingleComponentEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                             SpeakerArrangement* outputs, int32 numOuts) {
    if (numIns < 0 || numOuts < 0)
        return kInvalidArgument;
    // Asking for more buses than declared is a refusal rather than a bad argument, and it is
    // reported first even when an array pointer is null.
    if (numIns > audioInputs.count() || numOuts > audioOutputs.count())
        return kResultFalse;
    if ((numIns > 0 && !inputs) || (numOuts > 0 && !outputs))
        return kInvalidArgument;
    // The downcast is unchecked, so the audio lists must hold nothing but AudioBus objects, as
    // addAudioInput and addAudioOutput create them.
    for (int32 i = 0; i < numIns; ++i)
        static_cast<AudioBus*>(audioInputs.at(i))->setArrangement(inputs[i]);
    for (int32 i = 0; i < numOuts; ++i)
        static_cast<AudioBus*>(audioOutputs.at(i))->setArrangement(outputs[i]);
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) {
    BusList* list = getBusList(kAudio, dir);
    // The list needs no null check here: kAudio yields one for either direction.
    Bus* bus = list->at(index);
    if (!bus)
        return kInvalidArgument;
    arr = static_cast<AudioBus*>(bus)->getArrangement();
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::canProcessSampleSize(int32 symbolicSampleSize) {
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::setupProcessing(ProcessSetup& setup) {
    // A virtual call: a subclass that also accepts kSample64 in canProcessSampleSize widens this
    // method with it. On refusal the previous setup stays in force.
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
        return kResultFalse;
    processSetup = setup;
    return kResultOk;
}

// Unmatched ids go straight to FObject and not through the edit controller, so a controller
// interface that hosts should find has to be listed here as well.
tresult PLUGIN_API SingleComponentEffect::queryInterface(const TUID iid, void** obj) {
    if (!obj)
        return kInvalidArgument;
    // The two halves live in one object, so there is nothing to connect.
    if (IConnectionPoint::iid.matches(iid)) {
        *obj = nullptr;
        return kNoInterface;
    }
    if (IComponent::iid.matches(iid))
        return answerQuery<IComponent>(this, obj);
    if (IAudioProcessor::iid.matches(iid))
        return answerQuery<IAudioProcessor>(this, obj);
    if (IProcessContextRequirements::iid.matches(iid))
        return answerQuery<IProcessContextRequirements>(this, obj);
    if (IUnitInfo::iid.matches(iid))
        return answerQuery<IUnitInfo>(this, obj);
    if (IEditController::iid.matches(iid))
        return answerQuery<IEditController>(this, obj);
    if (IEditController2::iid.matches(iid))
        return answerQuery<IEditController2>(this, obj);
    // Component and controller each bring in IPluginBase, so a plain conversion would be
    // ambiguous; the cast picks one path and gives the same pointer on every query.
    if (IPluginBase::iid.matches(iid))
        return answerQuery<IPluginBase>(static_cast<ComponentBase*>(this), obj);
    return FObject::queryInterface(iid, obj);
}

// The list takes ownership of the new bus. The returned pointer is borrowed and must not be used
// once the buses are removed, which terminate also does.
AudioBus* SingleComponentEffect::addAudioInput(const TChar* name, SpeakerArrangement arr, BusType busType,
                                               int32 flags) {
    return static_cast<AudioBus*>(audioInputs.add(std::make_unique<AudioBus>(name, busType, flags, arr)));
}

AudioBus* SingleComponentEffect::addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType busType,
                                                int32 flags) {
    return static_cast<AudioBus*>(audioOutputs.add(std::make_unique<AudioBus>(name, busType, flags, arr)));
}

EventBus* SingleComponentEffect::addEventInput(const TChar* name, int32 channels, BusType busType, int32 flags) {
    return static_cast<EventBus*>(eventInputs.add(std::make_unique<EventBus>(name, busType, flags, channels)));
}

EventBus* SingleComponentEffect::addEventOutput(const TChar* name, int32 channels, BusType busType, int32 flags) {
    return static_cast<EventBus*>(eventOutputs.add(std::make_unique<EventBus>(name, busType, flags, channels)));
}

void SingleComponentEffect::removeAudioBusses() {
    audioInputs.clear();
    audioOutputs.clear();
}

void SingleComponentEffect::removeEventBusses() {
    eventInputs.clear();
    eventOutputs.clear();
}

void SingleComponentEffect::removeAllBusses() {
    removeAudioBusses();
    removeEventBusses();
}

} // namespace Steinberg::Vst
