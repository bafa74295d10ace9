// render_wav: renders the engine to a stereo WAV file.
//
//   render_wav OUT.wav [options] [--note NOTE,START,LENGTH[,VELOCITY]]...
//
//   --preset N           factory preset 0..17 (default 7)
//   --note N,S,L[,V]     MIDI note N from S seconds for L seconds at velocity V (0.8)
//   --param I=V[@T]      parameter index I to value V (0..1), at T seconds (default 0)
//   --seconds S          length of the file (default: the last note's end + 2 s)
//   --rate R             sample rate (default 48000)
//   --block B            host block size 1..8192 (default 256)
//   --pcm16              16-bit PCM instead of 32-bit float
//
// Events land on their exact sample: blocks are cut short where one is due.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/presets.h"

namespace {

// One thing to do to the engine at one frame. Notes and parameter changes share this type so that
// a single sorted list can drive the render loop; value is the velocity for NoteOn and the new
// setting for Param.
struct Event {
    long long frame;
    int order; // at one frame: note-offs first, then the rest in the order given
    enum Kind { NoteOn, NoteOff, Param } kind;
    int index; // note or parameter index
    int id;    // the note's own id, so overlapping notes of one pitch end in order
    float value;
};

// Ends the program with status 2. Being noreturn, it lets the checks below carry on without an
// else or a return; a failed write of the WAV gives status 1 instead.
[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "render_wav: %s\n", message.c_str());
    std::exit(2);
}

// The whole string must be a finite number. errno is cleared first because strtod sets it on
// overflow but never resets it. The isfinite test matters to the callers: strtod reads "nan", and
// a NaN would slip through range tests such as rate < 8000 || rate > 768000, as both comparisons
// are false.
double parseNumber(const std::string& s, const char* what) {
    if (s.empty())
        fail(std::string("missing ") + what);
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || end == s.c_str() || *end != '\0' || !std::isfinite(v))
        fail(std::string("not a number for ") + what + ": '" + s + "'");
    return v;
}

// Keeps empty fields: "60,,1" gives three, and the empty middle one is then reported by
// parseNumber as a missing start. An empty string gives one empty field, so the result is never
// empty.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t p = s.find(sep, start);
        out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos)
            return out;
        start = p + 1;
    }
}

// Shifts out the low byte first, so the file is little-endian, as RIFF requires, whatever the
// host's byte order. Write errors are left to the stream's error flag, which writeWav tests at the
// end.
void put16(std::FILE* f, std::uint16_t v) {
    unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
}
void put32(std::FILE* f, std::uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
}

