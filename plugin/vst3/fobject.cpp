#include "vst3/fobject.h"

namespace Steinberg {

tresult PLUGIN_API FObject::queryInterface(const TUID iid, void** obj) {
    if (!obj)
        return kInvalidArgument;
    if (FUnknown::iid.matches(iid) || IDependent::iid.matches(iid))
        return answerQuery<IDependent>(this, obj);
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API FObject::addRef() { return static_cast<uint32>(refCount.fetch_add(1) + 1); }

uint32 PLUGIN_API FObject::release() {
    int32 count = refCount.fetch_sub(1) - 1;
    if (count == 0) {
        // A large negative count marks the object as being destroyed, so that a stray
        // addRef/release pair from a destructor cannot delete it a second time.
        refCount.store(-1000);
        delete this;
        return 0;
    }
    return static_cast<uint32>(count);
}

} // namespace Steinberg
