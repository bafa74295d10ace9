/*
 * Keeps the list of classes a module offers and creates instances of them on request. Registration
 * stores a class record with its create function and context; the info calls read that list by
 * index, and createInstance searches it by class id. Eight-bit registrations are also kept in
 * 16-bit form, so id lookups and getClassInfoUnicode use the same record for both kinds.
 */
#include "vst3/pluginfactory.h"

#include <new>

namespace Steinberg {

IPluginFactory* gPluginFactory = nullptr;

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : factoryInfo(info) {}

CPluginFactory::~CPluginFactory() {
    // Clears the global only while it still points here, so destroying one factory leaves a
    // different one in place.
    if (gPluginFactory == static_cast<IPluginFactory*>(this))
        gPluginFactory = nullptr;
}

bool CPluginFactory::addEntry(const ClassEntry& entry) {
    try {
        classes.push_back(entry);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CPluginFactory::registerClass(const PClassInfo* info, CreateFunc createFunc, void* context) {
    if (!info || !createFunc)
        return false;
    PClassInfo2 info2;
    // The short record is copied over the start of the longer one, which relies on PClassInfo2
    // beginning with the same fields in the same layout.
    std::memcpy(static_cast<void*>(&info2), info, sizeof(PClassInfo));
    return registerClass(&info2, createFunc, context);
}

bool CPluginFactory::registerClass(const PClassInfo2* info, CreateFunc createFunc, void* context) {
    if (!info || !createFunc)
        return false;
    ClassEntry entry;
    entry.info8 = *info;
    entry.info16.fromAscii(*info);
    entry.createFunc = createFunc;
    entry.context = context;
    entry.isUnicode = false;
    return addEntry(entry);
}

bool CPluginFactory::registerClass(const PClassInfoW* info, CreateFunc createFunc, void* context) {
    if (!info || !createFunc)
        return false;
    ClassEntry entry;
    // info8 isn't filled for this kind; isUnicode makes the 8-bit getters return a zeroed record
    // and kResultFalse instead.
    entry.info16 = *info;
    entry.createFunc = createFunc;
    entry.context = context;
    entry.isUnicode = true;
    return addEntry(entry);
}

bool CPluginFactory::isClassRegistered(const char8* cid) const {
    for (const ClassEntry& c : classes)
        if (cid && std::memcmp(c.info16.cid, cid, sizeof(TUID)) == 0)
            return true;
    return false;
}

tresult PLUGIN_API CPluginFactory::queryInterface(const TUID iid, void** obj) {
    if (!obj)
        return kInvalidArgument;
    if (IPluginFactory::iid.matches(iid) || IPluginFactory2::iid.matches(iid) || IPluginFactory3::iid.matches(iid) ||
        FUnknown::iid.matches(iid)) {
        // This reference belongs to the caller, who must release it.
        addRef();
        *obj = static_cast<IPluginFactory3*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API CPluginFactory::addRef() { return static_cast<uint32>(refCount.fetch_add(1) + 1); }

uint32 PLUGIN_API CPluginFactory::release() {
    // The decision rests on the value returned by the atomic step; reading refCount again could
    // see another thread's change and let two threads both delete.
    int32 count = refCount.fetch_sub(1) - 1;
    if (count == 0) {
        delete this;
        return 0;
    }
    return static_cast<uint32>(count);
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info) {
    if (info)
        *info = factoryInfo;
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info) {
    if (!info || index < 0 || index >= countClasses())
        return kInvalidArgument;
    const ClassEntry& c = classes[static_cast<std::size_t>(index)];
    if (c.isUnicode) {
        std::memset(static_cast<void*>(info), 0, sizeof(PClassInfo));
        return kResultFalse;
    }
    std::memcpy(static_cast<void*>(info), &c.info8, sizeof(PClassInfo));
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info) {
    if (!info || index < 0 || index >= countClasses())
        return kInvalidArgument;
    const ClassEntry& c = classes[static_cast<std::size_t>(index)];
    if (c.isUnicode) {
        std::memset(static_cast<void*>(info), 0, sizeof(PClassInfo2));
        return kResultFalse;
    }
    *info = c.info8;
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info) {
    if (!info || index < 0 || index >= countClasses())
        return kInvalidArgument;
    *info = classes[static_cast<std::size_t>(index)].info16;
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString iid, void** obj) {
    if (!obj)
        return kInvalidArgument;
    *obj = nullptr;
    if (!cid || !iid)
        return kInvalidArgument;
    for (const ClassEntry& c : classes) {
        // cid and iid are declared as strings but hold raw 16-byte ids that may contain zero
        // bytes, hence a comparison over a fixed size.
        if (std::memcmp(c.info16.cid, cid, sizeof(TUID)) != 0)
            continue;
        FUnknown* instance = nullptr;
        // Exceptions must not cross the binary interface into the host, so they become result
        // codes.
        try {
            instance = c.createFunc(c.context);
        } catch (const std::bad_alloc&) {
            return kOutOfMemory;
        } catch (...) {
            return kInternalError;
        }
        if (!instance)
            return kNoInterface;
        // createFunc hands over one reference and a successful query adds the caller's. Dropping
        // the first leaves just the caller's; after a failed query the release below keeps the
        // object from leaking.
        if (instance->queryInterface(iid, obj) == kResultOk) {
            instance->release();
            return kResultOk;
        }
        instance->release();
        *obj = nullptr;
        return kNoInterface;
    }
    return kNoInterface;
}

} // namespace Steinberg
