// Measures of a finished sound file, and the judgement of whether it is fit for the game.
#pragma once

#include "audio_file.h"

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace synth {

// What a file must satisfy.
struct Expectation {
    bool loop = false; // its end must run into its start without a click
    double minSeconds = 0.0;
    double maxSeconds = std::numeric_limits<double>::infinity();
    double ceilingDb = -1.0;         // sample peak limit, dBFS
    std::optional<double> maxLoudDb; // limit of the loudest 300 ms RMS, dBFS
    std::optional<double> minLoudDb; // floor of the loudest 300 ms RMS, dBFS (catches near silence)
};

// Step and bend at a join, against the largest of the same near it. A join is a click when its step
// (difference of neighbouring samples) or its bend (change of that difference) stands far above the
// signal's own around it.
struct Join {
    double step = 0.0;
    double localStep = 0.0;
    double bend = 0.0;
    double localBend = 0.0;
    // How far past its click limit: above 1 it clicks.
    double badness() const;
    bool clicks() const { return badness() > 1.0; }
};

struct Measurement {
    int sampleRate = 0;
    int channels = 0;
    double seconds = 0.0;
    double peakDb = 0.0; // sample peak
    double rmsDb = 0.0;  // over the whole file
    double loudDb = 0.0; // loudest 300 ms
    Join seam;           // loops: the last samples into the first, worst channel
    Join worst;          // the most click-like join anywhere (a one-shot's edges count, against silence)
    double worstSeconds = 0.0;
    double firstSample = 0.0; // one-shots: largest magnitude of the first sample over the channels
    double lastSample = 0.0;
};

double toDb(double linear);

Measurement measure(const Decoded& decoded, bool loop);

// Every way the measurement fails the expectation, as readable sentences; empty when it passes.
std::vector<std::string> judge(const Measurement& m, const Expectation& e);

} // namespace synth
