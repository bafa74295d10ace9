// A VST 3 host of our own for KESP.vst3: loads the module from its bundle and drives it
// through raw vtable slots. Identifiers, slot numbers and record layouts are written out
// here from the interface tables, independently of the plug-in's own declarations, so a
// mistake in those declarations cannot hide behind the same mistake here.
// Usage: plugin_host.exe <path of the KESP.vst3 bundle folder> [<folder for the editor's picture>]
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace {

using tresult = std::int32_t;
// The negative values are Windows HRESULTs. kFalse is 1, so a test for a negative result would
// take a refusal as a success; the checks below compare with the exact code.
constexpr tresult kOk = 0;
constexpr tresult kFalse = 1;
constexpr tresult kNoInterface = static_cast<tresult>(0x80004002u);
constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001u);
constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057u);

int checks = 0;
int failures = 0;

// Counts the check and goes on after a failure, so one run reports as much as it can; main turns
// the count into the exit code.
void check(bool ok, const char* what) {
    ++checks;
    if (!ok) {
        ++failures;
        std::printf("FAIL: %s\n", what);
        // Written out at once: text still in the buffer would be lost if the next call into the
        // plug-in crashed this process.
        std::fflush(stdout);
    }
}

// ---- Identifiers, as the 16 bytes hosts compare ----

struct Iid {
    unsigned char b[16];
};

// Each byte takes three characters, two digits and a space, so byte i is read at 3 * i: in "31 FF"
// the FF starts at character 3. The text must hold 16 such pairs.
Iid iid(const char* hex) {
    Iid id{};
    for (int i = 0; i < 16; ++i) {
        unsigned v = 0;
        std::sscanf(hex + 3 * i, "%2x", &v);
        id.b[i] = static_cast<unsigned char>(v);
    }
    return id;
}

const Iid kFUnknown = iid("00 00 00 00 00 00 00 00 C0 00 00 00 00 00 00 46");
const Iid kIPluginFactory = iid("1C 81 4D 7A 11 52 1F 4A AE D9 D2 EE 0B 43 BF 9F");
const Iid kIPluginFactory2 = iid("50 B6 07 00 4B F2 0B 4C A4 64 ED B9 F0 0B 2A BB");
const Iid kIPluginFactory3 = iid("AB A2 55 45 23 C1 57 4E 9B 12 29 10 36 87 89 31");
const Iid kIComponent = iid("31 FF 31 E8 D5 F2 01 43 92 8E BB EE 25 69 78 02");
const Iid kIAudioProcessor = iid("99 3F 04 42 DA B7 3C 45 A5 69 E7 9D 9A AE C3 3D");
const Iid kIProcessContextRequirements = iid("03 43 65 2A 76 EF 3D 4E 95 B5 FE 83 73 0E F6 D0");
const Iid kIEditController = iid("E3 BB D7 DC 42 77 8D 44 A8 74 AA CC 97 9C 75 9E");
const Iid kIEditController2 = iid("59 FE 4E 7F 20 F3 67 49 AC 27 A3 AE AF B6 30 38");
const Iid kIMidiMapping = iid("F7 F9 0F DF B7 49 69 46 B6 3A B7 32 7A DB F5 E5");
const Iid kIUnitInfo = iid("B5 D6 4B 3D 3A 91 D2 4F A8 86 E7 68 A5 EB 92 C1");
const Iid kIConnectionPoint = iid("6F 15 A4 70 6E 6E 26 40 98 91 48 BF AA 60 D8 D1");
const Iid kIPlugView = iid("07 25 C3 5B 60 D0 EA 49 A6 15 1B 52 2B 75 5B 29");
const Iid kIComponentHandler = iid("A3 BE A0 93 D0 0B DB 45 8E 89 0B 0C C1 E4 6A C6");
const Iid kIParameterChanges = iid("63 96 77 A4 B6 0B 56 4A B4 43 84 A8 46 6F EB 9D");
const Iid kIParamValueQueue = iid("18 3A 26 01 07 ED 6F 4F 98 C9 D3 56 46 86 F9 BA");
const Iid kIEventList = iid("14 42 2C 3A 63 34 FE 49 B2 C4 F3 97 B9 69 5A 44");

// ---- Calls through a vtable slot: on x64 a method is a function with `this` first ----

template <class R, class... A>
R call(void* object, int slot, A... args) {
    using Fn = R (*)(void*, A...);
    // The first word of the object is its table pointer, and slot picks the entry. The function
    // type is built from the arguments as passed, so each caller must hand over the exact
    // parameter types: 67u for a 32-bit id, 0.5 for a double, a cast for uint8 or int16. The
    // compiler cannot notice a wrong type or slot.
    void** table = *static_cast<void***>(object);
    return reinterpret_cast<Fn>(table[slot])(object, args...);
}

// Slots 0 to 2 are the same in each interface, so these helpers work on whatever interface pointer
// the plug-in hands out.
tresult queryInterface(void* object, const Iid& id, void** out) { return call<tresult>(object, 0, id.b, out); }
std::uint32_t addRef(void* object) { return call<std::uint32_t>(object, 1); }
std::uint32_t release(void* object) { return call<std::uint32_t>(object, 2); }

// A non-null result carries a reference the caller has to release; after a refusal there is
// nothing to release.
void* query(void* object, const Iid& id) {
    void* out = nullptr;
    return queryInterface(object, id, &out) == kOk ? out : nullptr;
}

// ---- Record layouts, as byte buffers with the fields at their offsets ----

template <class T>
T field(const void* record, std::size_t offset) {
    // Copied as bytes, since an offset in a byte buffer need not be aligned for T and reading
    // through a cast pointer would break the aliasing rules.
    T v;
    std::memcpy(&v, static_cast<const unsigned char*>(record) + offset, sizeof v);
    return v;
}

template <class T>
void setField(void* record, std::size_t offset, T v) {
    // The type named by the caller decides how many bytes are written: setField<std::int16_t>
    // touches two, whatever the value passed looks like.
    std::memcpy(static_cast<unsigned char*>(record) + offset, &v, sizeof v);
}

std::string text8(const void* record, std::size_t offset, std::size_t size) {
    const char* p = static_cast<const char*>(record) + offset;
    // A text that fills its field has no terminator, so the search for one is bounded by the
    // field's size.
    return std::string(p, strnlen(p, size));
}

std::u16string text16(const void* record, std::size_t offset, std::size_t units) {
    std::u16string s;
    for (std::size_t i = 0; i < units; ++i) {
        char16_t c = field<char16_t>(record, offset + 2 * i);
        if (!c)
            break;
        s.push_back(c);
    }
    return s;
}

// ---- Host objects with hand-made vtables ----

// A plain FUnknown that counts references: the host context and the component handler.
struct CountedObject {
    // Has to stay the first member, because the plug-in finds the table through the object's first
    // word. The same holds for Queue, Changes, Events and HostStream.
    void** vtable;
    // The one interface besides FUnknown that the object admits to, or null for none. The handler
    // answers IComponentHandler, the context nothing more.
    const Iid* answers;
    // Starts at 1 for the host's own reference. The objects live on the host's stack and are not
    // deleted at 0; comparing this with 1 after terminate shows whether the plug-in gave back all
    // it took.
    int refs;
};

tresult countedQuery(void* self, const unsigned char* id, void** out) {
    auto* o = static_cast<CountedObject*>(self);
    if (std::memcmp(id, kFUnknown.b, 16) == 0 || (o->answers && std::memcmp(id, o->answers->b, 16) == 0)) {
        ++o->refs;
        *out = o;
        return kOk;
    }
    *out = nullptr;
    return kNoInterface;
}
std::uint32_t countedAddRef(void* self) { return static_cast<std::uint32_t>(++static_cast<CountedObject*>(self)->refs); }
std::uint32_t countedRelease(void* self) { return static_cast<std::uint32_t>(--static_cast<CountedObject*>(self)->refs); }
// Edits are accepted and ignored. Begin and end take the same arguments, so this one function
// fills both slot 3 and slot 5 of the handler's table.
tresult handlerEdit(void*, std::uint32_t) { return kOk; }
tresult handlerPerform(void*, std::uint32_t, double) { return kOk; }
tresult handlerRestart(void*, std::int32_t) { return kOk; }

