// The module's factory interfaces, the records it fills for the host, and IPluginBase.
#pragma once

#include <cstddef>

#include "vst3/funknown.h"

namespace Steinberg {

// The slot numbers follow declaration order after FUnknown's three methods, so reordering or
// inserting a method would make a host call the wrong one.
class IPluginBase : public FUnknown {
public:
    virtual tresult PLUGIN_API initialize(FUnknown* context) = 0;  // slot 3
    virtual tresult PLUGIN_API terminate() = 0;                    // slot 4

    static constexpr FUID iid{0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625};
};

// Fixed 8-bit text fields are filled like strncpy: zero-padded, no terminator when full.
void strncpy8(char8* dest, const char8* source, std::size_t size);
// 8-bit to UTF-16 for the Unicode class record: each char converted as a (signed) integer,
// zero-filled, and at most size - 1 characters, so the last element is always 0.
void str8ToStr16(char16* dest, const char8* source, std::size_t size);

// A plain record shared with the host by memory layout: text fields of 64, 256 and 128 bytes, then
// the flags.
struct PFactoryInfo {
    // Separate bits that may be combined; the value 1 << 2 is not assigned here.
    enum FactoryFlags : int32 {
        kNoFlags = 0,
        kClassesDiscardable = 1 << 0,
        kLicenseCheck = 1 << 1,
        kComponentNonDiscardable = 1 << 3,
        kUnicode = 1 << 4,
    };
    static constexpr int kNameSize = 64;
    static constexpr int kURLSize = 256;
    static constexpr int kEmailSize = 128;

    char8 vendor[kNameSize];
    char8 url[kURLSize];
    char8 email[kEmailSize];
    int32 flags;

    // Clearing the whole object with memset works because it holds only character arrays and an
    // integer; a virtual method or a member with its own constructor would be overwritten.
    PFactoryInfo() { std::memset(this, 0, sizeof(*this)); }
    // The factory's texts are UTF-16 capable, so kUnicode is always set.
    PFactoryInfo(const char8* vendorText, const char8* urlText, const char8* emailText, int32 flagBits) {
        std::memset(this, 0, sizeof(*this));
        // A text of 64 or more characters fills the field and leaves no terminator, so readers
        // must stop at the field size.
        strncpy8(vendor, vendorText, kNameSize);
        strncpy8(url, urlText, kURLSize);
        strncpy8(email, emailText, kEmailSize);
        // For example, kLicenseCheck (2) is stored as 2 | 16 = 18.
        flags = flagBits | kUnicode;
    }
};
// The host reads these fields by offset, so a changed size or order must fail the build: 64 + 256
// = 320, + 128 = 448, + 4 for flags = 452.
static_assert(sizeof(PFactoryInfo) == 452 && alignof(PFactoryInfo) == 4);
static_assert(offsetof(PFactoryInfo, url) == 64 && offsetof(PFactoryInfo, email) == 320 &&
              offsetof(PFactoryInfo, flags) == 448);

// The basic class record, one per class index: a 16-byte id, the cardinality, and two 8-bit texts.
struct PClassInfo {
    enum ClassCardinality : int32 { kManyInstances = 0x7FFFFFFF };
    static constexpr int kCategorySize = 32;
    static constexpr int kNameSize = 64;

    TUID cid;
    int32 cardinality;
    char8 category[kCategorySize];
    char8 name[kNameSize];

    PClassInfo() { std::memset(this, 0, sizeof(*this)); }
};
// 16 + 4 + 32 + 64 = 116 bytes, with no padding.
static_assert(sizeof(PClassInfo) == 116 && alignof(PClassInfo) == 4);
static_assert(offsetof(PClassInfo, cardinality) == 16 && offsetof(PClassInfo, category) == 20 &&
              offsetof(PClassInfo, name) == 52);

// Repeats PClassInfo's fields at the same offsets and appends its own from byte 116, which is
// PClassInfo's full size.
struct PClassInfo2 {
    static constexpr int kVendorSize = 64;
    static constexpr int kVersionSize = 64;
    static constexpr int kSubCategoriesSize = 128;

    TUID cid;
    int32 cardinality;
    char8 category[PClassInfo::kCategorySize];
    char8 name[PClassInfo::kNameSize];
    uint32 classFlags;
    char8 subCategories[kSubCategoriesSize];
    char8 vendor[kVendorSize];
    char8 version[kVersionSize];
    char8 sdkVersion[kVersionSize];

