/*
 * Renders each track as separate mono voices, one per note or scattered hit, sums them into a
 * track bus, and runs that bus through its effects before adding it to the clip. The master bus
 * stage, fades for one-shots, one overall gain and the limiter follow in that order, so the level
 * is measured on the processed sound. Voice seeds derive from the recipe's seed, the track's index
 * and a running count, which makes the drawn values repeatable. Loops are circular: voice tails
 * wrap onto the start, and the finished audio is rotated to begin at a quiet frame.
 */
#include "render.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

namespace synth {

namespace {

constexpr double twoPi = 2.0 * std::numbers::pi;

double fromDb(double db) {
    return std::pow(10.0, db / 20.0);
}

// The multiplication binds before the xor, so the two arguments are not interchangeable. Overflow
// simply wraps, as the type is unsigned.
std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
    return Rng(a * 0x9E3779B97F4A7C15ull ^ b).next();
}

struct Voice {
    std::int64_t start = 0; // frame of note-on
    double gate = 0.0;      // seconds held
    double hz = 440.0;
    double velocity = 1.0;
    double pan = 0.0;
    std::uint64_t seed = 0;
};

// Per sample the chain is oscillators, filters, drive, then envelope, tremolo and gain. As the
// envelope comes after the drive, a fading note keeps its saturation instead of cleaning up as it
// gets quieter. Index 0 of the result is the note-on.
std::vector<double> renderVoice(const Instrument& inst, const Voice& voice, int sampleRate) {
    const double end = envelopeEnd(inst.envelope, voice.gate);
    const auto frames = static_cast<std::size_t>(std::ceil(end * sampleRate)) + 1;
    std::vector<double> out(frames, 0.0);

    Rng rng(voice.seed);
    std::vector<OscillatorState> oscillators;
    std::vector<double> modPhases(inst.oscillators.size(), 0.0);
    std::vector<double> multipliers;
    for (const Oscillator& o : inst.oscillators) {
        // Sines start at zero so a hard attack stays clean; the others start anywhere, which unlocks
        // detuned copies from each other.
        const double phase = o.wave == Wave::Sine ? 0.0 : rng.uniform();
        // Draws follow the oscillators' order, and a sine takes one fewer. Appending an oscillator
        // leaves the earlier ones as they were; inserting one changes those after it.
        oscillators.emplace_back(o.wave, phase, rng.next());
        multipliers.push_back(o.ratio * std::pow(2.0, o.detuneCents / 1200.0));
    }
    std::vector<Biquad> filters(inst.filters.size());
    const bool sweeping =
        std::any_of(inst.filters.begin(), inst.filters.end(), [](const Filter& f) { return f.moves(); });
    for (std::size_t k = 0; k < filters.size(); ++k)
        filters[k].set(inst.filters[k].kind, inst.filters[k].cutoff.from, inst.filters[k].q, sampleRate);

    const double gain = fromDb(inst.gainDb) * voice.velocity;
    // Scales the saturation so that an input of 1 still comes out as 1. With drive 2, an input of
    // 0.5 becomes tanh(1) / tanh(2), about 0.79. Drive 0 is kept apart because it would divide by
    // zero.
    const double driveNorm = inst.drive > 0 ? 1.0 / std::tanh(inst.drive) : 1.0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double env = envelopeLevel(inst.envelope, t, voice.gate);
        double hz = voice.hz * inst.pitch.at(t);
        if (inst.vibratoCents > 0)
            hz *= std::pow(2.0, inst.vibratoCents * std::sin(twoPi * inst.vibratoHz * t) / 1200.0);
        double sum = 0.0;
        for (std::size_t k = 0; k < oscillators.size(); ++k) {
            const Oscillator& o = inst.oscillators[k];
            const double f = hz * multipliers[k];
            // In cycles, not radians, hence the division of the radian index by twoPi below.
            double shift = 0.0;
            if (o.fmRatio > 0) {
                // The modulation follows the envelope, so a struck tone starts bright and mellows.
                shift = o.fmIndex * env * std::sin(twoPi * modPhases[k]) / twoPi;
                modPhases[k] += f * o.fmRatio / sampleRate;
                // Keeps the phase within one cycle, so a long note does not lose precision as it
                // grows.
                modPhases[k] -= std::floor(modPhases[k]);
            }
            sum += o.level * oscillators[k].next(f, sampleRate, shift);
        }
        // Moving cutoffs are refreshed every 16 frames, about 0.36 ms at 44100 Hz, rather than per
        // sample. Frame 0 is included, so the starting values set above are replaced at once.
        if (sweeping && i % 16 == 0)
            for (std::size_t k = 0; k < filters.size(); ++k) {
                const Filter& f = inst.filters[k];
                double cutoff = f.cutoff.at(t);
                if (f.wobbleOctaves > 0)
                    cutoff *= std::pow(2.0, f.wobbleOctaves * std::sin(twoPi * f.wobbleHz * t));
                filters[k].set(f.kind, cutoff, f.q, sampleRate);
            }
        for (Biquad& b : filters)
            sum = b.process(sum);
        if (inst.drive > 0) sum = std::tanh(inst.drive * sum) * driveNorm;
        double tremolo = 1.0;
        // Only ever dips: the factor starts at 1 and reaches 1 - depth half a cycle later, so
        // depth 0.4 moves between 1 and 0.6.
        if (inst.tremoloDepth > 0)
            tremolo = 1.0 - inst.tremoloDepth * 0.5 * (1.0 - std::cos(twoPi * inst.tremoloHz * t));
        out[i] = sum * env * tremolo * gain;
    }
    return out;
}