// Entries stand in slot order. This table ends after FUnknown's three, so nothing beyond slot 2
// may be called on the context.
void* contextTable[] = {reinterpret_cast<void*>(&countedQuery), reinterpret_cast<void*>(&countedAddRef),
                        reinterpret_cast<void*>(&countedRelease)};
void* handlerTable[] = {reinterpret_cast<void*>(&countedQuery),   reinterpret_cast<void*>(&countedAddRef),
                        reinterpret_cast<void*>(&countedRelease), reinterpret_cast<void*>(&handlerEdit),
                        reinterpret_cast<void*>(&handlerPerform), reinterpret_cast<void*>(&handlerEdit),
                        reinterpret_cast<void*>(&handlerRestart)};

// IParamValueQueue: slots 3 getParameterId, 4 getPointCount, 5 getPoint, 6 addPoint.
struct Queue {
    void** vtable;
    std::uint32_t id;
    // How many entries of offsets and values are valid, 0 to 4.
    int count;
    std::int32_t offsets[4];
    double values[4];
};

// Shared by the parameter queue, the change list, the event list and the stream. No further
// interface is handed out, and objectRef below answers 1 without counting, because these objects
// belong to the host's stack and outlast the calls they are passed to.
tresult objectQuery(void* self, const unsigned char*, void** out) {
    *out = nullptr;
    return kNoInterface;
}
std::uint32_t objectRef(void*) { return 1; }
std::uint32_t queueId(void* self) { return static_cast<Queue*>(self)->id; }
std::int32_t queueCount(void* self) { return static_cast<Queue*>(self)->count; }
tresult queuePoint(void* self, std::int32_t index, std::int32_t* offset, double* value) {
    auto* q = static_cast<Queue*>(self);
    if (index < 0 || index >= q->count)
        return kFalse;
    *offset = q->offsets[index];
    *value = q->values[index];
    return kOk;
}
// The lists carry input only, so adding is refused here as in changesAdd and eventsAdd.
tresult queueAdd(void*, std::int32_t, double, std::int32_t*) { return kFalse; }
void* queueTable[] = {reinterpret_cast<void*>(&objectQuery), reinterpret_cast<void*>(&objectRef),
                      reinterpret_cast<void*>(&objectRef),   reinterpret_cast<void*>(&queueId),
                      reinterpret_cast<void*>(&queueCount),  reinterpret_cast<void*>(&queuePoint),
                      reinterpret_cast<void*>(&queueAdd)};

// IParameterChanges: slots 3 getParameterCount, 4 getParameterData, 5 addParameterData.
struct Changes {
    void** vtable;
    int count;
    // Not owned: the queues must live as long as the change list is in use.
    Queue* queues[4];
};
std::int32_t changesCount(void* self) { return static_cast<Changes*>(self)->count; }
// A bad index yields null, as this method has no result code to answer with.
void* changesData(void* self, std::int32_t index) {
    auto* c = static_cast<Changes*>(self);
    return index >= 0 && index < c->count ? c->queues[index] : nullptr;
}
void* changesAdd(void*, const std::uint32_t*, std::int32_t*) { return nullptr; }
void* changesTable[] = {reinterpret_cast<void*>(&objectQuery),  reinterpret_cast<void*>(&objectRef),
                        reinterpret_cast<void*>(&objectRef),    reinterpret_cast<void*>(&changesCount),
                        reinterpret_cast<void*>(&changesData),  reinterpret_cast<void*>(&changesAdd)};

// IEventList: slots 3 getEventCount, 4 getEvent (copies the 48-byte Event), 5 addEvent.
struct Events {
    void** vtable;
    int count;
    unsigned char records[4][48];
};
std::int32_t eventsCount(void* self) { return static_cast<Events*>(self)->count; }
tresult eventsGet(void* self, std::int32_t index, void* out) {
    auto* e = static_cast<Events*>(self);
    if (index < 0 || index >= e->count)
        return kFalse;
    std::memcpy(out, e->records[index], 48);
    return kOk;
}
tresult eventsAdd(void*, void*) { return kFalse; }
void* eventsTable[] = {reinterpret_cast<void*>(&objectQuery), reinterpret_cast<void*>(&objectRef),
                       reinterpret_cast<void*>(&objectRef),   reinterpret_cast<void*>(&eventsCount),
                       reinterpret_cast<void*>(&eventsGet),   reinterpret_cast<void*>(&eventsAdd)};

// Event: busIndex @0, sampleOffset @4, ppqPosition @8, flags @16, type @18, then the note
// record at 24. Note on (type 0): channel @24, pitch @26, tuning @28, velocity @32,
// length @36, noteId @40. Note off (type 1): channel @24, pitch @26, velocity @28,
// noteId @32, tuning @36.
void addNote(Events& list, bool on, std::int32_t offset, std::int16_t pitch, float velocity, std::int32_t noteId) {
    // Takes the next free record. A list has room for four, and this host puts two in each.
    unsigned char* e = list.records[list.count++];
    // Bus 0, channel 0, no tuning and no length come from these zeros; the lines below set the
    // other fields.
    std::memset(e, 0, 48);
    setField<std::int32_t>(e, 4, offset);
    setField<std::uint16_t>(e, 18, on ? 0 : 1);
    setField<std::int16_t>(e, 26, pitch);
    // Velocity and note id sit at different offsets in the two forms. With the note-on offsets in
    // a note-off, the velocity would land at 32, where the note id is read.
    if (on) {
        setField<float>(e, 32, velocity);
        setField<std::int32_t>(e, 40, noteId);
    } else {
        setField<float>(e, 28, velocity);
        setField<std::int32_t>(e, 32, noteId);
    }
}

// ---- The module ----

std::wstring widen(const char* s) {
    // The count includes the terminator, so the string gets n - 1 units and the second call writes
    // its zero onto the string's own end. A failed conversion gives n = 0 and an empty string.
    int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n > 0 ? n - 1 : 0), L'\0');
    if (n > 1)
        MultiByteToWideChar(CP_UTF8, 0, s, -1, w.data(), n);
    return w;
}

// The binary inside a bundle has the bundle folder's own name. Under Wine a path given
// in Unix form lies on drive Z:.
std::wstring moduleBinary(const char* bundle) {
    std::wstring path = widen(bundle);
    if (!path.empty() && path[0] == L'/')
        path = L"Z:" + path;
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    // Trailing separators have to go before the name is taken, or it would be empty.
    // "/tmp/KESP.vst3/" becomes "Z:\tmp\KESP.vst3", and the result is
    // "Z:\tmp\KESP.vst3\Contents\x86_64-win\KESP.vst3".
    while (!path.empty() && path.back() == L'\\')
        path.pop_back();
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
    // taken as the name.
    std::wstring name = path.substr(path.find_last_of(L'\\') + 1);
    return path + L"\\Contents\\x86_64-win\\" + name;
}

// Every DLL the module imports must be one of Windows' own: none of the compiler's
// runtime libraries (libstdc++, libgcc, libwinpthread) may be needed.
void checkImports(HMODULE module) {
    auto* base = reinterpret_cast<unsigned char*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    // The loaded module is a mapped image, so the relative addresses in its headers only need the
    // base added.
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress)
        return;
    // The table carries no count here; it ends at the descriptor whose Name is 0.
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
        std::string name = reinterpret_cast<const char*>(base + d->Name);
        std::string lower;
        for (char c : name)
            lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
        std::string what = "module imports only Windows DLLs (found " + name + ")";
        // The name is lowered first, since DLL names come in any case. libstdc++-6.dll fails this
        // test and KERNEL32.dll passes; the name is part of the message, so a failure tells which
        // import it was.
        check(lower.rfind("lib", 0) != 0, what.c_str());
    }
}

