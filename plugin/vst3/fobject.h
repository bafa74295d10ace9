// The base of the SDK-style helper objects: one atomic reference count and the identity
// that FUnknown queries answer with.
#pragma once

#include <atomic>

#include "vst3/funknown.h"

namespace Steinberg {

class IDependent : public FUnknown {
public:
    virtual void PLUGIN_API update(FUnknown* changedUnknown, int32 message) = 0;  // slot 3

    static constexpr FUID iid{0xF52B7AAE, 0xDE72416D, 0x8AF18ACE, 0x9DD7BD5E};
};

// Starts with one reference (the creator's); the release that brings the count to 0
// deletes the object. Queries for FUnknown and IDependent answer this, the first
// subobject, so every interface of a derived object agrees on one FUnknown.
class FObject : public IDependent {
public:
    FObject() = default;
    virtual ~FObject() = default;
    FObject(const FObject&) = delete;
    FObject& operator=(const FObject&) = delete;

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    uint32 PLUGIN_API addRef() override;
    uint32 PLUGIN_API release() override;
    void PLUGIN_API update(FUnknown*, int32) override {}

    FUnknown* unknownCast() { return static_cast<IDependent*>(this); }

protected:
    std::atomic<int32> refCount{1};
};

// Hands out one interface pointer of an object after a matching query: *obj := pointer,
// one reference added, kResultOk.
template <class Interface, class Object>
tresult answerQuery(Object* object, void** obj) {
    Interface* i = static_cast<Interface*>(object);
    i->addRef();
    *obj = i;
    return kResultOk;
}

} // namespace Steinberg