// Notes come first, then scatters, not sorted by time. The count runs on through both, so adding a
// note changes the seeds of the voices after it.
std::vector<Voice> voicesOf(const Recipe& recipe, const Track& track, std::size_t trackIndex) {
    const double spb = recipe.secondsPerBeat();
    const int sr = recipe.sampleRate;
    const double clipSeconds = static_cast<double>(recipe.frameCount()) / sr;
    std::vector<Voice> voices;
    // Four bars of 4 beats over an 8-beat sequence give 2 passes. Rounding keeps a quotient just
    // under a whole number from losing a pass.
    const int repeats =
        recipe.loop() && track.sequenceBeats > 0
            ? static_cast<int>(std::lround(recipe.loopBars * recipe.meter / track.sequenceBeats))
            : 1;
    std::uint64_t count = 0;
    const std::uint64_t trackSeed = mix(recipe.seed, trackIndex + 1);
    for (int r = 0; r < repeats; ++r)
        for (const Note& note : track.notes) {
            const double beat = note.startBeats + r * track.sequenceBeats;
            voices.push_back({std::llround((track.startSeconds + beat * spb) * sr), note.lengthBeats * spb,
                              note.hz, note.velocity, track.bus.pan, mix(trackSeed, ++count)});
        }
    for (std::size_t s = 0; s < track.scatters.size(); ++s) {
        const Scatter& scatter = track.scatters[s];
        // Each scatter has its own generator, so editing the notes or another scatter's count does
        // not move these hits. The order of the draws below is part of the result.
        Rng rng(mix(trackSeed, 0x5CA77E5ull + s));
        const double endSeconds = scatter.endSeconds < 0 ? clipSeconds : scatter.endSeconds;
        for (int i = 0; i < scatter.count; ++i) {
            const double at = rng.range(scatter.startSeconds, endSeconds);
            // Spreads pitches evenly by musical interval rather than by Hz: between 200 and 2000,
            // a draw of 0.5 gives about 632 Hz, not 1100.
            const double hz = scatter.lowHz * std::pow(scatter.highHz / scatter.lowHz, rng.uniform());
            const double velocity = rng.range(scatter.softest, scatter.loudest);
            // A pan beyond -1 or 1 would turn one of the gains in mixVoice negative.
            const double pan =
                std::clamp(track.bus.pan + rng.range(-scatter.spread, scatter.spread), -1.0, 1.0);
            voices.push_back({std::llround((track.startSeconds + at) * sr), scatter.lengthSeconds, hz,
                              velocity, pan, mix(trackSeed, ++count)});
        }
    }
    return voices;
}

