// The help line's text: what lies under the pointer, what the current tool is doing, and
// the surface's status and no-audio messages. Chosen by a pure function of the frame's
// inputs so that every rule and its precedence can be checked without a canvas.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/params.h"
#include "engine/snapshot.h"

namespace lake {

struct UiState;
struct OverlayFrame;

// One line of text built without the heap, as every frame builds one. Characters past the
// capacity are dropped but still counted, so a cut still knows how long the text was.
class LineText {
public:
    static constexpr std::size_t kCapacity = 160;

    // Replaces the text by the parts (texts and decimal integers) one after another.
    template <class... Parts>
    LineText& set(const Parts&... parts) {
        length_ = 0;
        (append(parts), ...);
        return *this;
    }
    LineText& append(std::string_view s);
    LineText& append(const char* s) { return append(std::string_view(s)); }
    LineText& append(const std::string& s) { return append(std::string_view(s)); }
    LineText& append(int value);

    // The full length, kept characters or not.
    std::size_t size() const { return length_; }
    // The kept characters.
    std::string_view view() const { return {chars_, length_ < kCapacity ? length_ : kCapacity}; }
    std::string str() const { return std::string(view()); }

private:
    char chars_[kCapacity] = {};
    std::size_t length_ = 0;
};

// The help text before it is cut to fit: a base text from the tool or the selection, then
// the first hover rule that applies, then every later rule that applies (the last wins).
// Reads the frame's water, path target binding, radio source name and whether the water
// menu was drawn.
LineText helpLineText(const Params& p, const Snapshot& snap, const UiState& ui, const OverlayFrame& f);

// The text as drawn: at most 76 characters, or 70 while the path tool shows its path count;
// a longer text keeps its first limit - 3 characters followed by "...".
LineText fitHelpLine(const LineText& text, bool pathTool);

} // namespace lake