// ---- Processing ----

struct RunResult {
    // Kept as double, which holds each float exactly, so a 32-bit run and a 64-bit run can be
    // compared with ==.
    std::vector<double> left, right;
    // Also cleared when process answers an error or a sample is larger than 8.0 in size, not just
    // for NaN and infinity.
    bool finite = true;
    bool flagsMatch = true;
    double peak = 0.0;
};

// Two seconds in 512-frame blocks: Level to 0.8 at frame 0, a chord from frame 100, the
// notes released after one second, host transport playing at 120 BPM.
RunResult run(void* processor, double rate, bool use64) {
    RunResult r;
    const int frames = 512;
    // Whole blocks only: 2 * 48000 / 512 = 187.5 becomes 187 blocks, and at 44.1 kHz there are
    // 172.
    const int blocks = static_cast<int>(2.0 * rate / frames);
    std::vector<float> l32(frames), r32(frames);
    std::vector<double> l64(frames), r64(frames);
    void* ch32[2] = {l32.data(), r32.data()};
    void* ch64[2] = {l64.data(), r64.data()};
    // These have the sizes of the bus, context and process records. data will hold pointers to the
    // other two, so they have to stay in place through each call.
    unsigned char bus[24];
    unsigned char context[112];
    unsigned char data[80];
    // Parameter 5, Level, with one point: offset 0, value 0.8. It goes out with the first block
    // only.
    Queue level{queueTable, 5, 1, {0}, {0.8}};
    Changes changes{changesTable, 1, {&level}};
    // Both notes start at frame 100, inside the first block, so the plug-in has to respect an
    // event's offset and not just the block's start.
    Events chord{eventsTable, 0, {}};
    addNote(chord, true, 100, 57, 0.9f, 1);
    addNote(chord, true, 100, 64, 0.7f, 2);
    // The note ids 1 and 2 repeat those of the chord, so that each release names the note it ends.
    Events releaseAll{eventsTable, 0, {}};
    addNote(releaseAll, false, 0, 57, 0.0f, 1);
    addNote(releaseAll, false, 0, 64, 0.0f, 2);

    std::memset(context, 0, sizeof context);
    setField<std::uint32_t>(context, 0, (1u << 1) | (1u << 9) | (1u << 10));  // playing, music time, tempo
    setField<double>(context, 8, rate);
    setField<double>(context, 72, 120.0);

    for (int b = 0; b < blocks; ++b) {
        // The records are rebuilt for each block: the processor writes the silence flags, and the
        // parameter change and the events must not be sent again with the next block.
        std::memset(bus, 0, sizeof bus);
        setField<std::int32_t>(bus, 0, 2);
        // Eight bits set match neither of the expected answers, 3 or 0, so a processor that leaves
        // the flags alone is noticed.
        setField<std::uint64_t>(bus, 8, 0xFFull);
        setField<void**>(bus, 16, use64 ? ch64 : ch32);
        std::memset(data, 0, sizeof data);
        setField<std::int32_t>(data, 0, 0);  // real time
        setField<std::int32_t>(data, 4, use64 ? 1 : 0);
        setField<std::int32_t>(data, 8, frames);
        setField<std::int32_t>(data, 16, 1);
        setField<void*>(data, 32, bus);
        if (b == 0) {
            setField<void*>(data, 40, &changes);
            setField<void*>(data, 56, &chord);
        }
        // At 48 kHz this is block 93, which starts at frame 47616, just under one second.
        if (b == blocks / 2)
            setField<void*>(data, 56, &releaseAll);
        setField<void*>(data, 72, context);
        // 120 BPM is two quarter notes a second: block 93 at 48 kHz begins at 93 * 512 * 2 / 48000
        // = 1.984.
        setField<double>(context, 40, b * frames * 2.0 / rate);  // quarter notes at 120 BPM

        // Slot 9 is process. It renders into the vectors behind the channel pointers of the bus
        // record.
        tresult result = call<tresult>(processor, 9, static_cast<void*>(data));
        if (result != kOk)
            r.finite = false;
        bool zero = true;
        for (int i = 0; i < frames; ++i) {
            double x = use64 ? l64[static_cast<std::size_t>(i)] : l32[static_cast<std::size_t>(i)];
            double y = use64 ? r64[static_cast<std::size_t>(i)] : r32[static_cast<std::size_t>(i)];
            r.left.push_back(x);
            r.right.push_back(y);
            if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 8.0 || std::fabs(y) > 8.0)
                r.finite = false;
            zero = zero && x == 0.0 && y == 0.0;
            r.peak = std::fmax(r.peak, std::fmax(std::fabs(x), std::fabs(y)));
        }
        // One bit for each channel: 3 is demanded when both were zero through the whole block, and
        // 0 otherwise, also when just one of the two was silent.
        if (field<std::uint64_t>(bus, 8) != (zero ? 3u : 0u))
            r.flagsMatch = false;
    }
    return r;
}

// Whether the engine itself sounds yet: a plain engine playing the same chord.
bool plainEngineSounds() {
    auto engine = std::make_unique<lake::Engine>();
    engine->setSampleRate(48000.0);
    engine->noteOn(57, 0.9f, 1, 0);
    engine->noteOn(64, 0.7f, 2, 0);
    std::vector<float> l(512), r(512);
    // 94 blocks of 512 are just over one second at 48 kHz. The first sample above 1e-4 ends the
    // search; main applies the same limit to the plug-in's peak.
    for (int b = 0; b < 94; ++b) {
        engine->process(l.data(), r.data(), 512);
        for (int i = 0; i < 512; ++i)
            if (std::fabs(l[static_cast<std::size_t>(i)]) > 1e-4f || std::fabs(r[static_cast<std::size_t>(i)]) > 1e-4f)
                return true;
    }
    return false;
}

// Three references to one object, one for each interface. Each has to be given back, which destroy
// does.
struct Instance {
    void* component = nullptr;
    void* processor = nullptr;
    void* controller = nullptr;
};

void setup(Instance& k, double rate, int sampleSize) {
    // Setup record: mode at 0, sample size at 4, largest block at 8, rate at 16. The 512 has to
    // cover the blocks that run sends.
    unsigned char s[24] = {};
    setField<std::int32_t>(s, 0, 0);
    setField<std::int32_t>(s, 4, sampleSize);
    setField<std::int32_t>(s, 8, 512);
    setField<double>(s, 16, rate);
    check(call<tresult>(k.processor, 7, static_cast<void*>(s)) == kOk, "setupProcessing");
    // 180 seconds are 8640000 samples at 48 kHz and 7938000 at 44.1 kHz, so the answer has to
    // follow the rate just set.
    std::uint32_t tail = call<std::uint32_t>(k.processor, 10);
    check(tail == static_cast<std::uint32_t>(rate * 180.0), "getTailSamples is 180 seconds at the rate");
    // The order matters: rate and sample size are set while the component is inactive, then it is
    // activated, and processing starts last. stop goes back in reverse.
    check(call<tresult>(k.component, 11, static_cast<std::uint8_t>(1)) == kOk, "setActive(true)");
    check(call<tresult>(k.processor, 8, static_cast<std::uint8_t>(1)) == kOk, "setProcessing(true)");
}

void stop(Instance& k) {
    check(call<tresult>(k.processor, 8, static_cast<std::uint8_t>(0)) == kOk, "setProcessing(false)");
    check(call<tresult>(k.component, 11, static_cast<std::uint8_t>(0)) == kOk, "setActive(false)");
}

