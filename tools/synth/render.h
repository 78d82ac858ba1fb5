// Turns a recipe into finished audio: voices, track and master effects, fades, level and limiter.
#pragma once

#include "dsp.h"
#include "recipe.h"

namespace synth {

struct Clip {
    int sampleRate = 44100;
    bool loop = false;
    Channels audio;         // one vector per channel
    double limitedDb = 0.0; // the most the limiter took off to keep the ceiling (0: it did nothing)
};

// The recipe at its level target (loudness, else peak), with no true peak above its ceiling.
// Throws RecipeError when the recipe renders silence.
Clip render(const Recipe& recipe);

} // namespace synth
