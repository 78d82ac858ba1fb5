// A sound recipe: the parsed form of one text file in assets/sounds, and the parser that reads it.
// The language is described in this folder's README.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace synth {

// A recipe that cannot be read. what() is "file:line: reason" (line 0 when no single line is to blame).
class RecipeError : public std::runtime_error {
public:
    RecipeError(const std::string& file, int line, const std::string& reason);
};

enum class Wave { Sine, Triangle, Square, Saw, Noise };

// A value that glides exponentially from `from` to `to` over `seconds`, then holds; seconds 0 means constant.
struct Sweep {
    double from = 1.0;
    double to = 1.0;
    double seconds = 0.0;
    double at(double t) const; // t: seconds since the note began
};

struct Oscillator {
    Wave wave = Wave::Sine;
    double level = 1.0;       // linear amplitude
    double ratio = 1.0;       // frequency multiple of the note
    double detuneCents = 0.0; // cents
    double fmRatio = 0.0;     // modulator frequency as a multiple of this oscillator's; 0: no modulation
    double fmIndex = 0.0;     // modulation index in radians at full envelope
};

enum class FilterKind { LowPass, HighPass, BandPass };

struct Filter {
    FilterKind kind = FilterKind::LowPass;
    Sweep cutoff{1000.0, 1000.0, 0.0}; // Hz
    double q = 0.7071;
    double wobbleHz = 0.0;      // slow sine movement of the cutoff; 0: none
    double wobbleOctaves = 0.0; // its peak depth
    bool moves() const { return cutoff.seconds > 0.0 || wobbleOctaves > 0.0; }
};

// Attack is linear; decay and release are exponential-shaped curves that land exactly on their target.
struct Envelope {
    double attack = 0.002; // seconds
    double decay = 0.2;    // seconds
    double sustain = 1.0;  // 0..1
    double release = 0.05; // seconds
};

struct Instrument {
    std::string name;
    int line = 0;
    std::vector<Oscillator> oscillators;
    Envelope envelope;
    Sweep pitch;               // frequency multiplier over the note's life
    double vibratoHz = 0.0;    // Hz
    double vibratoCents = 0.0; // cents, peak
    double tremoloHz = 0.0;    // Hz
    double tremoloDepth = 0.0; // 0..1
    std::vector<Filter> filters;
    double drive = 0.0; // soft saturation amount; 0: clean
    double gainDb = 0.0;
};

struct Delay {
    double beats = 0.5;
    double feedback = 0.3; // 0..0.95
    double mix = 0.25;     // 0..1, wet share
};

struct Reverb {
    double size = 0.7; // 0..1, longer tail as it grows
    double damp = 0.4; // 0..1, darker tail as it grows
    double mix = 0.25; // 0..1, wet share
};

// Gain, placement and effects applied to the sum of a track, or to the whole clip (the master bus).
struct Bus {
    double gainDb = 0.0;
    double pan = 0.0;            // -1 left .. 1 right
    std::vector<Filter> filters; // fixed cutoffs: sweeps belong to instruments
    std::optional<Delay> delay;
    std::optional<Reverb> reverb;
};

struct Note {
    double startBeats = 0.0;
    double lengthBeats = 1.0;
    double hz = 440.0;
    double velocity = 1.0; // linear
};

// Random short notes strewn over a time span (bubbles, clinks). Drawn from the recipe's seed.
struct Scatter {
    int count = 0;
    double startSeconds = 0.0;
    double endSeconds = -1.0; // -1: the end of the clip
    double lowHz = 200.0;
    double highHz = 2000.0;
    double lengthSeconds = 0.05;
    double softest = 0.5; // linear velocity range
    double loudest = 1.0;
    double spread = 0.0; // random pan range around the track's pan
    int line = 0;
};

struct Track {
    std::string name;
    int line = 0;
    std::string instrument;
    Bus bus;
    double startSeconds = 0.0;  // offset of the whole track
    std::vector<Note> notes;    // in order of start
    double sequenceBeats = 0.0; // length of the written sequence; a loop repeats it to fill the clip
    std::vector<Scatter> scatters;
};

struct Recipe {
    std::string file; // as given to the parser, for messages
    int channels = 1;
    int sampleRate = 44100;
    double tempo = 60.0; // beats per minute
    int meter = 4;       // beats per bar
    int loopBars = 0;    // > 0: a seamless loop of this many bars
    double lengthSeconds = 0.0;
    double peakDb = -1.0;             // ceiling of the decoded file, dBFS
    std::optional<double> loudnessDb; // RMS of the loudest 300 ms, dBFS
    std::uint32_t seed = 1;
    double fadeInSeconds = 0.0;
    double fadeOutSeconds = 0.005;
    double quality = 0.6; // Vorbis quality 0..1
    std::vector<Instrument> instruments;
    std::vector<Track> tracks;
    Bus master;

    bool loop() const { return loopBars > 0; }
    double secondsPerBeat() const { return 60.0 / tempo; }
    // Whole clip in samples: the loop's bars, or the one-shot length.
    std::int64_t frameCount() const;
    const Instrument* findInstrument(std::string_view name) const;
};

Recipe parseRecipe(std::string_view text, const std::string& fileName);
Recipe loadRecipe(const std::filesystem::path& path);

// Note name such as "C4", "F#3" or "Bb2" to Hz (A4 = 440); nullopt when it is not one.
std::optional<double> noteHz(std::string_view name);

} // namespace synth