// Adds a mono voice into the bus at its pan; a loop wraps the voice's end onto its start.
void mixVoice(Channels& bus, const std::vector<double>& samples, const Voice& voice, bool loop) {
    const auto frames = static_cast<std::int64_t>(bus[0].size());
    double gains[2] = {1.0, 1.0};
    if (bus.size() == 2) { // equal power, unity at the centre
        // Maps pan -1..1 to an angle of 0..pi/2. Centre gives both sides 1; hard left gives sqrt2
        // and 0. The squares add up to 2 throughout. Mono ignores pan.
        const double angle = (voice.pan + 1.0) * std::numbers::pi / 4.0;
        gains[0] = std::numbers::sqrt2 * std::cos(angle);
        gains[1] = std::numbers::sqrt2 * std::sin(angle);
    }
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // In a loop of 1000 frames, sample 15 of a voice starting at 990 lands on frame 5, and a
        // voice longer than the loop wraps repeatedly. A one-shot drops whatever passes its end.
        std::int64_t at = voice.start + static_cast<std::int64_t>(i);
        if (loop)
            at %= frames;
        else if (at >= frames)
            break;
        for (std::size_t c = 0; c < bus.size(); ++c)
            bus[c][static_cast<std::size_t>(at)] += samples[i] * gains[c];
    }
}

// Works in place. The reverb hears the delay's echoes because it runs after it. Effects are built
// afresh on each call, so nothing carries over from one track to the next.
void applyBus(const Recipe& recipe, const Bus& bus, Channels& audio) {
    const int channels = static_cast<int>(audio.size());
    if (!bus.filters.empty()) {
        FilterBank filters(bus.filters, channels, recipe.sampleRate);
        applyEffect(filters, audio, recipe.loop());
    }
    if (bus.delay) {
        DelayEffect delay(*bus.delay, recipe.secondsPerBeat(), channels, recipe.sampleRate);
        applyEffect(delay, audio, recipe.loop());
    }
    if (bus.reverb) {
        ReverbEffect reverb(*bus.reverb, channels, recipe.sampleRate);
        applyEffect(reverb, audio, recipe.loop());
    }
    const double gain = fromDb(bus.gainDb);
    for (auto& channel : audio)
        for (double& x : channel)
            x *= gain;
}

void applyFades(const Recipe& recipe, Channels& audio) {
    const std::size_t frames = audio[0].size();
    const auto fadeIn = std::min(frames, static_cast<std::size_t>(recipe.fadeInSeconds * recipe.sampleRate));
    const auto fadeOut =
        std::min(frames, static_cast<std::size_t>(recipe.fadeOutSeconds * recipe.sampleRate));
    for (auto& channel : audio) {
        for (std::size_t i = 0; i < fadeIn; ++i)
            channel[i] *= static_cast<double>(i) / fadeIn;
        // Raised cosine down to an exact zero on the last sample.
        for (std::size_t i = 0; i < fadeOut; ++i) {
            // Dividing by fadeOut - 1 makes u reach exactly 1 on the last sample; a one-sample
            // fade would divide by zero, so it goes straight to 1.
            const double u = fadeOut > 1 ? static_cast<double>(i) / (fadeOut - 1) : 1.0;
            channel[frames - fadeOut + i] *= 0.5 + 0.5 * std::cos(std::numbers::pi * u);
        }
    }
}

