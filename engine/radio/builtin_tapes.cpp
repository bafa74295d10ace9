// The six built-in tapes: static storage, the one-time build and its undoing at exit, and
// what the recipes share (noise, envelope, loudness).
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/radio/builtin_tapes_recipes.h"
#include "engine/radio/tape.h"

namespace lake {
namespace {

// Raw storage, so the tapes are built (and destroyed) exactly when the engine says.
alignas(Tape) unsigned char gStorage[sizeof(Tape) * kBuiltinTapeCount];

Tape* storedTapes() { return std::launder(reinterpret_cast<Tape*>(gStorage)); }

struct BuiltinRecipe {
    float basePitch;
    int kind;
    void (*synth)(const recipes::RecipeInput&, double*);
};

// Indexed by lake::RadioSource.
const BuiltinRecipe kRecipes[kBuiltinTapeCount] = {
    {293.6648f, 0, recipes::brass},
    {220.0f, 1, recipes::vowel},
    {110.0f, 2, recipes::wire},
    {220.0f, 3, recipes::shortwave},
    {196.0f, 0, recipes::wood},
    {220.0f, 3, recipes::rain},
};

} // namespace

void makeBuiltinTape(Tape& tape, int source) {
    const BuiltinRecipe& r = kRecipes[source];
    const int n = kBuiltinTapeSamples;

    // Noise from one 32-bit LCG (seed 907 for every tape) through two one-pole low-passes.
    std::vector<double> noise(n);
    std::vector<double> slow(n);
    std::uint32_t state = 907u;
    double s = 0.0;
    double f = 0.0;
    for (int i = 0; i < n; ++i) {
        state = state * 1664525u + 1013904223u;
        double u = static_cast<double>(state >> 8) * (1.0 / 8388608.0) - 1.0;
        s += 0.11 * (u - s);
        f += 0.57 * (u - f);
        noise[i] = f - s;
        slow[i] = s;
    }

    std::vector<double> h(n);
    recipes::RecipeInput in{noise.data(), slow.data(), n, static_cast<double>(r.basePitch),
                            static_cast<double>(r.basePitch / 48000.0f)};
    r.synth(in, h.data());

    // A 1.25 ms rise and a fall over the last 1/6 s; loudness measured before rounding.
    tape.samples.resize(static_cast<std::size_t>(n));
    double peak = 0.0;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = i / 48000.0;
        const double fall = 6.0 * (3.0 - t);
        const double rise = 800.0 * t;
        const double y = (fall < 1.0 ? fall : 1.0) * (rise < 1.0 ? rise : 1.0) * h[i];
        peak = std::fabs(y) > peak ? std::fabs(y) : peak;
        sum += y * y;
        tape.samples[static_cast<std::size_t>(i)] = static_cast<float>(y);
    }
    const double rms = std::sqrt(sum / n);
    tape.gain = static_cast<float>(0.235 / rms < 0.89 / peak ? 0.235 / rms : 0.89 / peak);
    for (float& v : tape.samples)
        v *= tape.gain;

    tape.kind = r.kind;
    tape.custom = false;
    tape.basePitch = r.basePitch;
    tape.prepare();
}

void buildBuiltinTapes() {
    Tape* tapes = storedTapes();
    int constructed = 0;
    try {
        for (; constructed < kBuiltinTapeCount; ++constructed)
            new (static_cast<void*>(tapes + constructed)) Tape();
        for (int s = 0; s < kBuiltinTapeCount; ++s)
            makeBuiltinTape(tapes[s], s);
    } catch (...) {
        while (constructed > 0)
            tapes[--constructed].~Tape();
        throw;
    }
}

void destroyBuiltinTapes() {
    Tape* tapes = storedTapes();
    for (int s = kBuiltinTapeCount - 1; s >= 0; --s)
        tapes[s].~Tape();
}

const Tape* builtinTapes() {
    // A failed build throws out of here and is tried again by the next engine.
    static const bool built = [] {
        buildBuiltinTapes();
        std::atexit(destroyBuiltinTapes);
        return true;
    }();
    (void)built;
    return storedTapes();
}

} // namespace lake