    PClassInfo2() { std::memset(this, 0, sizeof(*this)); }
    PClassInfo2(const TUID classId, int32 cardinalityValue, const char8* categoryText,
                const char8* nameText, int32 flags, const char8* subCategoriesText,
                const char8* vendorText, const char8* versionText, const char8* sdkVersionText) {
        std::memset(this, 0, sizeof(*this));
        // The size is taken from TUID because classId, an array parameter, is really a pointer,
        // and sizeof(classId) would give the pointer's size.
        std::memcpy(cid, classId, sizeof(TUID));
        cardinality = cardinalityValue;
        strncpy8(category, categoryText, PClassInfo::kCategorySize);
        strncpy8(name, nameText, PClassInfo::kNameSize);
        // The cast keeps the bit pattern, so a flag in the top bit survives.
        classFlags = static_cast<uint32>(flags);
        strncpy8(subCategories, subCategoriesText, kSubCategoriesSize);
        strncpy8(vendor, vendorText, kVendorSize);
        strncpy8(version, versionText, kVersionSize);
        strncpy8(sdkVersion, sdkVersionText, kVersionSize);
    }
};
// From classFlags at 116: + 4 = 120, + 128 = 248, then three 64-byte texts at 248, 312 and 376 end
// at 440.
static_assert(sizeof(PClassInfo2) == 440 && alignof(PClassInfo2) == 4);
static_assert(offsetof(PClassInfo2, classFlags) == 116 && offsetof(PClassInfo2, subCategories) == 120 &&
              offsetof(PClassInfo2, vendor) == 248 && offsetof(PClassInfo2, version) == 312 &&
              offsetof(PClassInfo2, sdkVersion) == 376);

// The UTF-16 form of PClassInfo2. Only name, vendor, version and sdkVersion widen to char16;
// category and subCategories stay 8-bit.
struct PClassInfoW {
    TUID cid;
    int32 cardinality;
    char8 category[PClassInfo::kCategorySize];
    char16 name[PClassInfo::kNameSize];
    uint32 classFlags;
    char8 subCategories[PClassInfo2::kSubCategoriesSize];
    char16 vendor[PClassInfo2::kVendorSize];
    char16 version[PClassInfo2::kVersionSize];
    char16 sdkVersion[PClassInfo2::kVersionSize];

    PClassInfoW() { std::memset(this, 0, sizeof(*this)); }
    // Rebuilds the record from its 8-bit form, discarding earlier contents. The 8-bit fields may
    // arrive full and unterminated, so both copy helpers are bounded by the field size.
    void fromAscii(const PClassInfo2& ci) {
        std::memset(this, 0, sizeof(*this));
        std::memcpy(cid, ci.cid, sizeof(TUID));
        cardinality = ci.cardinality;
        strncpy8(category, ci.category, PClassInfo::kCategorySize);
        // The size counts characters, not bytes: 64 here for a 128-byte field. A name filling all
        // 64 characters loses its last one to the terminator.
        str8ToStr16(name, ci.name, PClassInfo::kNameSize);
        classFlags = ci.classFlags;
        strncpy8(subCategories, ci.subCategories, PClassInfo2::kSubCategoriesSize);
        str8ToStr16(vendor, ci.vendor, PClassInfo2::kVendorSize);
        str8ToStr16(version, ci.version, PClassInfo2::kVersionSize);
        str8ToStr16(sdkVersion, ci.sdkVersion, PClassInfo2::kVersionSize);
    }
};
// The widened name takes 128 bytes, so classFlags moves from 116 to 52 + 128 = 180; the last text
// starts at 568 and ends at 568 + 128 = 696.
static_assert(sizeof(PClassInfoW) == 696 && alignof(PClassInfoW) == 4);
static_assert(offsetof(PClassInfoW, name) == 52 && offsetof(PClassInfoW, classFlags) == 180 &&
              offsetof(PClassInfoW, subCategories) == 184 && offsetof(PClassInfoW, vendor) == 312 &&
              offsetof(PClassInfoW, version) == 440 && offsetof(PClassInfoW, sdkVersion) == 568);

// The base factory: a host counts the classes, reads a record by index, then creates an instance
// by class id.
class IPluginFactory : public FUnknown {
public:
    virtual tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) = 0;                    // slot 3
    virtual int32 PLUGIN_API countClasses() = 0;                                          // slot 4
    virtual tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) = 0;           // slot 5
    // In VST 3 both ids are 16 raw bytes despite the string type; they may contain zeros, so
    // compare them with FUID::matches and not as text.
    virtual tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) = 0; // slot 6

    static constexpr FUID iid{0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F};
};

// Adds its method after the inherited ones, so slots 3 to 6 stay put and the same pointer still
// serves as an IPluginFactory.
class IPluginFactory2 : public IPluginFactory {
public:
    virtual tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) = 0;  // slot 7

    static constexpr FUID iid{0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB};
};

// Extends the chain the same way with slots 8 and 9. It has its own iid, so the queryInterface of
// an implementing factory must answer all three factory ids.
class IPluginFactory3 : public IPluginFactory2 {
public:
    virtual tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;  // slot 8
    virtual tresult PLUGIN_API setHostContext(FUnknown* context) = 0;                  // slot 9

    static constexpr FUID iid{0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931};
};

} // namespace Steinberg