// Writes a 44-byte header and then interleaved left and right samples. The frame count comes from
// left, so right must be at least as long.
bool writeWav(const char* path, const std::vector<float>& left, const std::vector<float>& right, int rate,
              bool pcm16) {
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr)
        return false;
    const std::uint32_t frames = static_cast<std::uint32_t>(left.size());
    const std::uint16_t bytes = pcm16 ? 2 : 4;
    // One second at 48000 Hz in 16 bits is 48000 * 2 * 2 = 192000 bytes. The product fits in 32
    // bits because main limits the frames to 268435455, at most 2147483640 bytes as float.
    const std::uint32_t dataSize = frames * 2u * bytes;
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data chunk's head make 36.
    put32(f, 36u + dataSize);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 16);
    put16(f, pcm16 ? 1 : 3); // PCM or IEEE float
    put16(f, 2);
    put32(f, static_cast<std::uint32_t>(rate));
    // Bytes per second, bytes per frame and bits per sample must agree with the format above:
    // float at 48000 Hz gives 384000, 8 and 32.
    put32(f, static_cast<std::uint32_t>(rate) * 2u * bytes);
    put16(f, static_cast<std::uint16_t>(2 * bytes));
    put16(f, static_cast<std::uint16_t>(8 * bytes));
    std::fwrite("data", 1, 4, f);
    put32(f, dataSize);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const float s[2] = {left[i], right[i]};
        for (float x : s) {
            if (pcm16) {
                // Clamped before scaling, because a value above 1 would wrap round to the other
                // sign in the cast to 16 bits. Full scale becomes 32767 or -32767.
                float c = std::max(-1.0f, std::min(1.0f, x));
                put16(f, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767.0f))));
            } else {
                // Floats go out bit for bit and unclamped, so peaks above 1 survive in this
                // format.
                std::uint32_t bits;
                std::memcpy(&bits, &x, sizeof bits);
                put32(f, bits);
            }
        }
    }
    bool ok = std::ferror(f) == 0;
    // fclose flushes the last buffered bytes and can fail itself. It stands left of the && so that
    // the file is closed even after an earlier error.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: render_wav OUT.wav [--preset N] [--note N,START,LENGTH[,VEL]]... "
                             "[--param I=V[@T]]... [--seconds S] [--rate R] [--block B] [--pcm16]\n");
        return 2;
    }
    const char* out = argv[1];
    int preset = 7;
    // Negative means no --seconds was given; the length is then worked out from the events.
    double seconds = -1.0;
    double rate = 48000.0;
    int block = 256;
    bool pcm16 = false;
    struct Note {
        int note;
        double start, length;
        float velocity;
    };
    struct Change {
        int index;
        float value;
        double time;
    };
    std::vector<Note> notes;
    std::vector<Change> changes;

    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i onto the value, so the loop doesn't read it again as an option. It returns only
        // when there is one.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                fail("missing value after " + a);
            return argv[++i];
        };
        if (a == "--preset") {
            double p = parseNumber(value(), "--preset");
            // The number is parsed as a double, and the floor test turns away fractions such as
            // 7.5 that the cast would silently cut to 7.
            if (p < 0 || p >= lake::kPresetCount || p != std::floor(p))
                fail("preset must be 0..17");
            preset = static_cast<int>(p);
        } else if (a == "--note") {
            std::vector<std::string> f = split(value(), ',');
            if (f.size() < 3 || f.size() > 4)
                fail("--note wants NOTE,START,LENGTH[,VELOCITY]");
            double n = parseNumber(f[0], "note");
            if (n < 0 || n > 127 || n != std::floor(n))
                fail("note must be 0..127");
            Note note{static_cast<int>(n), parseNumber(f[1], "start"), parseNumber(f[2], "length"), 0.8f};
            if (f.size() == 4)
                note.velocity = static_cast<float>(parseNumber(f[3], "velocity"));
            if (note.start < 0 || note.length < 0 || note.start + note.length > 3600.0)
                fail("note times must lie within 0..3600 s");
            // Tested after narrowing to float, so a positive velocity too small for a float counts
            // as 0 and is refused.
            if (!(note.velocity > 0.0f && note.velocity <= 1.0f))
                fail("velocity must be in (0, 1]");
            notes.push_back(note);
        } else if (a == "--param") {
            std::string v = value();
            // For "12=0.5@2" the text is cut at the = into 12 and "0.5@2", then at the @ into
            // value 0.5 and time 2. Without an @ the change is due at time 0.
            std::size_t eq = v.find('=');
            if (eq == std::string::npos)
                fail("--param wants INDEX=VALUE[@TIME]");
            std::string rest = v.substr(eq + 1);
            double time = 0.0;
            std::size_t at = rest.find('@');
            if (at != std::string::npos) {
                time = parseNumber(rest.substr(at + 1), "parameter time");
                rest = rest.substr(0, at);
            }
            double index = parseNumber(v.substr(0, eq), "parameter index");
            if (index < 0 || index >= lake::kParamCount || index != std::floor(index))
                fail("parameter index must be 0..1383");
            double pv = parseNumber(rest, "parameter value");
            if (pv < 0.0 || pv > 1.0)
                fail("parameter values lie in 0..1");
            if (time < 0.0 || time > 3600.0)
                fail("parameter time must lie within 0..3600 s");
            changes.push_back({static_cast<int>(index), static_cast<float>(pv), time});
        } else if (a == "--seconds") {
            seconds = parseNumber(value(), "--seconds");
            if (seconds < 0.0 || seconds > 3600.0)
                fail("--seconds must lie within 0..3600");
        } else if (a == "--rate") {
            rate = parseNumber(value(), "--rate");
            if (rate < 8000.0 || rate > 768000.0)
                fail("--rate must lie within 8000..768000");
        } else if (a == "--block") {
            double b = parseNumber(value(), "--block");
            if (b < 1 || b > 8192 || b != std::floor(b))
                fail("--block must be 1..8192");
            block = static_cast<int>(b);
        } else if (a == "--pcm16") {
            pcm16 = true;
        } else {
            fail("unknown option " + a);
        }
    }

    // Parameter changes count as well as notes: a note ending at 1 s and a change at 3 s give 5 s.
    // With neither, the file lasts 2 s.
    if (seconds < 0.0) {
        double end = 0.0;
        for (const Note& n : notes)
            end = std::max(end, n.start + n.length);
        for (const Change& c : changes)
            end = std::max(end, c.time);
        seconds = end + 2.0;
    }

    auto engine = std::make_unique<lake::Engine>();
    lake::Params p;
    lake::loadPreset(p, preset);
    engine->params = p;
    engine->setSampleRate(rate);
    // The rate is read back from the engine, so the frame count, the event positions and the
    // header all follow the rate it reports.
    const double sr = engine->sampleRate();
    const long long frames = static_cast<long long>(std::llround(seconds * sr));
    // A float stereo frame takes 8 bytes, so this keeps the data under 2 GiB; the same limit holds
    // for --pcm16. At 48000 Hz it allows about 5592 s, at 96000 Hz about 2796 s. It is tested
    // before the buffers are allocated.
    if (frames > 0x7fffffffLL / 8)
        fail("the file would be too large");

    std::vector<Event> events;
    int order = 0;
    // Changes are numbered before any note, so at a shared frame a parameter is set before a note
    // starts, wherever the two options stood on the command line.
    for (const Change& c : changes)
        events.push_back({std::llround(c.time * sr), order++, Event::Param, c.index, 0, c.value});
    int id = 1;
    for (const Note& n : notes) {
        events.push_back({std::llround(n.start * sr), order++, Event::NoteOn, n.note, id, n.velocity});
        // The -1 puts a release ahead of everything else at its frame. With note 60 at 0..1 s and
        // again at 1..2 s, both events fall on frame 48000 at 48 kHz, and the first note is
        // released before the second starts.
        events.push_back({std::llround((n.start + n.length) * sr), -1, Event::NoteOff, n.note, id, 0.0f});
        ++id;
    }
    // Releases at one frame all compare equal at -1; the stable sort keeps them in the order their
    // notes were given.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.frame != b.frame ? a.frame < b.frame : a.order < b.order;
    });

    std::vector<float> left(static_cast<std::size_t>(frames)), right(static_cast<std::size_t>(frames));
    std::size_t next = 0;
    long long pos = 0;
    // Each round applies the events that are due, then renders up to the next event or a full
    // block. With blocks of 256 and an event at frame 300, the engine gets 256 frames, then 44,
    // then the event, then 256 again. Events at or past the last frame are never applied.
    while (pos < frames) {
        while (next < events.size() && events[next].frame <= pos) {
            const Event& e = events[next++];
            if (e.kind == Event::Param)
                engine->params[e.index] = e.value;
            else if (e.kind == Event::NoteOn)
                engine->noteOn(e.index, e.value, e.id, 0);
            else
                engine->noteOff(e.index, e.id, 0);
        }
        long long len = std::min<long long>(block, frames - pos);
        if (next < events.size())
            len = std::min(len, events[next].frame - pos);
        // len is at least 1 here, since every event at or before pos has been taken from the list;
        // that keeps the loop moving. It is also never more than the block size.
        engine->process(left.data() + pos, right.data() + pos, static_cast<int>(len));
        pos += len;
    }

    if (!writeWav(out, left, right, static_cast<int>(sr), pcm16)) {
        std::fprintf(stderr, "render_wav: cannot write %s\n", out);
        return 1;
    }
    // Measured on the float samples, before any clamping in writeWav, so with --pcm16 a peak above
    // 1 tells that samples were clipped.
    double peak = 0.0;
    for (long long i = 0; i < frames; ++i)
        peak = std::max({peak, static_cast<double>(std::fabs(left[i])), static_cast<double>(std::fabs(right[i]))});
    std::printf("%s: %lld frames at %.0f Hz, preset %d, %zu notes, peak %.4f\n", out, frames, sr, preset,
                notes.size(), peak);
    return 0;
}
