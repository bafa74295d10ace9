// The layer's identifiers against the bytes hosts compare, and the text fields' copies.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "vst3/fobject.h"
#include "vst3/ibstream.h"
#include "vst3/iplugview.h"
#include "vst3/ivstaudioprocessor.h"
#include "vst3/ivstcomponent.h"
#include "vst3/ivsteditcontroller.h"
#include "vst3/ivstevents.h"
#include "vst3/ivstmessage.h"
#include "vst3/ivstparameterchanges.h"
#include "vst3/ivstunits.h"
#include "vst3/ustring.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

std::string hexBytes(const char8* data) {
    std::string s;
    char part[4];
    for (int i = 0; i < 16; ++i) {
        // Going through uint8 keeps a byte such as 0xE8 from being sign-extended to FFFFFFE8. part
        // holds a space, two digits and the terminator, exactly four.
        std::snprintf(part, sizeof part, i ? " %02X" : "%02X", static_cast<unsigned>(static_cast<uint8>(data[i])));
        s += part;
    }
    return s;
}

TEST(Vst3Identifiers, FourNumbersLayOutAsAWindowsGuid) {
    // The first number is stored lowest byte first, the second as two 16-bit halves, each lowest
    // byte first (9ABC as BC 9A, DEF0 as F0 DE), and the last two highest byte first. Another
    // order would still match within the plug-in, but no host would recognise the ids.
    constexpr FUID example{0x12345678, 0x9ABCDEF0, 0x11223344, 0x55667788};
    EXPECT_EQ(hexBytes(example), "78 56 34 12 BC 9A F0 DE 11 22 33 44 55 66 77 88");
}

TEST(Vst3Identifiers, EveryInterfaceHasTheBytesHostsCompare) {
    struct Case {
        const char* name;
        // A reference to the interface's own identifier, so the table checks the very object the
        // layer compares with.
        const FUID& iid;
        const char* bytes;
    } cases[] = {
        {"FUnknown", FUnknown::iid, "00 00 00 00 00 00 00 00 C0 00 00 00 00 00 00 46"},
        {"IPluginBase", IPluginBase::iid, "DB 8D 88 22 6E 15 AE 45 83 58 B3 48 08 19 06 25"},
        {"IPluginFactory", IPluginFactory::iid, "1C 81 4D 7A 11 52 1F 4A AE D9 D2 EE 0B 43 BF 9F"},
        {"IPluginFactory2", IPluginFactory2::iid, "50 B6 07 00 4B F2 0B 4C A4 64 ED B9 F0 0B 2A BB"},
        {"IPluginFactory3", IPluginFactory3::iid, "AB A2 55 45 23 C1 57 4E 9B 12 29 10 36 87 89 31"},
        {"IComponent", IComponent::iid, "31 FF 31 E8 D5 F2 01 43 92 8E BB EE 25 69 78 02"},
        {"IAudioProcessor", IAudioProcessor::iid, "99 3F 04 42 DA B7 3C 45 A5 69 E7 9D 9A AE C3 3D"},
        {"IProcessContextRequirements", IProcessContextRequirements::iid, "03 43 65 2A 76 EF 3D 4E 95 B5 FE 83 73 0E F6 D0"},
        {"IEditController", IEditController::iid, "E3 BB D7 DC 42 77 8D 44 A8 74 AA CC 97 9C 75 9E"},
        {"IEditController2", IEditController2::iid, "59 FE 4E 7F 20 F3 67 49 AC 27 A3 AE AF B6 30 38"},
        {"IMidiMapping", IMidiMapping::iid, "F7 F9 0F DF B7 49 69 46 B6 3A B7 32 7A DB F5 E5"},
        {"IUnitInfo", IUnitInfo::iid, "B5 D6 4B 3D 3A 91 D2 4F A8 86 E7 68 A5 EB 92 C1"},
        {"IConnectionPoint", IConnectionPoint::iid, "6F 15 A4 70 6E 6E 26 40 98 91 48 BF AA 60 D8 D1"},
        {"IMessage", IMessage::iid, "3B 03 6F 93 C0 C6 DB 47 BB 08 82 F8 13 C1 E6 13"},
        {"IAttributeList", IAttributeList::iid, "EB 0A 5F 1E 7F CC 33 45 A2 54 40 11 38 AD 5E E4"},
        {"IComponentHandler", IComponentHandler::iid, "A3 BE A0 93 D0 0B DB 45 8E 89 0B 0C C1 E4 6A C6"},
        {"IComponentHandler2", IComponentHandler2::iid, "B3 B4 40 F0 60 A3 EC 45 AB CD C0 45 B4 D5 A2 CC"},
        {"IBStream", IBStream::iid, "A2 6E BF C3 99 30 52 47 9B 6B F9 90 1E E3 3E 9B"},
        {"ISizeableStream", ISizeableStream::iid, "9E 54 F9 04 2F E0 6E 4E 87 E8 6A 87 47 F4 E1 7F"},
        {"IParameterChanges", IParameterChanges::iid, "63 96 77 A4 B6 0B 56 4A B4 43 84 A8 46 6F EB 9D"},
        {"IParamValueQueue", IParamValueQueue::iid, "18 3A 26 01 07 ED 6F 4F 98 C9 D3 56 46 86 F9 BA"},
        {"IEventList", IEventList::iid, "14 42 2C 3A 63 34 FE 49 B2 C4 F3 97 B9 69 5A 44"},
        {"IPlugView", IPlugView::iid, "07 25 C3 5B 60 D0 EA 49 A6 15 1B 52 2B 75 5B 29"},
        {"IPlugFrame", IPlugFrame::iid, "01 AF 7F 36 A9 AF 93 46 8D 4D A2 A0 ED 08 82 A3"},
        {"IDependent", IDependent::iid, "AE 7A 2B F5 72 DE 6D 41 8A F1 8A CE 9D D7 BD 5E"},
    };
    // The name is printed with a failure, as the bytes alone would not tell which row is wrong.
    for (const Case& c : cases)
        EXPECT_EQ(hexBytes(c.iid), c.bytes) << c.name;
}

