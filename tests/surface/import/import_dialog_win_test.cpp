// Files dropped on the real window: a WM_DROPFILES message with a DROPFILES block, as the
// shell sends it. One file on the water is imported and the radio goes to the drop point;
// two files, or one on the sky, give their status texts and start nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/radio/tape.h"
#include "render/layout.h"
#include "surface/win_surface.h"
#include "tests/surface/import/audio_file_builder.h"
#include "tests/surface/win_test_support.h"

namespace {

using lake::test::windowsAvailable;

// A drop handle as the shell makes it: the point in client pixels and the wide paths.
HDROP makeDrop(POINT at, const std::vector<std::wstring>& paths) {
    std::size_t chars = 1;
    for (const auto& p : paths) chars += p.size() + 1;
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->pt = at;
    drop->fNC = FALSE;
    drop->fWide = TRUE;
    auto* text = reinterpret_cast<wchar_t*>(drop + 1);
    for (const auto& p : paths) {
        std::memcpy(text, p.c_str(), (p.size() + 1) * sizeof(wchar_t));
        text += p.size() + 1;
    }
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

class ImportDrop : public ::testing::Test {
protected:
    void SetUp() override {
        if (!windowsAvailable())
            GTEST_SKIP() << "no window station: run under a display";
        engine = std::make_unique<lake::Engine>();
        surface = std::make_unique<lake::WinSurface>();
        ASSERT_TRUE(surface->create(engine.get(), nullptr, nullptr, 1200, 836)); // the canvas twice
    }
    void drop(POINT at, const std::vector<std::wstring>& paths) {
        SendMessageW(surface->hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop(at, paths)), 0);
    }

    std::unique_ptr<lake::Engine> engine;
    std::unique_ptr<lake::WinSurface> surface;
};

TEST_F(ImportDrop, OneFileOnTheWaterBecomesTheRadiosSound) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "kesp drop test.aiff";
    lake::test::AudioFileSpec s;
    s.container = lake::test::Container::Aiff;
    s.rate = 44100;
    s.frames = 22050;
    const lake::test::Bytes file = lake::test::buildAudioFile(s);
    std::FILE* f = _wfopen(path.wstring().c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);

    engine->params[lake::ParamId::RadioOn] = 1.0f; // a drop moves even a playing radio
    drop(POINT{800, 500}, {path.wstring()});
    EXPECT_EQ(surface->ui.pointerX, 400);
    EXPECT_EQ(surface->ui.pointerY, 250);
    EXPECT_EQ(surface->ui.statusText, "RADIO  /  ANALYZING SAMPLE");
    ASSERT_TRUE(surface->pendingLoad.valid());
    surface->pendingLoad.wait();
    SendMessageW(surface->hwnd, WM_TIMER, 1, 0);
    EXPECT_FALSE(surface->pendingLoad.valid());
    EXPECT_EQ(surface->ui.statusText, "SAMPLE READY   /   TURN UP FOG TO BLEND IN GRAINS");
    const std::shared_ptr<lake::Tape> tape = engine->getTape();
    ASSERT_TRUE(tape);
    EXPECT_EQ(tape->name, "KESP DROP TEST");
    EXPECT_EQ(tape->samples.size(), 24000u);
    EXPECT_EQ(engine->params[lake::ParamId::RadioPan], lake::canvasToLakeU(400));
    EXPECT_EQ(engine->params[lake::ParamId::RadioProximity], lake::canvasToLakeV(250));
    EXPECT_EQ(surface->ui.selectedObject, 10);
    std::filesystem::remove(path);
}

TEST_F(ImportDrop, TwoFilesOrTheSkyStartNothing) {
    drop(POINT{800, 500}, {L"C:\\a.wav", L"C:\\b.wav"});
    EXPECT_EQ(surface->ui.statusText, "DROP ONE AUDIO FILE");
    EXPECT_FALSE(surface->pendingLoad.valid());
    drop(POINT{800, 100}, {L"C:\\a.wav"}); // canvas row 50: the sky
    EXPECT_EQ(surface->ui.statusText, "DROP A WAV OR AIFF ON THE WATER");
    EXPECT_EQ(surface->ui.pointerY, 50);
    EXPECT_FALSE(surface->pendingLoad.valid());
}

} // namespace
