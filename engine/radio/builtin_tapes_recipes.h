// The six synthesis recipes of the built-in tapes. Each fills h[i], the sound of sample i
// before the common envelope, for the 144,000 samples of a tape (t = i / 48000 s).
#pragma once

namespace lake::recipes {

// What every recipe shares: the noise n = fast - slow of the two filtered generators and
// the slow filter's own output, and the running phase step f0 / 48000 (single precision).
struct RecipeInput {
    const double* noise;
    const double* slow;
    int count;
    double f0;
    double step;
};

void brass(const RecipeInput& in, double* h);
void vowel(const RecipeInput& in, double* h);
void wire(const RecipeInput& in, double* h);
void shortwave(const RecipeInput& in, double* h);
void wood(const RecipeInput& in, double* h);
void rain(const RecipeInput& in, double* h);

} // namespace lake::recipes
