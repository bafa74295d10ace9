// The module's class factory: the factory record, the registered classes in the three
// record forms hosts ask for, and instance creation.
#pragma once

#include <atomic>
#include <vector>

#include "vst3/ipluginbase.h"

namespace Steinberg {

class CPluginFactory : public IPluginFactory3 {
public:
    using CreateFunc = FUnknown* (*)(void* context);

    explicit CPluginFactory(const PFactoryInfo& info);
    // Clears the module-wide factory pointer when it points here.
    virtual ~CPluginFactory();
    CPluginFactory(const CPluginFactory&) = delete;
    CPluginFactory& operator=(const CPluginFactory&) = delete;

    // False for a null record or function, or when storage cannot grow. An 8-bit record
    // is also kept as its UTF-16 form; a UTF-16 record answers only getClassInfoUnicode.
    bool registerClass(const PClassInfo* info, CreateFunc createFunc, void* context = nullptr);
    bool registerClass(const PClassInfo2* info, CreateFunc createFunc, void* context = nullptr);
    bool registerClass(const PClassInfoW* info, CreateFunc createFunc, void* context = nullptr);
    bool isClassRegistered(const char8* cid) const;

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    uint32 PLUGIN_API addRef() override;
    uint32 PLUGIN_API release() override;

    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override;
    int32 PLUGIN_API countClasses() override { return static_cast<int32>(classes.size()); }
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) override;
    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) override;
    tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) override;
    // Creates class cid and answers its interface iid with one reference for the caller.
    // No class, no object or no such interface: *obj = null and kNoInterface.
    tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) override;
    tresult PLUGIN_API setHostContext(FUnknown*) override { return kNotImplemented; }

private:
    struct ClassEntry {
        PClassInfo2 info8;
        PClassInfoW info16;
        CreateFunc createFunc;
        void* context;
        bool isUnicode;
    };
    bool addEntry(const ClassEntry& entry);

    std::atomic<int32> refCount{1};
    PFactoryInfo factoryInfo;
    std::vector<ClassEntry> classes;
};

// The module's one factory while a host holds it; empty before the first GetPluginFactory
// and after the last release.
extern IPluginFactory* gPluginFactory;

} // namespace Steinberg
