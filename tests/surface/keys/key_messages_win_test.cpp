// The window's key, focus and MIDI messages: in the standalone program they play the engine
// through the event ring; in the plug-in they go to the default procedure and post nothing.
#include <windows.h>
#include <mmsystem.h>

#include "surface/win_surface.h"
#include "tests/surface/keys/keys_fixture.h"
#include "tests/surface/win_test_support.h"

namespace lake::test {
namespace {

class KeyMessages : public KeysFixture {
protected:
    void SetUp() override {
        if (!windowsAvailable())
            GTEST_SKIP() << "no window station: run under a display";
    }
    void TearDown() override { drainMessages(); }
};

TEST_F(KeyMessages, TheStandaloneWindowPlaysKeysAndMidi) {
    WinSurface window;
    ASSERT_TRUE(window.create(engine.get(), nullptr, nullptr, 900, 627));

    EXPECT_EQ(SendMessageW(window.hwnd, WM_KEYDOWN, 'A', 0x001E0001), 0);
    // The auto-repeat of a held key: bit 30 says it was down already.
    EXPECT_EQ(SendMessageW(window.hwnd, WM_KEYDOWN, 'A', 0x401E0001), 0);
    SendMessageW(window.hwnd, WM_KEYDOWN, 'Y', 0x00150001);
    EXPECT_EQ(drain(), (std::vector<NoteEvent>{noteOn(50, 1000, 0.82f), noteOn(58, 1008, 0.82f)}));

    // A word that is no virtual-key code, though its low bits spell 'S'.
    SendMessageW(window.hwnd, WM_KEYDOWN, static_cast<WPARAM>(0x100000053ull), 0);
    EXPECT_TRUE(drain().empty());

    SendMessageW(window.hwnd, WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(drain(), (std::vector<NoteEvent>{noteOff(50, 1000), noteOff(58, 1008)}));
    SendMessageW(window.hwnd, WM_KEYUP, 'A', static_cast<LPARAM>(0xC01E0001u));
    EXPECT_TRUE(drain().empty());

    EXPECT_EQ(SendMessageW(window.hwnd, MM_MIM_DATA, 0, 0x00643C93), 0);
    SendMessageW(window.hwnd, MM_MIM_DATA, 0, 0x00003C93);
    SendMessageW(window.hwnd, MM_MIM_DATA, 0, 0x004000E0);
    EXPECT_EQ(drain(), (std::vector<NoteEvent>{noteOn(60, 444, 100.0f / 127.0f), noteOff(60, 444)}));
    EXPECT_EQ(engine->params[ParamId::PitchBend], 8192.0f / 16383.0f);

    engine->resetRequest.store(0);
    SendMessageW(window.hwnd, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0010001u));
    EXPECT_EQ(engine->resetRequest.load(), 1);
}

TEST_F(KeyMessages, ThePlugInWindowLeavesThemToTheHost) {
    HWND parent = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP, -3000, -3000, 700, 500, nullptr, nullptr, nullptr,
                                  nullptr);
    ASSERT_NE(parent, nullptr);
    NullSink sink;
    {
        WinSurface view;
        ASSERT_TRUE(view.create(engine.get(), &sink, parent, 600, 418));
        const Params before = engine->params;
        SendMessageW(view.hwnd, WM_KEYDOWN, 'A', 0x001E0001);
        SendMessageW(view.hwnd, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        SendMessageW(view.hwnd, MM_MIM_DATA, 0, 0x00643C90);
        SendMessageW(view.hwnd, MM_MIM_DATA, 0, 0x007F01B0);
        SendMessageW(view.hwnd, WM_KILLFOCUS, 0, 0);
        EXPECT_TRUE(drain().empty());
        EXPECT_EQ(view.keyDown[0], 0);
        EXPECT_EQ(engine->resetRequest.load(), 0);
        EXPECT_TRUE(blockUnchanged(before));
    }
    DestroyWindow(parent);
}

} // namespace
} // namespace lake::test