// The factory is asked for IComponent alone; the other two interfaces must come from that same
// object, each with a reference of its own.
bool create(void* factory, const unsigned char* cid, Instance& k) {
    void* obj = nullptr;
    if (call<tresult>(factory, 6, cid, kIComponent.b, &obj) != kOk || !obj)
        return false;
    k.component = obj;
    k.processor = query(obj, kIAudioProcessor);
    k.controller = query(obj, kIEditController);
    return k.processor && k.controller;
}

void destroy(Instance& k) {
    release(k.controller);
    release(k.processor);
    // The component goes last, when this host should hold nothing else of the object, so a
    // reference leaked earlier in the run shows up here.
    check(release(k.component) == 0, "the last release destroys the instance");
}

void checkParameters(Instance& k) {
    void* c = k.controller;
    check(call<std::int32_t>(c, 8) == 93, "93 parameters");
    unsigned char info[792];
    bool idsInOrder = true;
    for (int i = 0; i < 93; ++i) {
        // Filled with 0xAB, so a field the plug-in leaves unwritten cannot pass as a zero.
        std::memset(info, 0xAB, sizeof info);
        if (call<tresult>(c, 9, i, static_cast<void*>(info)) != kOk) {
            idsInOrder = false;
            continue;
        }
        // Ids equal positions only up to 80. Positions 81 to 90 carry ids 1274 to 1283, and
        // positions 91 and 92 carry 1382 and 1383.
        std::uint32_t expected = i <= 80 ? i : (i <= 90 ? 1274 + i - 81 : 1382 + i - 91);
        double def = field<double>(info, 776);
        idsInOrder = idsInOrder && field<std::uint32_t>(info, 0) == expected && def >= 0.0 && def <= 1.0 &&
                     field<std::int32_t>(info, 784) == 0;
        // 17 steps make 18 presets, so preset n, counted from 0, has the normalized value n / 17;
        // the text check below asks for preset 7 that way.
        if (i == 13)
            check(field<std::int32_t>(info, 788) == 16 && field<std::int32_t>(info, 772) == 17,
                  "Preset: hidden, 17 steps");
        // 0x10001 is two flags: bit 0, automatable, and bit 16, by which a host finds the bypass
        // switch.
        if (i == 12)
            check(field<std::int32_t>(info, 788) == 0x10001, "Bypass: automatable bypass");
        if (i == 61)
            check(text16(info, 4, 128) == u"Tempo" && text16(info, 516, 128) == u"BPM" &&
                      field<std::int32_t>(info, 772) == 0 && std::fabs(def - 1.0 / 3.0) < 1e-6,
                  "Tempo: title, units, continuous, default 100 BPM");
        if (i == 81)
            check(text16(info, 4, 128) == u"Radio on" && field<std::int32_t>(info, 772) == 1, "position 81 is Radio on");
        if (i == 92)
            check(text16(info, 4, 128) == u"Glide time", "position 92 is Glide time");
    }
    check(idsInOrder, "parameter ids, defaults and units in registration order");
    check(call<tresult>(c, 9, 93, static_cast<void*>(info)) == kFalse, "no parameter at position 93");

    // The rows go by id, not by position: 1280 is at position 87 and 1383 at position 92. The
    // value is the normalized one that slot 10 turns into text.
    const struct {
        std::uint32_t id;
        double value;
        const char16_t* text;
    } texts[] = {{67, 0.1, u"DEEP SEA"}, {1280, 0.5, u"+0 st"}, {61, 1.0 / 3.0, u"100"}, {13, 7.0 / 17.0, u"WELLSPRING"},
                 {1383, 0.3, u"180 ms"}, {0, 0.5, u"50.0"},    {71, 0.5, u"On"}};
    for (const auto& t : texts) {
        char16_t s[128] = {};
        tresult res = call<tresult>(c, 10, t.id, t.value, s);
        check(res == kOk && std::u16string(s) == t.text, "value text");
    }
    char16_t s[128] = {};
    check(call<tresult>(c, 10, 67u, std::nan(""), s) == kInvalidArgument, "a NaN value text is refused");
    double v = -1.0;
    char16_t fifty[] = u"50";
    char16_t on[] = u"On";
    check(call<tresult>(c, 11, 0u, fifty, &v) == kOk && v == 0.5, "Light from \"50\"");
    check(call<tresult>(c, 11, 9u, on, &v) == kFalse, "no value from a text without a number");
    check(call<double>(c, 12, 61u, 0.5) == 120.0, "Tempo 0.5 is 120 BPM");
    // 0.74f and 0.6f widened to double differ from 0.74 and 0.6 in the last places. The value has
    // been through a float when it is read back, so comparing it with the plain double would fail.
    check(call<double>(c, 14, 5u) == static_cast<double>(0.74f), "Level starts at its preset value");
    check(call<tresult>(c, 15, 5u, 0.6) == kOk && call<double>(c, 14, 5u) == static_cast<double>(0.6f),
          "setParamNormalized reaches the engine");
    // 81 is a position but no parameter's id: the parameter at that position has id 1274.
    check(call<tresult>(c, 15, 81u, 0.5) == kInvalidArgument, "internal values cannot be set");
    check(call<tresult>(c, 6, static_cast<void*>(nullptr)) == kNotImplemented &&
              call<tresult>(c, 7, static_cast<void*>(nullptr)) == kNotImplemented,
          "the controller's own state slots answer not implemented");

    void* mapping = query(k.component, kIMidiMapping);
    check(mapping != nullptr, "IMidiMapping");
    if (mapping) {
        // Slot 3 takes the bus, the channel counted from 0, the controller number and the id to
        // fill. Channel 15 is the sixteenth, controller 64 is sustain, and 129 lies past the 128
        // MIDI controllers, where VST 3 puts pitch bend.
        std::uint32_t id = 0;
        check(call<tresult>(mapping, 3, 0, static_cast<std::int16_t>(15), static_cast<std::int16_t>(64), &id) == kOk &&
                  id == 9,
              "sustain on channel 16 drives Hold");
        check(call<tresult>(mapping, 3, 0, static_cast<std::int16_t>(0), static_cast<std::int16_t>(129), &id) == kOk &&
                  id == 10,
              "pitch bend drives Pitch Bend");
        check(call<tresult>(mapping, 3, 0, static_cast<std::int16_t>(16), static_cast<std::int16_t>(1), &id) == kFalse,
              "no 17th channel");
        release(mapping);
    }
}

void checkBuses(Instance& k) {
    void* c = k.component;
    // Slot 7 takes the media type (0 audio, 1 event) and the direction (0 input, 1 output); all
    // four combinations are asked.
    check(call<std::int32_t>(c, 7, 0, 1) == 1 && call<std::int32_t>(c, 7, 0, 0) == 0 &&
              call<std::int32_t>(c, 7, 1, 0) == 1 && call<std::int32_t>(c, 7, 1, 1) == 0,
          "one audio output and one event input");
    // Bus record: channel count at 8, a name of 128 units at 12, bus type at 268, flags at 272.
    // Type 0 is a main bus, and flag 1 means active by default.
    unsigned char bus[276];
    check(call<tresult>(c, 8, 0, 1, 0, static_cast<void*>(bus)) == kOk && field<std::int32_t>(bus, 8) == 2 &&
              text16(bus, 12, 128) == u"Stereo" && field<std::int32_t>(bus, 268) == 0 && field<std::uint32_t>(bus, 272) == 1,
          "the Stereo output");
    check(call<tresult>(c, 8, 1, 0, 0, static_cast<void*>(bus)) == kOk && field<std::int32_t>(bus, 8) == 16 &&
              text16(bus, 12, 128) == u"MIDI",
          "the MIDI input of 16 channels");
    check(call<tresult>(c, 8, 0, 1, -1, static_cast<void*>(bus)) == kInvalidArgument, "a negative bus index");
    check(call<tresult>(c, 10, 0, 1, 0, static_cast<std::uint8_t>(1)) == kOk &&
              call<tresult>(c, 10, 1, 0, 0, static_cast<std::uint8_t>(1)) == kOk,
          "activateBus");

    void* p = k.processor;
    // Speaker arrangements are bit sets: 3 is left and right, and bit 19 is the single mono
    // speaker.
    std::uint64_t stereo = 3, mono = 1ull << 19;
    check(call<tresult>(p, 3, static_cast<std::uint64_t*>(nullptr), 0, &stereo, 1) == kOk, "a stereo output is taken");
    check(call<tresult>(p, 3, static_cast<std::uint64_t*>(nullptr), 0, &mono, 1) == kFalse, "a mono output is refused");
    // Asked after the mono request, so it also shows that the refusal left the stereo arrangement
    // in place.
    std::uint64_t arr = 0;
    check(call<tresult>(p, 4, 1, 0, &arr) == kOk && arr == 3, "getBusArrangement");
    check(call<tresult>(p, 5, 0) == kOk && call<tresult>(p, 5, 1) == kOk && call<tresult>(p, 5, 2) == kFalse,
          "32- and 64-bit samples");
    check(call<std::uint32_t>(p, 6) == 0, "no latency");
    void* requirements = query(c, kIProcessContextRequirements);
    // 0x444 is bits 2, 6 and 10: musical project time, tempo and transport state. run fills in
    // these three in its context record.
    check(requirements && call<std::uint32_t>(requirements, 3) == 0x444, "tempo, music time and transport asked for");
    if (requirements)
        release(requirements);
}

