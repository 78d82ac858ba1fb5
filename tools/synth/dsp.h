// The building blocks of the synthesiser: a seeded noise source, band-limited oscillators, envelopes,
// biquad filters, a delay, a reverb, a true-peak estimate and a look-ahead limiter.
#pragma once

#include "recipe.h"

#include <array>
#include <cstdint>
#include <vector>

namespace synth {

// Audio of one clip: one vector of samples per channel, all of the same length.
using Channels = std::vector<std::vector<double>>;

// SplitMix64: small, fast, and the same sequence everywhere.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    double uniform(); // [0, 1)
    double range(double low, double high) { return low + (high - low) * uniform(); }

private:
    std::uint64_t state_;
};

// One oscillator's running phase. `phaseShift` is phase modulation in cycles.
class OscillatorState {
public:
    OscillatorState(Wave wave, double startPhase, std::uint64_t noiseSeed);
    double next(double hz, int sampleRate, double phaseShift);

private:
    Wave wave_;
    double phase_; // cycles, 0..1
    Rng noise_;
};

// Level of an envelope at t seconds after note-on, for a note held `gate` seconds.
double envelopeLevel(const Envelope& envelope, double t, double gate);
// Seconds after note-on when the envelope has fallen silent for good.
double envelopeEnd(const Envelope& envelope, double gate);

// Transposed direct form II biquad with the usual audio cookbook coefficients.
class Biquad {
public:
    void set(FilterKind kind, double hz, double q, int sampleRate);
    double process(double x) {
        const double y = b0_ * x + z1_;
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return y;
    }

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double z1_ = 0, z2_ = 0;
};

// A stage that processes one frame (all channels) at a time, keeping state between frames.
class FrameEffect {
public:
    virtual ~FrameEffect() = default;
    virtual void process(double* frame) = 0;
    // Samples after which an impulse has died away to about -80 dB.
    virtual std::int64_t tailFrames() const = 0;
};

class FilterBank final : public FrameEffect {
public:
    FilterBank(const std::vector<Filter>& filters, int channels, int sampleRate);
    void process(double* frame) override;
    std::int64_t tailFrames() const override { return tail_; }

private:
    int channels_;
    std::vector<std::vector<Biquad>> perChannel_;
    std::int64_t tail_;
};

class DelayEffect final : public FrameEffect {
public:
    DelayEffect(const Delay& delay, double secondsPerBeat, int channels, int sampleRate);
    void process(double* frame) override;
    std::int64_t tailFrames() const override;

private:
    Delay settings_;
    int channels_;
    std::size_t length_;
    std::size_t pos_ = 0;
    std::vector<std::vector<double>> lines_;
};

// A Schroeder-Moorer reverb: parallel damped combs into series all-passes, per channel with
// slightly different lengths so that the two sides decorrelate.
class ReverbEffect final : public FrameEffect {
public:
    ReverbEffect(const Reverb& reverb, int channels, int sampleRate);
    void process(double* frame) override;
    std::int64_t tailFrames() const override;

private:
    struct Comb {
        std::vector<double> buffer;
        std::size_t pos = 0;
        double store = 0;
    };
    struct AllPass {
        std::vector<double> buffer;
        std::size_t pos = 0;
    };
    Reverb settings_;
    int channels_;
    double feedback_;
    double damp_;
    std::vector<std::array<Comb, 8>> combs_;
    std::vector<std::array<AllPass, 4>> allPasses_;
    std::size_t longestComb_ = 0;
};

// Runs an effect over the audio in place. A loop is processed as the endless repetition it will be played
// as: warm-up passes fill the effect's memory with the loop's own end, so its start continues that end.
void applyEffect(FrameEffect& effect, Channels& audio, bool loop);

// Largest absolute sample value over all channels.
double samplePeak(const Channels& audio);
// Largest absolute value of the band-limited signal between samples too (4x oversampled estimate).
double truePeak(const Channels& audio, bool loop);
// RMS over all channels of the loudest window of `windowSeconds` (the whole clip when shorter).
double loudestRms(const Channels& audio, int sampleRate, double windowSeconds, bool loop);

// Look-ahead limiter: scales down just enough, with smooth gain changes, that no sample and no true-peak
// estimate exceeds `ceiling` (linear). A loop's gain curve wraps around its seam. Returns the smallest
// gain it applied (1: untouched).
double limit(Channels& audio, double ceiling, int sampleRate, bool loop);

} // namespace synth
