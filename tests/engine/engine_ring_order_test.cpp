// The note-event ring delivers note-ons, note-offs and pressure in the order they were
// posted: sequences whose outcome depends on that order, checked on the voices.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_core.h"

namespace lake {
namespace {

struct Post {
    char kind; // 'n' note on, 'f' note off, 'p' pressure, '|' a block between posts
    int note;
    float value;
};

struct Held {
    bool gated = false;
    float pressure = 0.0f;
    float velocity = 0.0f;
};

// What the posts mean when taken in order: a note-on holds its note with no pressure, a
// note-off lets it go, a pressure reaches only a held note.
std::map<int, Held> inOrder(const std::vector<Post>& posts) {
    std::map<int, Held> held;
    for (const Post& p : posts) {
        if (p.kind == 'n')
            held[p.note] = Held{true, 0.0f, p.value};
        else if (p.kind == 'f')
            held[p.note].gated = false;
        else if (p.kind == 'p' && held[p.note].gated)
            held[p.note].pressure = p.value;
    }
    return held;
}

TEST(EngineRing, NoteOnNoteOffAndPressureArriveInTheOrderPosted) {
    const std::vector<std::vector<Post>> cases = {
        {{'n', 60, 0.8f}, {'f', 60, 0.0f}},
        {{'f', 60, 0.0f}, {'n', 60, 0.8f}},
        {{'n', 60, 0.8f}, {'p', 60, 0.3f}, {'p', 60, 0.8f}},
        {{'n', 60, 0.8f}, {'p', 60, 0.8f}, {'p', 60, 0.3f}},
        {{'p', 60, 0.5f}, {'n', 60, 0.7f}},
        {{'n', 60, 0.8f}, {'p', 60, 0.4f}, {'f', 60, 0.0f}, {'n', 60, 0.6f}},
        {{'n', 60, 0.8f}, {'f', 60, -1.0f}, {'p', 60, 0.9f}},
        {{'n', 60, 0.5f}, {'n', 64, 0.6f}, {'f', 60, 0.0f}, {'p', 64, 0.6f}, {'n', 67, 0.9f}, {'p', 60, 0.2f}},
        {{'n', 48, 0.5f}, {'|', 0, 0.0f}, {'p', 48, 0.25f}, {'f', 52, 0.0f}, {'n', 52, 0.4f}, {'|', 0, 0.0f},
         {'f', 48, 0.0f}, {'p', 52, 0.75f}},
    };
    float left[64], right[64];
    for (size_t c = 0; c < cases.size(); ++c) {
        auto engine = std::make_unique<Engine>();
        engine->params[ParamId::VoiceMode] = 0.0f; // Poly: one voice per note
        engine->params[ParamId::Hold] = 0.0f;
        engine->process(left, right, 64);
        for (const Post& p : cases[c]) {
            if (p.kind == '|') {
                engine->process(left, right, 64);
                continue;
            }
            const float value = p.kind == 'f' ? (p.value < 0.0f ? p.value : 0.0f) : p.value;
            engine->postEvent(NoteEvent{p.note, 100 + p.note, value, static_cast<std::uint8_t>(p.kind == 'p')});
        }
        engine->process(left, right, 0); // an empty block still drains the ring
        for (const auto& [note, want] : inOrder(cases[c])) {
            const Voice* found = nullptr;
            for (const Voice& v : engine->core->voices)
                if (v.active && v.gate && v.note == note)
                    found = &v;
            EXPECT_EQ(found != nullptr, want.gated) << "case " << c << " note " << note;
            if (found && want.gated) {
                EXPECT_EQ(found->pressure, want.pressure) << "case " << c << " note " << note;
                EXPECT_EQ(found->id, 100 + note) << "case " << c;
            }
        }
    }
}

} // namespace
} // namespace lake