// Where a loop's file should begin: the frame, at most `search` frames before the first beat, where the
// sound is quietest and nearest to zero. The first play starts from silence there without a click, and the
// codec's small errors at the two ends of the file, which do not match each other, are smallest.
std::size_t quietStart(const Channels& audio, std::size_t search, std::size_t halfWindow) {
    const std::size_t frames = audio[0].size();
    search = std::min(search, frames / 4);
    halfWindow = std::min(halfWindow, frames / 4);
    // Reads the loop circularly. The remainder of a negative index is negative in C++, hence the
    // second step: with 1000 frames, -3 becomes 997.
    const auto at = [&](const std::vector<double>& x, std::int64_t i) {
        const auto n = static_cast<std::int64_t>(frames);
        return x[static_cast<std::size_t>(((i % n) + n) % n)];
    };
    // Sum of squares over the window around each candidate, slid along from the earliest.
    const auto first = -static_cast<std::int64_t>(search);
    const auto h = static_cast<std::int64_t>(halfWindow);
    double energy = 0.0;
    for (const auto& x : audio)
        for (std::int64_t k = first - h; k <= first + h; ++k)
            energy += at(x, k) * at(x, k);
    const double width = static_cast<double>((2 * h + 1) * static_cast<std::int64_t>(audio.size()));
    std::int64_t best = 0;
    double bestCost = std::numeric_limits<double>::infinity();
    for (std::int64_t i = first; i <= 0; ++i) {
        // The worst channel decides: its distance from zero plus its jump from the previous frame.
        // A sample of 0.1 after 0.04 costs 0.16.
        double edge = 0.0;
        for (const auto& x : audio)
            edge = std::max(edge, std::abs(at(x, i)) + std::abs(at(x, i) - at(x, i - 1)));
        // Rounding in the running sum can leave it slightly below zero, and the root would then be
        // NaN, which never compares as cheaper.
        const double cost = edge + std::sqrt(std::max(energy, 0.0) / width);
        if (cost < bestCost) {
            bestCost = cost;
            best = i;
        }
        // Moves the window one frame on: the sample entering on the right is added and the one
        // leaving on the left removed.
        for (const auto& x : audio)
            energy += at(x, i + h + 1) * at(x, i + h + 1) - at(x, i - h) * at(x, i - h);
    }
    // Turns the offset into an index: -20 in 1000 frames gives 980. Zero stays 0, not the frame
    // count.
    return best == 0 ? 0 : frames - static_cast<std::size_t>(-best);
}

} // namespace

Clip render(const Recipe& recipe) {
    const auto frames = static_cast<std::size_t>(recipe.frameCount());
    const auto channels = static_cast<std::size_t>(recipe.channels);
    Clip clip{recipe.sampleRate, recipe.loop(), Channels(channels, std::vector<double>(frames, 0.0))};
    for (std::size_t t = 0; t < recipe.tracks.size(); ++t) {
        const Track& track = recipe.tracks[t];
        // The track's instrument must exist in the recipe, as the result is dereferenced directly.
        const Instrument& inst = *recipe.findInstrument(track.instrument);
        Channels bus(channels, std::vector<double>(frames, 0.0));
        for (const Voice& voice : voicesOf(recipe, track, t))
            mixVoice(bus, renderVoice(inst, voice, recipe.sampleRate), voice, recipe.loop());
        applyBus(recipe, track.bus, bus);
        for (std::size_t c = 0; c < channels; ++c)
            for (std::size_t i = 0; i < frames; ++i)
                clip.audio[c][i] += bus[c][i];
    }
    applyBus(recipe, recipe.master, clip.audio);
    if (!recipe.loop()) applyFades(recipe, clip.audio);

    const double ceiling = fromDb(recipe.peakDb);
    const double level = recipe.loudnessDb ? loudestRms(clip.audio, recipe.sampleRate, 0.3, recipe.loop())
                                           : truePeak(clip.audio, recipe.loop());
    // Also protects the division by level below.
    if (level <= 1e-9) throw RecipeError(recipe.file, 0, "the recipe renders silence");
    // One gain for all channels keeps the stereo balance. A target of -20 dB is 0.1, so a measured
    // 0.05 gives a gain of 2.
    const double gain = (recipe.loudnessDb ? fromDb(*recipe.loudnessDb) : ceiling) / level;
    for (auto& channel : clip.audio)
        for (double& x : channel)
            x *= gain;
    // Needed after the gain because a loudness target can push peaks over the ceiling. A returned
    // factor of 0.5 is reported as about 6 dB.
    clip.limitedDb = -20.0 * std::log10(limit(clip.audio, ceiling, recipe.sampleRate, recipe.loop()));
    if (recipe.loop()) {
        const auto search = static_cast<std::size_t>(0.03 * recipe.sampleRate);
        const auto halfWindow = static_cast<std::size_t>(0.002 * recipe.sampleRate);
        const std::size_t start = quietStart(clip.audio, search, halfWindow);
        // Each channel turns by the same amount, so they stay aligned and no sample is lost. The
        // first beat ends up at most 30 ms into the file.
        for (auto& channel : clip.audio)
            std::rotate(channel.begin(), channel.begin() + static_cast<std::ptrdiff_t>(start), channel.end());
    }
    return clip;
}

} // namespace synth
