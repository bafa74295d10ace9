/*
 * Holds two counted references, the host's context and one connected peer, and gives each back
 * once. initialize and connect take them; terminate, disconnect or the destructor drops them. A
 * second context or peer is refused while one is held.
 */
#include "vst3/componentbase.h"

namespace Steinberg::Vst {

// After terminate both pointers are null; this covers an object released without it.
ComponentBase::~ComponentBase() {
    if (hostContext)
        hostContext->release();
    if (peerConnection)
        peerConnection->release();
}

tresult PLUGIN_API ComponentBase::initialize(FUnknown* context) {
    if (hasContext)
        return kResultFalse;
    hasContext = true;
    hostContext = context;
    if (hostContext)
        hostContext->addRef();
    return kResultOk;
}

tresult PLUGIN_API ComponentBase::terminate() {
    if (hostContext)
        hostContext->release();
    hostContext = nullptr;
    hasContext = false;
    if (IConnectionPoint* peer = peerConnection) {
        // Cleared before the peer is called: if the peer answers with disconnect on this object,
        // it finds no connection and the reference is not released twice. The local pointer keeps
        // the peer alive until its release below.
        peerConnection = nullptr;
        peer->disconnect(this);
        peer->release();
    }
    return kResultOk;
}

tresult PLUGIN_API ComponentBase::connect(IConnectionPoint* other) {
    if (!other)
        return kInvalidArgument;
    if (peerConnection)
        return kResultFalse;
    peerConnection = other;
    peerConnection->addRef();
    return kResultOk;
}

tresult PLUGIN_API ComponentBase::disconnect(IConnectionPoint* other) {
    if (!peerConnection || other != peerConnection)
        return kResultFalse;
    peerConnection->release();
    peerConnection = nullptr;
    return kResultOk;
}

tresult PLUGIN_API ComponentBase::notify(IMessage* message) { return message ? kResultFalse : kInvalidArgument; }

tresult PLUGIN_API ComponentBase::queryInterface(const TUID iid, void** obj) {
    if (!obj)
        return kInvalidArgument;
    if (IPluginBase::iid.matches(iid))
        return answerQuery<IPluginBase>(this, obj);
    if (IConnectionPoint::iid.matches(iid))
        return answerQuery<IConnectionPoint>(this, obj);
    return FObject::queryInterface(iid, obj);
}

} // namespace Steinberg::Vst