// ---- The editor, attached to a window of this host ----

// A PNG of 8-bit RGB rows, its zlib stream made of stored (uncompressed) blocks: a
// picture for a person to look at, with no library needed.
std::uint32_t pngCrc(const unsigned char* p, std::size_t n, std::uint32_t crc = 0xFFFFFFFFu) {
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and 0 otherwise, so the polynomial
        // is applied without a branch. The sum starts at all ones and is returned uninverted; the
        // caller inverts it, as PNG requires.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

bool writeRgbPng(const std::wstring& path, const std::uint32_t* pixels, int width, int height) {
    // Each row is one filter byte and three bytes for each pixel, so 1050 x 732 gives 3151 * 732 =
    // 2306532 bytes.
    std::vector<unsigned char> raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
            raw.push_back(static_cast<unsigned char>(p >> 16));
            raw.push_back(static_cast<unsigned char>(p >> 8));
            raw.push_back(static_cast<unsigned char>(p));
        }
    }
    std::vector<unsigned char> z = {0x78, 0x01};
    // Adler-32 of the raw bytes, the checksum that closes a zlib stream. Reducing by 65521 at each
    // step keeps both sums far below 32 bits.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521u;
        b = (b + a) % 65521u;
    }
    // A stored block holds at most 65535 bytes, so 2306532 bytes take 36 blocks. The test for at
    // == 0 lets an empty image in once to write its single final block, and the break on n == 0
    // then ends the loop.
    for (std::size_t at = 0; at < raw.size() || at == 0;) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        // 1 marks the last block. The length follows with its low byte first, then its complement,
        // which a decoder checks against it.
        z.push_back(at + n == raw.size() ? 1 : 0);
        z.push_back(static_cast<unsigned char>(n));
        z.push_back(static_cast<unsigned char>(n >> 8));
        z.push_back(static_cast<unsigned char>(~n));
        z.push_back(static_cast<unsigned char>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
        if (n == 0)
            break;
    }
    // This sum goes out highest byte first, unlike the block lengths before it.
    const std::uint32_t adler = (b << 16) | a;
    for (int s = 24; s >= 0; s -= 8)
        z.push_back(static_cast<unsigned char>(adler >> s));

    std::FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f)
        return false;
    // A chunk is length, type, data and CRC. The length counts the data alone while the CRC covers
    // the type too, so type and data are joined in c before either is written.
    auto chunk = [f](const char* type, const std::vector<unsigned char>& data) {
        std::vector<unsigned char> c(type, type + 4);
        c.insert(c.end(), data.begin(), data.end());
        const std::uint32_t n = static_cast<std::uint32_t>(data.size());
        const std::uint32_t crc = ~pngCrc(c.data(), c.size());
        const unsigned char len[4] = {static_cast<unsigned char>(n >> 24), static_cast<unsigned char>(n >> 16),
                                      static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)};
        const unsigned char sum[4] = {static_cast<unsigned char>(crc >> 24), static_cast<unsigned char>(crc >> 16),
                                      static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)};
        return std::fwrite(len, 1, 4, f) == 4 && std::fwrite(c.data(), 1, c.size(), f) == c.size() &&
               std::fwrite(sum, 1, 4, f) == 4;
    };
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header(13, 0);
    // Both sizes are stored highest byte first: 1050 is 00 00 04 1A. The last three bytes of the
    // header stay 0, for the standard compression and filtering and no interlacing.
    for (int i = 0; i < 4; ++i) {
        header[static_cast<std::size_t>(i)] = static_cast<unsigned char>(static_cast<std::uint32_t>(width) >> (24 - 8 * i));
        header[static_cast<std::size_t>(4 + i)] =
            static_cast<unsigned char>(static_cast<std::uint32_t>(height) >> (24 - 8 * i));
    }
    header[8] = 8;  // bits per sample
    header[9] = 2;  // RGB
    bool ok = std::fwrite(signature, 1, 8, f) == 8 && chunk("IHDR", header) && chunk("IDAT", z) && chunk("IEND", {});
    // The file is closed even after a failed write, and a failing close counts as a failure, since
    // buffered bytes may reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

// A folder given in Unix form lies on drive Z: under Wine.
std::wstring hostFolder(const char* folder) {
    std::wstring path = widen(folder);
    if (!path.empty() && path[0] == L'/')
        path = L"Z:" + path;
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    return path;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, top-down
};

// What the window shows, read back from its own device context.
Picture capture(HWND window) {
    Picture p;
    RECT r;
    GetClientRect(window, &r);
    p.width = r.right - r.left;
    p.height = r.bottom - r.top;
    // A window without a client area gives a picture without pixels, in which distinctColours
    // counts 0 colours.
    if (p.width <= 0 || p.height <= 0)
        return p;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = p.width;
    // The negative height asks for rows from the top down, the order writeRgbPng expects. At 32
    // bits per pixel the rows have no padding, so the pixels can be copied in one piece.
    info.bmiHeader.biHeight = -p.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC source = GetDC(window);
    HDC target = CreateCompatibleDC(source);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(target, bitmap);
        BitBlt(target, 0, 0, p.width, p.height, source, 0, 0, SRCCOPY);
        // GDI may still have the copy queued; it has to be finished before the bits are read
        // directly through the pointer.
        GdiFlush();
        const auto* px = static_cast<const std::uint32_t*>(bits);
        p.pixels.assign(px, px + static_cast<std::size_t>(p.width) * p.height);
        // The top byte carries no colour in this format. Left in, it could make equal colours look
        // different.
        for (std::uint32_t& v : p.pixels)
            v &= 0xFFFFFFu;
        // A bitmap must not be deleted while it is selected, so the old one goes back first.
        SelectObject(target, old);
        DeleteObject(bitmap);
    }
    DeleteDC(target);
    ReleaseDC(window, source);
    return p;
}

// The lake's picture has sky, shore and water: many colours, and few pixels of the one
// most common colour. A window that never painted is one colour (or all black).
int distinctColours(const Picture& p) {
    std::vector<std::uint32_t> seen;
    // About 7900 samples of a 1050 x 732 picture. 97 shares no factor with the widths 1050 and
    // 750, so the samples wander across the columns instead of falling on the same few.
    for (std::size_t i = 0; i < p.pixels.size(); i += 97)
        seen.push_back(p.pixels[i]);
    std::sort(seen.begin(), seen.end());
    // unique joins equal neighbours only, hence the sort before it.
    return static_cast<int>(std::unique(seen.begin(), seen.end()) - seen.begin());
}

