// The root of the VST 3 object model as seen by a host on 64-bit Windows: fixed-width
// types, result codes, 16-byte identifiers and FUnknown. Our own declarations, laid out to
// match what hosts compiled against the official interfaces expect.
#pragma once

#include <cstdint>
#include <cstring>

// Interface methods use the platform's COM calling convention. On x86_64 the keyword is
// ignored (there is one convention), but keeping it documents the contract.
#if defined(_WIN32)
#define PLUGIN_API __stdcall
#else
#define PLUGIN_API
#endif

namespace Steinberg {

using int8 = char;
using uint8 = std::uint8_t;
using uchar = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using tresult = int32;
using TBool = uint8;
using char8 = char;
using char16 = char16_t;
using tchar = char16;
using TSize = int64;
using TPtrInt = uint64;
using UCoord = int32;
using FIDString = const char8*;
using TUID = char[16];

static_assert(sizeof(TBool) == 1 && sizeof(char16) == 2 && sizeof(TUID) == 16);

// On Windows the result codes are the COM HRESULT values.
enum : tresult {
    kResultOk = 0,
    kResultTrue = 0,
    kResultFalse = 1,
    kNoInterface = static_cast<tresult>(0x80004002u),
    kNotImplemented = static_cast<tresult>(0x80004001u),
    kInternalError = static_cast<tresult>(0x80004005u),
    kNotInitialized = static_cast<tresult>(0x8000FFFFu),
    kInvalidArgument = static_cast<tresult>(0x80070057u),
    kOutOfMemory = static_cast<tresult>(0x8007000Eu),
};

// A 16-byte identifier written as four 32-bit numbers. In memory it is a Windows GUID:
// Data1 = l1 (little-endian), Data2 = high half of l2, Data3 = low half of l2, then l3 and
// l4 in big-endian order.
struct FUID {
    char8 data[16];

    constexpr FUID(uint32 l1, uint32 l2, uint32 l3, uint32 l4)
        : data{byte(l1, 0), byte(l1, 8), byte(l1, 16), byte(l1, 24),
               byte(l2, 16), byte(l2, 24), byte(l2, 0), byte(l2, 8),
               byte(l3, 24), byte(l3, 16), byte(l3, 8), byte(l3, 0),
               byte(l4, 24), byte(l4, 16), byte(l4, 8), byte(l4, 0)} {}

    constexpr operator const char8*() const { return data; }

    // Identifiers are compared byte by byte over all 16 bytes.
    bool matches(const char8* other) const { return other && std::memcmp(data, other, 16) == 0; }

private:
    static constexpr char8 byte(uint32 value, int shift) {
        return static_cast<char8>(static_cast<uint8>(value >> shift));
    }
};
static_assert(sizeof(FUID) == 16);

// Every interface: pure virtual methods only, no data, no virtual destructor and no
// overloads, so that the vtable is the same whichever compiler built the host.
class FUnknown {
public:
    virtual tresult PLUGIN_API queryInterface(const TUID iid, void** obj) = 0;  // slot 0
    virtual uint32 PLUGIN_API addRef() = 0;                                      // slot 1
    virtual uint32 PLUGIN_API release() = 0;                                     // slot 2

    static constexpr FUID iid{0x00000000, 0x00000000, 0xC0000000, 0x00000046};
};

} // namespace Steinberg
