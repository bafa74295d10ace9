// IPluginBase and IConnectionPoint for the helper objects: keeps the host's context from
// initialize to terminate, and a connected peer.
#pragma once

#include "vst3/fobject.h"
#include "vst3/ipluginbase.h"
#include "vst3/ivstmessage.h"

namespace Steinberg::Vst {

class ComponentBase : public FObject, public IPluginBase, public IConnectionPoint {
public:
    ComponentBase() = default;
    ~ComponentBase() override;

    // Keeps context (null accepted) with a reference of its own; kResultFalse when a
    // context is already held.
    tresult PLUGIN_API initialize(FUnknown* context) override;
    // Drops the context and disconnects from a peer; a later initialize works again.
    tresult PLUGIN_API terminate() override;

    tresult PLUGIN_API connect(IConnectionPoint* other) override;
    tresult PLUGIN_API disconnect(IConnectionPoint* other) override;
    // The object takes no messages: kInvalidArgument for null, else kResultFalse.
    tresult PLUGIN_API notify(IMessage* message) override;

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    uint32 PLUGIN_API addRef() override { return FObject::addRef(); }
    uint32 PLUGIN_API release() override { return FObject::release(); }

    FUnknown* getHostContext() const { return hostContext; }
    IConnectionPoint* getPeer() const { return peerConnection; }

protected:
    FUnknown* hostContext = nullptr;
    IConnectionPoint* peerConnection = nullptr;
    bool hasContext = false;  // a null context counts as held too
};

} // namespace Steinberg::Vst