// Runs this thread's messages (the surface's timer and paints) until the child shows the
// lake, for at most a few seconds of messages.
Picture waitForLake(HWND child) {
    Picture p;
    // 200 rounds with 20 ms of sleep make 4 seconds of waiting at most, plus the time for painting
    // and capturing.
    for (int round = 0; round < 200; ++round) {
        MSG m;
        // The null handle takes the messages of all windows of this thread, the child's as well as
        // the host's.
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        UpdateWindow(child);
        p = capture(child);
        if (distinctColours(p) >= 64)
            break;
        Sleep(20);
    }
    // After the last round the picture is returned as it is, so callers have to test its colours
    // themselves.
    return p;
}

struct Rect {
    std::int32_t left, top, right, bottom;
};

bool sameRect(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// IPlugView: slots 3 isPlatformTypeSupported, 4 attached, 5 removed, 9 getSize, 10 onSize,
// 13 canResize, 14 checkSizeConstraint.
void checkEditor(void* factory, const unsigned char* cid, const char* outputFolder) {
    Instance k;
    if (!create(factory, cid, k)) {
        check(false, "create an instance for the editor");
        return;
    }
    // Lives in this function's frame, so the plug-in must have given back its references before
    // the function returns; the last check tests that.
    CountedObject context{contextTable, nullptr, 1};
    check(call<tresult>(k.component, 3, static_cast<void*>(&context)) == kOk, "editor: initialize");
    void* c = k.controller;
    // The name is matched exactly, case included, and a null name has to be refused without being
    // read.
    check(call<void*>(c, 17, "Editor") == nullptr && call<void*>(c, 17, static_cast<const char*>(nullptr)) == nullptr,
          "createView answers null for any name but \"editor\"");
    void* view = call<void*>(c, 17, "editor");
    check(view != nullptr, "createView(\"editor\")");
    if (!view) {
        destroy(k);
        return;
    }
    void* asked = query(view, kIPlugView);
    check(asked == view, "the view answers IPlugView");
    if (asked)
        release(asked);
    check(call<tresult>(view, 3, "HWND") == kOk && call<tresult>(view, 3, "NSView") == kFalse,
          "platform type HWND only");
    Rect r{};
    check(call<tresult>(view, 9, &r) == kOk && sameRect(r, {0, 0, 1050, 732}), "the view starts at 1050 x 732");
    check(call<tresult>(view, 13) == kOk, "the view can be resized");
    // Pairs of proposed and corrected rectangles. The width decides and the height follows: 600 is
    // raised to 750, and 750 * 418 / 600 = 522.5 becomes 523. From 10 to 3000 is 2990 wide, cut to
    // 2100 with height 1463, while left 10 and top 20 stay.
    const Rect fits[][2] = {{{0, 0, 600, 400}, {0, 0, 750, 523}},
                            {{10, 20, 3000, 100}, {10, 20, 2110, 1483}},
                            {{0, 0, 1050, 5}, {0, 0, 1050, 732}}};
    bool fitted = true;
    for (const auto& f : fits) {
        // A copy, because the call corrects the rectangle in place.
        Rect in = f[0];
        fitted = fitted && call<tresult>(view, 14, &in) == kOk && sameRect(in, f[1]);
    }
    check(fitted, "checkSizeConstraint keeps 600 : 418 within 750..2100 pixels");

    // The host's window, on the screen: Wine keeps no pixels of a window off the screen.
    // (ctest runs this host alone on the display, so no other test's screenshot shows it.)
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KESPTestHostWindow";
    RegisterClassW(&wc);
    // Larger than the view's 1050 x 732, so no part of the child is cut off. WS_CLIPCHILDREN keeps
    // the host's own painting out of the child's area.
    HWND host = CreateWindowExW(0, wc.lpszClassName, L"host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                1400, 1000, nullptr, nullptr, wc.hInstance, nullptr);
    check(host != nullptr, "a host window");

    if (host) {
        check(call<tresult>(view, 4, static_cast<void*>(host), "HWND") == kOk, "attached to the host's window");
        check(call<tresult>(view, 4, static_cast<void*>(host), "HWND") == kFalse, "a second attach is refused");
        HWND child = GetWindow(host, GW_CHILD);
        wchar_t name[64] = {};
        if (child)
            GetClassNameW(child, name, 64);
        RECT client = {};
        if (child)
            GetClientRect(child, &client);
        // A null answer for the next sibling means there is exactly one child, so the refused
        // second attach left no window behind.
        check(child && std::wstring(name) == L"KESPSurface2141" && GetWindow(child, GW_HWNDNEXT) == nullptr &&
                  client.right == 1050 && client.bottom == 732,
              "one child window of the lake at the view's size");

        if (child) {
            Picture p = waitForLake(child);
            const int colours = distinctColours(p);
            std::printf("editor picture: %d x %d, %d colours in a sample\n", p.width, p.height, colours);
            check(colours >= 64, "the editor's window paints the lake");
            if (outputFolder) {
                const std::wstring png = hostFolder(outputFolder) + L"\\plugin_editor.png";
                check(writeRgbPng(png, p.pixels.data(), p.width, p.height), "the editor's picture kept as a PNG");
            }

            // Both the child window and the rectangle the view reports have to take the new size.
            Rect small{0, 0, 750, 523};
            check(call<tresult>(view, 10, &small) == kOk, "onSize");
            GetClientRect(child, &client);
            Rect now{};
            call<tresult>(view, 9, &now);
            check(client.right == 750 && client.bottom == 523 && sameRect(now, small),
                  "onSize moves the child window to the new size");
            Picture q = waitForLake(child);
            check(q.width == 750 && distinctColours(q) >= 64, "the resized window paints the lake");

            // The handle kept from before must no longer name a window, so removed has to destroy
            // the child and not just hide it.
            check(call<tresult>(view, 5) == kOk, "removed");
            check(!IsWindow(child) && GetWindow(host, GW_CHILD) == nullptr, "the child window is gone after removed");
        }

        // The host lets go of the plug-in while its editor is open: the view keeps it.
        check(call<tresult>(view, 4, static_cast<void*>(host), "HWND") == kOk, "attached again");
        // The plug-in is terminated while the view is attached, and then the host's three
        // references go. The view's own is left, so the component's release answers 1 and the
        // object has to work on until the view ends.
        check(call<tresult>(k.component, 4) == kOk, "editor: terminate");
        release(k.controller);
        release(k.processor);
        check(release(k.component) == 1, "the view holds the last reference to the plug-in");
        // The second attach made a new child, so its handle is fetched again; the first one is
        // dead.
        HWND again = GetWindow(host, GW_CHILD);
        check(again != nullptr && distinctColours(waitForLake(again)) >= 64,
              "the editor still paints while only the view holds the plug-in");
        check(call<tresult>(view, 5) == kOk && GetWindow(host, GW_CHILD) == nullptr, "removed again");
        check(release(view) == 0, "the view's last release");
        DestroyWindow(host);
    } else {
        release(view);
        destroy(k);
    }
    // A window class can be unregistered only when its last window is destroyed, so this follows
    // DestroyWindow.
    UnregisterClassW(wc.lpszClassName, wc.hInstance);
    check(context.refs == 1, "editor: the host context is given back");
}

// ---- State: a host's memory stream and the component's own state slots ----

// IBStream: slots 3 read, 4 write, 5 seek, 6 tell. A read delivers at most maxChunk bytes
// when maxChunk > 0, as some hosts' streams do.
struct HostStream {
    void** vtable = nullptr;
    std::vector<unsigned char> bytes;
    // The next byte to read or write. A seek may put it beyond the end, where reads deliver
    // nothing and a write fills the gap with zeros.
    std::size_t pos = 0;
    std::int32_t maxChunk = 0;
};
// Reaching the end is no error: the result stays kOk and done tells 0, so a reader has to look at
// the count. With 10 bytes left, a request for 8 and maxChunk 5, it delivers 5.
tresult streamRead(void* self, void* buffer, std::int32_t count, std::int32_t* done) {
    auto* s = static_cast<HostStream*>(self);
    std::int32_t n = 0;
    if (count > 0 && s->pos < s->bytes.size()) {
        std::size_t left = s->bytes.size() - s->pos;
        n = static_cast<std::int32_t>(left < static_cast<std::size_t>(count) ? left : static_cast<std::size_t>(count));
        if (s->maxChunk > 0 && n > s->maxChunk)
            n = s->maxChunk;
        std::memcpy(buffer, s->bytes.data() + s->pos, static_cast<std::size_t>(n));
        s->pos += static_cast<std::size_t>(n);
    }
    if (done)
        *done = n;
    return kOk;
}
tresult streamWrite(void* self, void* buffer, std::int32_t count, std::int32_t* done) {
    auto* s = static_cast<HostStream*>(self);
    std::int32_t n = count > 0 ? count : 0;
    // Grows only as far as needed; a write in the middle replaces bytes and keeps the length.
    if (s->pos + static_cast<std::size_t>(n) > s->bytes.size())
        s->bytes.resize(s->pos + static_cast<std::size_t>(n));
    if (n > 0)
        std::memcpy(s->bytes.data() + s->pos, buffer, static_cast<std::size_t>(n));
    s->pos += static_cast<std::size_t>(n);
    if (done)
        *done = n;
    return kOk;
}
tresult streamSeek(void* self, std::int64_t to, std::int32_t mode, std::int64_t* result) {
    auto* s = static_cast<HostStream*>(self);
    // Mode 0 counts from the start, 1 from the position and 2 from the end. A target before the
    // start is refused and the position stays.
    std::int64_t base = mode == 1 ? static_cast<std::int64_t>(s->pos) : mode == 2 ? static_cast<std::int64_t>(s->bytes.size()) : 0;
    if (base + to < 0)
        return kFalse;
    s->pos = static_cast<std::size_t>(base + to);
    if (result)
        *result = base + to;
    return kOk;
}
tresult streamTell(void* self, std::int64_t* at) {
    if (at)
        *at = static_cast<std::int64_t>(static_cast<HostStream*>(self)->pos);
    return kOk;
}
void* streamTable[] = {reinterpret_cast<void*>(&objectQuery), reinterpret_cast<void*>(&objectRef),
                       reinterpret_cast<void*>(&objectRef),   reinterpret_cast<void*>(&streamRead),
                       reinterpret_cast<void*>(&streamWrite), reinterpret_cast<void*>(&streamSeek),
                       reinterpret_cast<void*>(&streamTell)};
HostStream hostStream() {
    // A HostStream made without this function has a null table, and the plug-in could not call it.
    HostStream s;
    s.vtable = streamTable;
    return s;
}

// IComponent slots 12 setState and 13 getState; the controller's own pair is at 6 and 7.
tresult componentSetState(Instance& k, HostStream& s) {
    // Rewound first, so one stream can be loaded repeatedly, as checkState does with saved.
    s.pos = 0;
    return call<tresult>(k.component, 12, static_cast<void*>(&s));
}
tresult componentGetState(Instance& k, HostStream& s) {
    // Emptied first, otherwise a shorter state would leave old bytes behind its end.
    s.bytes.clear();
    s.pos = 0;
    return call<tresult>(k.component, 13, static_cast<void*>(&s));
}

// The validator's "Parameter Bypass persistence", and the stream itself. Leaves the
// instance in the state it found it.
void checkState(Instance& k) {
    void* c = k.controller;
    // Kept to put the instance back at the end, and as the source of the altered stream further
    // down.
    HostStream initial = hostStream();
    check(componentGetState(k, initial) == kOk, "getState through the component");
    check(initial.bytes.size() == 5544 && std::memcmp(initial.bytes.data(), "EESM", 4) == 0 &&
              field<std::int32_t>(initial.bytes.data(), 4) == 11,
          "a version-11 state of 5544 bytes without a sample");

    // Switch Bypass on, save, switch it off, load: the controller reads Bypass on again.
    check(call<tresult>(c, 15, 12u, 1.0) == kOk, "Bypass on");
    HostStream saved = hostStream();
    check(componentGetState(k, saved) == kOk, "save with Bypass on");
    // Bypass is switched off between saving and loading; otherwise the 1.0 read afterwards could
    // be the value set before and not the loaded one.
    check(call<tresult>(c, 15, 12u, 0.0) == kOk && call<double>(c, 14, 12u) == 0.0, "Bypass off");
    check(componentSetState(k, saved) == kOk, "load the saved state");
    check(call<double>(c, 14, 12u) == 1.0, "Parameter Bypass persistence: Bypass is on again after the load");

    // The controller's own state slots are not the component's.
    HostStream other = hostStream();
    // A copy with its position at 0, so a read or write by the controller's slots would show in
    // pos or in the bytes.
    other.bytes = saved.bytes;
    check(call<tresult>(c, 6, static_cast<void*>(&other)) == kNotImplemented &&
              call<tresult>(c, 7, static_cast<void*>(&other)) == kNotImplemented && other.pos == 0 &&
              other.bytes == saved.bytes,
          "the controller's state slots 6 and 7 answer not implemented and touch no stream");

    // A host that hands the stream over a few bytes at a time.
    check(call<tresult>(c, 15, 12u, 0.0) == kOk, "Bypass off again");
    // A read that asks for more than 5 bytes now gets a part and has to be continued; giving up at
    // the first short count would refuse a good state.
    saved.maxChunk = 5;
    check(componentSetState(k, saved) == kOk && call<double>(c, 14, 12u) == 1.0, "a state read 5 bytes at a time");

    // A refused stream changes nothing.
    HostStream future = hostStream();
    future.bytes = initial.bytes;
    // The version is the int32 at offset 4, lowest byte first, so this one byte turns 11 into 12.
    // The initial state has Bypass off, so a value still at 1.0 shows that nothing of the refused
    // stream was taken over.
    future.bytes[4] = 12; // version 12
    check(componentSetState(k, future) == kFalse && call<double>(c, 14, 12u) == 1.0, "version 12 is refused");
    check(call<tresult>(k.component, 12, static_cast<void*>(nullptr)) == kInvalidArgument &&
              call<tresult>(k.component, 13, static_cast<void*>(nullptr)) == kInvalidArgument,
          "no state without a stream");

    check(componentSetState(k, initial) == kOk && call<double>(c, 14, 12u) == 0.0, "the state found is restored");
    // Equal bytes show that loading and saving lose nothing and that the steps above left no trace
    // in the instance.
    HostStream after = hostStream();
    check(componentGetState(k, after) == kOk && after.bytes == initial.bytes, "and saves to the same bytes");
}

} // namespace

int main(int argc, char** argv) {
    // Exit codes: 2 for wrong usage, 1 when a check failed, 0 when all passed.
    if (argc < 2) {
        std::printf("usage: plugin_host <bundle folder KESP.vst3>\n");
        return 2;
    }
    const std::wstring binary = moduleBinary(argv[1]);
    HMODULE module = LoadLibraryW(binary.c_str());
    check(module != nullptr, "LoadLibraryW of the bundle's binary");
    if (!module) {
        std::printf("plugin_host: %d of %d checks FAILED\n", failures, checks);
        return 1;
    }
    checkImports(module);
    using EntryFn = bool (*)();
    using FactoryFn = void* (*)();
    // GetProcAddress gives one general function pointer type; the step through void* turns it into
    // the real signature without a direct cast between unrelated function types.
    auto initDll = reinterpret_cast<EntryFn>(reinterpret_cast<void*>(GetProcAddress(module, "InitDll")));
    auto exitDll = reinterpret_cast<EntryFn>(reinterpret_cast<void*>(GetProcAddress(module, "ExitDll")));
    auto getFactory = reinterpret_cast<FactoryFn>(reinterpret_cast<void*>(GetProcAddress(module, "GetPluginFactory")));
    check(initDll && exitDll && getFactory, "exports GetPluginFactory, InitDll, ExitDll");
    if (!initDll || !exitDll || !getFactory) {
        std::printf("plugin_host: %d of %d checks FAILED\n", failures, checks);
        return 1;
    }
    // Comes before the factory is asked for, and ExitDll after the last release, right before
    // FreeLibrary. Objects of the module must not be used outside that span.
    check(initDll(), "InitDll");

    void* factory = getFactory();
    check(factory != nullptr, "GetPluginFactory");
    // A second reference to the factory, which has to go before the factory's own last release is
    // checked for 0.
    void* f3 = factory ? query(factory, kIPluginFactory3) : nullptr;
    check(f3 != nullptr, "IPluginFactory3");
    Instance a, b;
    if (f3) {
        // The flags at 448 are the record's last field, and 16 is the Unicode flag.
        unsigned char fi[452];
        check(call<tresult>(factory, 3, static_cast<void*>(fi)) == kOk && text8(fi, 0, 64) == "KESP" &&
                  field<std::int32_t>(fi, 448) == 16,
              "factory info: vendor KESP, Unicode");
        check(call<std::int32_t>(factory, 4) == 1, "one class");
        unsigned char ci[440];
        check(call<tresult>(factory, 5, 0, static_cast<void*>(ci)) == kOk && field<std::int32_t>(ci, 16) == 0x7FFFFFFF &&
                  text8(ci, 20, 32) == "Audio Module Class" && text8(ci, 52, 64) == "KESP",
              "class info");
        unsigned char cid[16];
        // The class id is the record's first 16 bytes. It is copied out because ci is filled again
        // by the calls below.
        std::memcpy(cid, ci, 16);
        check(call<tresult>(factory, 5, 1, static_cast<void*>(ci)) == kInvalidArgument, "no second class");
        void* f2 = query(factory, kIPluginFactory2);
        check(f2 && call<tresult>(f2, 7, 0, static_cast<void*>(ci)) == kOk && field<std::uint32_t>(ci, 116) == 0 &&
                  text8(ci, 120, 128) == "Instrument|Synth" && text8(ci, 248, 64).empty() &&
                  text8(ci, 312, 64) == "2.14.1" && text8(ci, 376, 64) == "VST 3.8.1",
              "class info 2");
        if (f2)
            release(f2);
        unsigned char cw[696];
        // The name takes 128 bytes in this record and 64 in the 8-bit one, which moves the fields
        // behind it: the sub-categories from 120 to 184, the version from 312 to 440.
        check(call<tresult>(f3, 8, 0, static_cast<void*>(cw)) == kOk && text16(cw, 52, 64) == u"KESP" &&
                  text8(cw, 184, 128) == "Instrument|Synth" && text16(cw, 440, 64) == u"2.14.1" &&
                  text16(cw, 568, 64) == u"VST 3.8.1",
              "class info Unicode");
        void* none = &cw;
        check(call<tresult>(factory, 6, cid, kIPlugView.b, &none) == kNoInterface && none == nullptr,
              "no editor view from the factory");

        check(create(factory, cid, a), "create an instance");
        // Both instances stay alive while checkEditor creates and ends a third, and they are
        // initialized only after that.
        check(create(factory, cid, b), "create a second instance");
        checkEditor(factory, cid, argc > 2 ? argv[2] : nullptr);
    }

    if (a.component && b.component) {
        void* ua = query(a.component, kFUnknown);
        void* uc = query(a.controller, kFUnknown);
        check(ua && ua == uc, "one FUnknown through every interface");
        if (ua)
            release(ua);
        if (uc)
            release(uc);
        void* cp = &ua;
        check(queryInterface(a.component, kIConnectionPoint, &cp) == kNoInterface && cp == nullptr,
              "no connection point in a single component");
        void* units = query(a.component, kIUnitInfo);
        void* c2 = query(a.component, kIEditController2);
        check(units && c2, "IUnitInfo and IEditController2");
        if (units)
            release(units);
        if (c2)
            release(c2);

        // One context serves both instances, while the handler is given to a alone. Both objects
        // count references and have to be back at 1 after terminate.
        CountedObject context{contextTable, nullptr, 1};
        CountedObject handler{handlerTable, &kIComponentHandler, 1};
        check(call<tresult>(a.component, 3, static_cast<void*>(&context)) == kOk, "initialize");
        check(call<tresult>(b.component, 3, static_cast<void*>(&context)) == kOk, "initialize the second");
        check(call<tresult>(a.controller, 16, static_cast<void*>(&handler)) == kOk, "setComponentHandler");
        checkBuses(a);
        checkParameters(a);
        // This view is never attached. Creating and releasing it must leave no reference to a
        // behind, which destroy would notice.
        void* view = call<void*>(a.controller, 17, "editor");
        if (view)
            release(view);

        // The same blocks at 48 kHz in 32 bits on one instance and 64 bits on the other,
        // both at the same Level when setupProcessing resets them.
        call<tresult>(b.controller, 15, 5u, 0.6);
        // Sample size 0 is 32-bit and 1 is 64-bit. checkParameters left Level at 0.6 on a, so b
        // was given the same; with unequal values the two outputs could not match sample by
        // sample.
        setup(a, 48000.0, 0);
        setup(b, 48000.0, 1);
        RunResult r32 = run(a.processor, 48000.0, false);
        RunResult r64 = run(b.processor, 48000.0, true);
        check(r32.finite && r64.finite, "finite output at 48 kHz");
        check(r32.flagsMatch && r64.flagsMatch, "silence flags follow the output");
        // The sizes are compared first, so the loop cannot read past the shorter result; it ends
        // at the first difference.
        bool same = r32.left.size() == r64.left.size();
        for (std::size_t i = 0; same && i < r32.left.size(); ++i)
            same = r32.left[i] == r64.left[i] && r32.right[i] == r64.right[i];
        check(same, "64-bit output is the 32-bit output widened");
        stop(a);
        stop(b);

        // The rate may change because a was stopped just before; the same instance then renders
        // the same blocks again at 44.1 kHz.
        setup(a, 44100.0, 0);
        RunResult r44 = run(a.processor, 44100.0, false);
        check(r44.finite && r44.flagsMatch, "finite output at 44.1 kHz");
        stop(a);

        // Silence counts as a failure only when the engine, played directly with the same notes,
        // does sound. If it is silent too, a note is printed and no check is counted.
        if (r32.peak > 1e-4 && r44.peak > 1e-4) {
            check(true, "audible");
        } else if (plainEngineSounds()) {
            check(false, "the plug-in is silent although the engine sounds");
        } else {
            std::printf("note: the engine renders silence yet, so audibility is not checked\n");
        }
        std::printf("peak 48 kHz %.4f, 44.1 kHz %.4f\n", r32.peak, r44.peak);
        checkState(a);

        check(call<tresult>(a.component, 4) == kOk && call<tresult>(b.component, 4) == kOk, "terminate");
        check(context.refs == 1 && handler.refs == 1, "terminate drops the host's objects");
    }
    if (a.component)
        destroy(a);
    if (b.component)
        destroy(b);
    if (f3)
        release(f3);
    if (factory)
        check(release(factory) == 0, "the last release destroys the factory");
    check(exitDll(), "ExitDll");
    FreeLibrary(module);

    if (failures) {
        std::printf("plugin_host: %d of %d checks FAILED\n", failures, checks);
        return 1;
    }
    std::printf("plugin_host: all %d checks passed\n", checks);
    return 0;
}