TEST(Vst3Identifiers, MatchingComparesAllSixteenBytes) {
    char8 copy[16];
    std::memcpy(copy, IComponent::iid.data, 16);
    EXPECT_TRUE(IComponent::iid.matches(copy));
    // One changed bit in the last byte is enough to catch a comparison that stops early. A null
    // id, below, has to answer false instead of being read.
    copy[15] ^= 1;
    EXPECT_FALSE(IComponent::iid.matches(copy));
    EXPECT_FALSE(IComponent::iid.matches(nullptr));
}

TEST(Vst3Strings, EightBitFieldsAreZeroPaddedAndUnterminatedWhenFull) {
    char8 field[8];
    // Filled with x first, so that bytes the copy leaves alone would show. A short text is
    // followed by zeros to the end of the field; a text of 10 fills all 8 places and leaves no
    // terminator, which is why the field is read with its length.
    std::memset(field, 'x', sizeof field);
    strncpy8(field, "abc", sizeof field);
    EXPECT_EQ(std::string(field, 8), std::string("abc\0\0\0\0\0", 8));
    strncpy8(field, "abcdefghij", sizeof field);
    EXPECT_EQ(std::string(field, 8), "abcdefgh");
    // A null source acts as an empty text: the whole field becomes zero.
    strncpy8(field, nullptr, sizeof field);
    EXPECT_EQ(std::string(field, 8), std::string(8, '\0'));
}

TEST(Vst3Strings, WideningForTheUnicodeClassRecordKeepsSizeMinusOneAndSignExtends) {
    char16 field[4];
    // Size 4 keeps three characters and a zero, unlike the 8-bit copy, which may fill its whole
    // field.
    str8ToStr16(field, "abcdef", 4);
    EXPECT_EQ(std::u16string(field, 4), std::u16string(u"abc\0", 4));
    // 0xE9 is negative as a signed char, and widening carries the sign into the upper byte:
    // 0xFFE9, not 0x00E9.
    const char8 high[] = {static_cast<char8>(0xE9), 0};
    str8ToStr16(field, high, 4);
    EXPECT_EQ(field[0], static_cast<char16>(0xFFE9));  // char is signed on Windows compilers
    EXPECT_EQ(field[1], 0);
}

TEST(Vst3Strings, Utf16AssignAlwaysEndsTheBuffer) {
    char16 buffer[4];
    assign16(buffer, u"abcdef", 4);
    EXPECT_EQ(std::u16string(buffer), u"abc");
    // The second text is shorter than what the buffer holds, so its terminator has to land right
    // behind it, or the old c would follow.
    assign16(buffer, u"ab", 4);
    EXPECT_EQ(std::u16string(buffer), u"ab");
}

TEST(Vst3Strings, NumbersAreReadOnlyWhenDigitsArePresent) {
    // A number counts when it stands at the start, after blanks at most, and what follows it is
    // ignored. "nan" has no digits and 1e999 is beyond the range of a double, so both are refused.
    struct Case {
        const char16* text;
        bool ok;
        double value;
    } cases[] = {
        {u"12.5 dB", true, 12.5}, {u"  -3", true, -3.0}, {u"0.25", true, 0.25}, {u"1e2", true, 100.0},
        {u"On", false, 0.0},      {u"", false, 0.0},      {u"   ", false, 0.0}, {u"abc", false, 0.0},
        {u"-", false, 0.0},       {u"nan", false, 0.0},   {u"1e999", false, 0.0},
    };
    for (const Case& c : cases) {
        // No row expects -7.0, so it shows whether a refused text wrote to the result.
        double v = -7.0;
        EXPECT_EQ(scanDouble(c.text, v), c.ok) << std::string(c.text, c.text + length16(c.text, 64));
        EXPECT_EQ(v, c.ok ? c.value : -7.0);
    }
    int64 n = 0;
    EXPECT_TRUE(scanInt64(u"42 steps", n));
    EXPECT_EQ(n, 42);
    EXPECT_FALSE(scanInt64(u"x", n));
    double unused = 0.0;
    EXPECT_FALSE(scanDouble(nullptr, unused));
}

TEST(Vst3Strings, PrintingIsBoundedByTheBuffer) {
    String128 text;
    printTo128(text, "%.1f", 1e300);  // 302 digits: cut, never written past the buffer
    EXPECT_EQ(length16(text, 128), 127u);
    // The second print starts again at the front of the same buffer and ends its text there, so
    // nothing of the 127 earlier units shows.
    printTo128(text, "%d st", -24);
    EXPECT_EQ(std::u16string(text), u"-24 st");
}

} // namespace
