/*
 * Turns the text of a sound recipe into a Recipe and rejects it with file and line at the first
 * mistake. The text is split into numbered lines of words, and a Reader hands out the words of one
 * line while checking types and ranges. Parser keeps the recipe being built and the block that is
 * open, and sends each line to the handler of that block. Rules that span several lines, such as a
 * track naming its instrument or filling the loop, are checked after the last line has been read.
 * The small functions at the top do the arithmetic on the finished data: sweeps, clip length,
 * instrument lookup and note pitch.
 */
#include "recipe.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace synth {

RecipeError::RecipeError(const std::string& file, int line, const std::string& reason)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + reason) {
}

// Moves by equal ratios in equal times, so a sweep covers the same musical interval each second:
// 400 to 100 in 2 s stands at 200 after 1 s. Both ends must be above zero, which the parser's
// ranges ensure. A sweep without a duration returns its target at once, and testing that first
// avoids dividing by zero.
double Sweep::at(double t) const {
    if (seconds <= 0.0 || t >= seconds) return to;
    if (t <= 0.0) return from;
    return from * std::pow(to / from, t / seconds);
}

// The exact length of the clip, rounded to the nearest frame. A loop takes it from bars and beats:
// 4 bars of 4 beats at half a second each are 8 s. The renderer's front end compares the decoded
// file with this number.
std::int64_t Recipe::frameCount() const {
    const double seconds = loop() ? loopBars * meter * secondsPerBeat() : lengthSeconds;
    return static_cast<std::int64_t>(std::llround(seconds * sampleRate));
}

// Returns null for an unknown name. The pointer leads into the instruments vector, so it must not
// be kept while instruments are still being added.
const Instrument* Recipe::findInstrument(std::string_view name) const {
    for (const Instrument& instrument : instruments)
        if (instrument.name == name) return &instrument;
    return nullptr;
}

// Equal temperament with A4 at 440 Hz. Bb2 has letter value 11, less 1 for the flat, so midi is 12
// * 3 + 10 = 46 and the pitch 440 * 2^(-23/12), about 116.5 Hz. Names that do not fit the pattern
// give nullopt.
std::optional<double> noteHz(std::string_view name) {
    if (name.size() < 2) return std::nullopt;
    // Semitones above C, because the octave number changes at C and not at A: B3 is directly below
    // C4.
    static constexpr int semitoneOfLetter[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    const char letter = name[0];
    if (letter < 'A' || letter > 'G') return std::nullopt;
    int semitone = semitoneOfLetter[letter - 'A'];
    std::size_t i = 1;
    // Accidentals add up, so C##4 is D4, and they may cross the octave: Cb4 comes out as B3.
    while (i < name.size() && (name[i] == '#' || name[i] == 'b'))
        semitone += name[i++] == '#' ? 1 : -1;
    int octave = 0;
    const char* first = name.data() + i;
    const char* last = name.data() + name.size();
    auto [end, error] = std::from_chars(first, last, octave);
    // The octave must be the whole rest of the name, so "C4x" and a bare "C#" are refused.
    if (error != std::errc{} || end != last || first == last || octave < 0 || octave > 9) return std::nullopt;
    const int midi = 12 * (octave + 1) + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

namespace {

// One recipe line that has at least one word; splitLines drops the others, so words[0] can be read
// without a test.
struct Line {
    int number = 0;
    std::vector<std::string> words;
};

// Cuts the text into words per line. A carriage return before the line feed counts as white space
// and disappears with it.
std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    int number = 0;
    std::size_t pos = 0;
    // The <= lets a last line without a line feed through; a text that ends in one yields an empty
    // extra line, which is dropped.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        // Counted before blank and comment lines are dropped, so the numbers match what an editor
        // shows.
        ++number;
        // A comment is a word that starts with '#'; inside a word '#' is a sharp (F#3).
        for (std::size_t hash = raw.find('#'); hash != std::string_view::npos; hash = raw.find('#', hash + 1))
            if (hash == 0 || raw[hash - 1] == ' ' || raw[hash - 1] == '\t') {
                // In "F#3 # lead" the first '#' follows a letter and is passed over, the second
                // follows a space and cuts the line there.
                raw = raw.substr(0, hash);
                break;
            }
        Line line{number, {}};
        std::istringstream words{std::string(raw)};
        for (std::string word; words >> word;)
            line.words.push_back(word);
        if (!line.words.empty()) lines.push_back(std::move(line));
        pos = end + 1;
    }
    return lines;
}

// Accepts a word only if all of it is a finite number. from_chars ignores the locale and takes no
// leading plus sign; it does read "inf" and "nan", hence the isfinite test.
std::optional<double> parseNumber(std::string_view word) {
    double value = 0.0;
    const char* last = word.data() + word.size();
    auto [end, error] = std::from_chars(word.data(), last, value);
    if (error != std::errc{} || end != last || word.empty() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Reads the words of one line, with the file and line for every complaint.
class Reader {
public:
    // Keeps references only, so the file name and the line must outlive the reader.
    Reader(const std::string& file, const Line& line) : file_(file), line_(line) {}

    [[noreturn]] void fail(const std::string& reason) const {
        throw RecipeError(file_, line_.number, reason);
    }
    const std::string& command() const { return line_.words[0]; }
    int lineNumber() const { return line_.number; }
    bool done() const { return next_ >= line_.words.size(); }
    // Valid only while done() is false.
    const std::string& peek() const { return line_.words[next_]; }

    // Takes the next word and moves on; the text in what completes the complaint when the line has
    // ended.
    std::string word(const char* what) {
        if (done()) fail("'" + command() + "' needs " + what);
        return line_.words[next_++];
    }
    // Both limits are allowed values. A word that is not a number and a number out of range get
    // different messages.
    double number(const char* what, double low, double high) {
        const std::string text = word(what);
        const std::optional<double> value = parseNumber(text);
        if (!value) fail("'" + command() + "': " + what + " must be a number, not '" + text + "'");
        if (*value < low || *value > high) {
            std::ostringstream range;
            range << "'" << command() << "': " << what << " " << text << " is outside " << low << " to "
                  << high;
            fail(range.str());
        }
        return *value;
    }
    // Demands a fixed word, such as the "in" between a sweep's target and its time.
    void expect(const char* keyword) {
        const std::string text = word(keyword);
        if (text != keyword) fail("'" + command() + "': expected '" + keyword + "', found '" + text + "'");
    }
    // Called once a command has read all it knows, so that leftover words are an error instead of
    // being silently ignored.
    void finish() const {
        if (!done()) fail("'" + command() + "': unexpected '" + peek() + "'");
    }
    // Runs the handler of each "key value..." pair left on the line.
    void options(const std::map<std::string, std::function<void()>>& handlers) {
        // A handler reads its own values from this same reader, which leaves the next key in front
        // for the next round. Options may come in any order, and a repeated one runs its handler
        // again.
        while (!done()) {
            const std::string key = word("an option");
            const auto found = handlers.find(key);
            if (found == handlers.end()) {
                std::string known;
                for (const auto& [name, handler] : handlers)
                    known += (known.empty() ? "" : ", ") + name;
                fail("'" + command() + "': unknown option '" + key + "' (known: " + known + ")");
            }
            found->second();
        }
    }

private:
    const std::string& file_;
    const Line& line_;
    // Starts at 1 because word 0 is the command.
    std::size_t next_ = 1;
};

// The upper limit for filter cutoffs, pitches written in hz and the scatter range.
constexpr double maxHz = 20000.0;

Wave parseWave(Reader& in) {
    static const std::map<std::string, Wave> waves{{"sine", Wave::Sine},
                                                   {"triangle", Wave::Triangle},
                                                   {"square", Wave::Square},
                                                   {"saw", Wave::Saw},
                                                   {"noise", Wave::Noise}};
    const std::string name = in.word("a wave");
    const auto found = waves.find(name);
    if (found == waves.end()) in.fail("unknown wave '" + name + "' (sine, triangle, square, saw, noise)");
    return found->second;
}

// An empty result is not an error: the callers use it to go on to their other commands.
std::optional<FilterKind> filterKind(const std::string& command) {
    if (command == "lowpass") return FilterKind::LowPass;
    if (command == "highpass") return FilterKind::HighPass;
    if (command == "bandpass") return FilterKind::BandPass;
    return std::nullopt;
}

// Reads a cutoff and its options, for example "lowpass 800 to 200 in 2 q 1.5", which sweeps from
// 800 to 200 Hz in 2 s. Instruments may sweep and wobble; the filters of tracks and of the master
// pass sweepAllowed as false and get an error for either.
Filter parseFilter(Reader& in, FilterKind kind, bool sweepAllowed) {
    Filter filter{kind, {}, 0.7071};
    // Both ends start equal, so the filter stands still unless "to" gives another target.
    filter.cutoff.from = filter.cutoff.to = in.number("a cutoff in Hz", 10.0, maxHz);
    in.options(
        {{"to",
          [&] {
              if (!sweepAllowed)
                  in.fail("'" + in.command() + "': a bus filter cannot sweep; sweep it in the instrument");
              filter.cutoff.to = in.number("a target cutoff in Hz", 10.0, maxHz);
              in.expect("in");
              filter.cutoff.seconds = in.number("a sweep time in seconds", 0.001, 600.0);
          }},
         {"q", [&] { filter.q = in.number("a q", 0.1, 30.0); }},
         {"wobble", [&] {
              if (!sweepAllowed)
                  in.fail("'" + in.command() + "': a bus filter cannot wobble; wobble it in the instrument");
              filter.wobbleHz = in.number("a wobble rate in Hz", 0.01, 50.0);
              filter.wobbleOctaves = in.number("a wobble depth in octaves", 0.0, 4.0);
          }}});
    return filter;
}

// Note length: a number of beats or a fraction such as 1/3.
double parseBeats(Reader& in, std::string_view text, std::string_view token) {
    std::optional<double> value;
    // "1/3" gives 0.333 beats. A second slash ends up in the lower part and makes it no number,
    // and a lower part of zero or less leaves value empty, so nothing is divided by zero.
    if (const std::size_t slash = text.find('/'); slash != std::string_view::npos) {
        const auto top = parseNumber(text.substr(0, slash));
        const auto bottom = parseNumber(text.substr(slash + 1));
        if (top && bottom && *bottom > 0) value = *top / *bottom;
    } else {
        value = parseNumber(text);
    }
    if (!value || *value <= 0.0 || *value > 1000.0)
        in.fail("note '" + std::string(token) + "': length '" + std::string(text) +
                "' is not a positive number of beats");
    return *value;
}

std::optional<double> pitchHz(std::string_view text) {
    // The size test leaves a bare "hz" to noteHz, which refuses it.
    if (text.size() > 2 && text.substr(text.size() - 2) == "hz") {
        const auto hz = parseNumber(text.substr(0, text.size() - 2));
        if (hz && *hz >= 1.0 && *hz <= maxHz) return hz;
        return std::nullopt;
    }
    return noteHz(text);
}

// One token of a notes line: a rest "r", pitches joined with '+', then ":beats", "*velocity", "xrepeats".
void parseNoteToken(Reader& in, Track& track, double defaultBeats, const std::string& token) {
    // Everything before the first ':', '*' or 'x' is the pitch part. With "C4+E4:1/2*0.8x3" that
    // is "C4+E4", followed by half a beat, velocity 0.8 and three repeats: six notes are added and
    // the track moves on by 1.5 beats.
    const std::size_t suffix = token.find_first_of(":*x");
    const std::string_view base = std::string_view(token).substr(0, std::min(suffix, token.size()));
    double beats = defaultBeats;
    double velocity = 1.0;
    int repeats = 1;
    // Suffixes may come in any order and a repeated kind replaces the earlier value. Without a
    // suffix pos is npos and the loop does not run.
    for (std::size_t pos = suffix; pos < token.size();) {
        const char kind = token[pos];
        const std::size_t end = token.find_first_of(":*x", pos + 1);
        const std::string_view value = std::string_view(token).substr(
            pos + 1, end == std::string::npos ? std::string::npos : end - pos - 1);
        if (kind == ':') {
            beats = parseBeats(in, value, token);
        } else if (kind == '*') {
            const auto v = parseNumber(value);
            if (!v || *v < 0.0 || *v > 4.0) in.fail("note '" + token + "': velocity must be 0 to 4");
            velocity = *v;
        } else {
            const auto n = parseNumber(value);
            if (!n || *n < 1 || *n > 256 || *n != std::floor(*n))
                in.fail("note '" + token + "': repeat count must be a whole 1 to 256");
            repeats = static_cast<int>(*n);
        }
        pos = end == std::string::npos ? token.size() : end;
    }
    std::vector<double> pitches;
    // A rest leaves the list empty, so the loop at the end adds no notes but still advances the
    // time.
    if (base != "r") {
        std::size_t start = 0;
        // The <= also looks at the empty name after a trailing '+', so "C4+" and a token without a
        // pitch are reported.
        while (start <= base.size()) {
            std::size_t plus = base.find('+', start);
            if (plus == std::string_view::npos) plus = base.size();
            const std::string_view name = base.substr(start, plus - start);
            const auto hz = pitchHz(name);
            if (!hz)
                in.fail("note '" + token + "': '" + std::string(name) +
                        "' is not a note (C4, F#3, Bb2, 440hz) or a rest (r)");
            pitches.push_back(*hz);
            start = plus + 1;
        }
    }
    // The notes of a chord share one start; sequenceBeats moves on once per repeat, not once per
    // pitch.
    for (int i = 0; i < repeats; ++i) {
        for (double hz : pitches)
            track.notes.push_back({track.sequenceBeats, beats, hz, velocity});
        track.sequenceBeats += beats;
    }
}

// The state carried from line to line. line() is called for each line in order, and check() must
// follow the last one, because only then are all names and lengths known.
struct Parser {
    const std::string& file;
    Recipe recipe;
    // No line leads back to None, so the top-level settings must come before the first instrument,
    // track or master line. The meter is therefore settled before a bar line in the notes is
    // checked.
    enum class Block { None, Instrument, Track, Master } block = Block::None;
    double stepBeats = 1.0; // default note length of the current track
    int masterLine = 0;     // 0 until a master block is opened
    // Remembers that a fade was written at all, so a loop with even "fade in 0" is refused.
    bool fadeGiven = false;

    // Settings for the whole clip. Reader::number yields a double, so the whole-number settings
    // compare it with its floor before the cast.
    void topLevel(Reader& in) {
        const std::string& c = in.command();
        if (c == "channels") {
            const double n = in.number("1 or 2", 1, 2);
            if (n != std::floor(n)) in.fail("'channels' must be 1 or 2");
            recipe.channels = static_cast<int>(n);
        } else if (c == "tempo") {
            recipe.tempo = in.number("beats per minute", 10, 400);
        } else if (c == "meter") {
            const double n = in.number("beats per bar", 1, 16);
            if (n != std::floor(n)) in.fail("'meter' must be a whole number of beats");
            recipe.meter = static_cast<int>(n);
        } else if (c == "loop") {
            const double n = in.number("a number of bars", 1, 256);
            if (n != std::floor(n)) in.fail("a loop is a whole number of bars");
            recipe.loopBars = static_cast<int>(n);
            const std::string unit = in.word("'bars'");
            if (unit != "bars" && unit != "bar")
                in.fail("'loop' counts bars: write 'loop " + std::to_string(recipe.loopBars) + " bars'");
        } else if (c == "length") {
            recipe.lengthSeconds = in.number("seconds", 0.005, 600);
        } else if (c == "peak") {
            recipe.peakDb = in.number("a ceiling in dBFS", -40, -1);
        } else if (c == "loudness") {
            recipe.loudnessDb = in.number("an RMS level in dBFS", -60, -3);
        } else if (c == "seed") {
            // The upper limit is the largest 32-bit unsigned value, so the cast cannot overflow.
            recipe.seed = static_cast<std::uint32_t>(in.number("a whole number", 0, 4294967295.0));
        } else if (c == "fade") {
            const std::string which = in.word("'in' or 'out'");
            if (which != "in" && which != "out") in.fail("'fade' is 'fade in SECONDS' or 'fade out SECONDS'");
            (which == "in" ? recipe.fadeInSeconds : recipe.fadeOutSeconds) = in.number("seconds", 0, 60);
            fadeGiven = true;
        } else if (c == "quality") {
            recipe.quality = in.number("a Vorbis quality", 0.1, 1);
        } else {
            in.fail("unknown setting '" + c + "'");
        }
        in.finish();
    }

    // Applies to the instrument opened last. Oscillators and filters are appended in the order
    // they are written; the other commands replace the value given before.
    void instrumentLine(Reader& in) {
        Instrument& inst = recipe.instruments.back();
        const std::string& c = in.command();
        if (c == "osc") {
            Oscillator osc;
            osc.wave = parseWave(in);
            in.options({{"level", [&] { osc.level = in.number("a level", 0, 10); }},
                        {"ratio", [&] { osc.ratio = in.number("a frequency ratio", 0.01, 64); }},
                        {"detune", [&] { osc.detuneCents = in.number("cents", -2400, 2400); }},
                        {"fm", [&] {
                             osc.fmRatio = in.number("a modulator ratio", 0.01, 64);
                             osc.fmIndex = in.number("a modulation index", 0, 50);
                         }}});
            // Tested after the options because fm is one of them; an fmRatio above 0 marks the
            // oscillator as modulated.
            if (osc.fmRatio > 0 && osc.wave != Wave::Sine && osc.wave != Wave::Triangle)
                in.fail("'fm' works on sine and triangle oscillators only");
            inst.oscillators.push_back(osc);
        } else if (c == "envelope") {
            // Four numbers in a fixed order, all required; the sustain is a level and the other
            // three are times.
            inst.envelope.attack = in.number("an attack in seconds", 0, 30);
            inst.envelope.decay = in.number("a decay in seconds", 0, 30);
            inst.envelope.sustain = in.number("a sustain level", 0, 1);
            inst.envelope.release = in.number("a release in seconds", 0, 30);
        } else if (c == "pitch") {
            inst.pitch.from = inst.pitch.to = in.number("a frequency multiplier", 0.01, 64);
            in.options({{"to", [&] {
                             inst.pitch.to = in.number("a target multiplier", 0.01, 64);
                             in.expect("in");
                             inst.pitch.seconds = in.number("a sweep time in seconds", 0.001, 600);
                         }}});
        } else if (c == "vibrato") {
            inst.vibratoHz = in.number("a rate in Hz", 0, 50);
            inst.vibratoCents = in.number("a depth in cents", 0, 1200);
        } else if (c == "tremolo") {
            inst.tremoloHz = in.number("a rate in Hz", 0, 100);
            inst.tremoloDepth = in.number("a depth 0 to 1", 0, 1);
        } else if (const auto kind = filterKind(c)) {
            inst.filters.push_back(parseFilter(in, *kind, true));
        } else if (c == "drive") {
            inst.drive = in.number("an amount", 0, 20);
        } else if (c == "gain") {
            inst.gainDb = in.number("decibels", -60, 24);
        } else {
            in.fail("unknown instrument command '" + c +
                    "' (osc, envelope, pitch, vibrato, tremolo, lowpass, highpass, bandpass, drive, gain)");
        }
        in.finish();
    }

    // Handles the commands that tracks and the master share. It returns false without having read
    // anything when the command is not one of them, so the caller can try its own or complain;
    // mistakes inside a known command throw. Filters are added up, while a second delay or reverb
    // replaces the first.
    bool busLine(Reader& in, Bus& bus, bool master) {
        const std::string& c = in.command();
        if (c == "gain") {
            // The master has no pan: the next test fails for it, and the line ends as an unknown
            // master command.
            bus.gainDb = in.number("decibels", -60, 24);
        } else if (c == "pan" && !master) {
            bus.pan = in.number("a position -1 to 1", -1, 1);
        } else if (const auto kind = filterKind(c)) {
            bus.filters.push_back(parseFilter(in, *kind, false));
        } else if (c == "delay") {
            Delay delay;
            delay.beats = in.number("a time in beats", 0.01, 16);
            in.options({{"feedback", [&] { delay.feedback = in.number("a feedback", 0, 0.95); }},
                        {"mix", [&] { delay.mix = in.number("a wet share", 0, 1); }}});
            bus.delay = delay;
        } else if (c == "reverb") {
            Reverb reverb;
            in.options({{"size", [&] { reverb.size = in.number("a size", 0, 1); }},
                        {"damp", [&] { reverb.damp = in.number("a damping", 0, 1); }},
                        {"mix", [&] { reverb.mix = in.number("a wet share", 0, 1); }}});
            bus.reverb = reverb;
        } else {
            return false;
        }
        in.finish();
        return true;
    }

    void trackLine(Reader& in) {
        Track& track = recipe.tracks.back();
        const std::string& c = in.command();
        // Bus commands go first; busLine has then already checked for leftover words.
        if (busLine(in, track.bus, false)) return;
        if (c == "use") {
            track.instrument = in.word("an instrument name");
        } else if (c == "start") {
            track.startSeconds = in.number("seconds", 0, 600);
        } else if (c == "step") {
            // Applies to the notes read after it; those already stored keep their length.
            stepBeats = parseBeats(in, in.word("a default note length in beats"), "step");
        } else if (c == "notes") {
            while (!in.done()) {
                const std::string token = in.word("notes");
                if (token == "|") {
                    // A bar line adds no time, it only checks the count. In meter 4, beat 8 gives
                    // 2 and passes, beat 7.5 gives 1.875 and fails. The small tolerance absorbs
                    // the rounding of lengths such as 1/3.
                    const double bar = track.sequenceBeats / recipe.meter;
                    if (std::abs(bar - std::round(bar)) > 1e-6) {
                        std::ostringstream where;
                        where << "bar line at beat " << track.sequenceBeats
                              << " is not on a bar boundary (meter " << recipe.meter << ")";
                        in.fail(where.str());
                    }
                    continue;
                }
                parseNoteToken(in, track, stepBeats, token);
            }
        } else if (c == "scatter") {
            Scatter s;
            s.line = in.lineNumber();
            s.count = static_cast<int>(in.number("a count", 1, 10000));
            in.options({{"time",
                         [&] {
                             s.startSeconds = in.number("a start in seconds", 0, 600);
                             s.endSeconds = in.number("an end in seconds", 0, 600);
                             // The span must not be empty; the pitch and velocity ranges below do
                             // allow equal ends.
                             if (s.endSeconds <= s.startSeconds)
                                 in.fail("'scatter': the time span must end after it starts");
                         }},
                        {"pitch",
                         [&] {
                             s.lowHz = in.number("a lowest Hz", 1, maxHz);
                             // The lowest value just read becomes the lower limit here, so a
                             // reversed range is refused by number() itself.
                             s.highHz = in.number("a highest Hz", s.lowHz, maxHz);
                         }},
                        {"length", [&] { s.lengthSeconds = in.number("seconds", 0.001, 60); }},
                        {"velocity",
                         [&] {
                             s.softest = in.number("a softest velocity", 0, 4);
                             s.loudest = in.number("a loudest velocity", s.softest, 4);
                         }},
                        {"spread", [&] { s.spread = in.number("a pan spread", 0, 1); }}});
            track.scatters.push_back(s);
        } else {
            in.fail("unknown track command '" + c +
                    "' (use, notes, step, scatter, start, gain, pan, lowpass, highpass, bandpass, delay, "
                    "reverb)");
        }
        in.finish();
    }

    // Instrument, track and master lines open a new block wherever they stand, so they are looked
    // at before the current block gets the line.
    void line(const Line& raw) {
        Reader in(file, raw);
        const std::string& c = in.command();
        if (c == "instrument" || c == "track") {
            const std::string name = in.word("a name");
            in.finish();
            const bool isTrack = c == "track";
            // Tracks and instruments are compared only with their own kind, so a track may have
            // the same name as its instrument.
            const bool taken = isTrack ? std::any_of(recipe.tracks.begin(), recipe.tracks.end(),
                                                     [&](const Track& t) { return t.name == name; })
                                       : recipe.findInstrument(name) != nullptr;
            if (taken) in.fail(c + " '" + name + "' is defined twice");
            if (isTrack) {
                // The values are matched by position, so this line has to follow the order of the
                // fields in Track.
                recipe.tracks.push_back(Track{name, raw.number, {}, {}, 0.0, {}, 0.0, {}});
                // A step set in one track does not carry over into the next.
                stepBeats = 1.0;
                block = Block::Track;
            } else {
                recipe.instruments.push_back(Instrument{});
                recipe.instruments.back().name = name;
                recipe.instruments.back().line = raw.number;
                block = Block::Instrument;
            }
            return;
        }
        if (c == "master") {
            in.finish();
            // Line numbers start at 1, so 0 can stand for "not opened yet".
            if (masterLine != 0)
                in.fail("'master' is given twice (first on line " + std::to_string(masterLine) + ")");
            masterLine = raw.number;
            block = Block::Master;
            return;
        }
        switch (block) {
        case Block::None:
            topLevel(in);
            break;
        case Block::Instrument:
            instrumentLine(in);
            break;
        case Block::Track:
            trackLine(in);
            break;
        case Block::Master:
            if (!busLine(in, recipe.master, true))
                in.fail("unknown master command '" + c +
                        "' (gain, lowpass, highpass, bandpass, delay, reverb)");
            break;
        }
    }
    // For complaints that come after reading, when there is no Reader to supply the line.
    [[noreturn]] void fail(int lineNumber, const std::string& reason) const {
        throw RecipeError(file, lineNumber, reason);
    }

    void check() {
        // The two are equal in both bad cases: true and true when loop and length are both given,
        // false and false when neither is.
        if (recipe.loop() == (recipe.lengthSeconds > 0))
            fail(0, recipe.loop() ? "give either 'loop N bars' or 'length SECONDS', not both"
                                  : "give 'loop N bars' or 'length SECONDS'");
        if (recipe.loop() && fadeGiven) fail(0, "a loop cannot fade: its end runs into its start");
        if (recipe.tracks.empty()) fail(0, "no track: nothing would sound");
        const double loopBeats = recipe.loopBars * recipe.meter;
        for (std::size_t i = 0; i < recipe.tracks.size(); ++i) {
            const Track& track = recipe.tracks[i];
            if (track.instrument.empty())
                fail(track.line, "track '" + track.name + "' has no 'use INSTRUMENT'");
            // Looked up only now, so a track may stand above the instrument it uses.
            const Instrument* inst = recipe.findInstrument(track.instrument);
            if (!inst)
                fail(track.line,
                     "track '" + track.name + "' uses unknown instrument '" + track.instrument + "'");
            // Only instruments that a track uses are examined.
            if (inst->oscillators.empty()) fail(inst->line, "instrument '" + inst->name + "' has no 'osc'");
            // Rests add no notes, so a track made only of rests and without scatter ends here.
            if (track.notes.empty() && track.scatters.empty())
                fail(track.line, "track '" + track.name + "' has neither notes nor scatter");
            if (recipe.channels == 1) {
                const bool spread = std::any_of(track.scatters.begin(), track.scatters.end(),
                                                [](const Scatter& s) { return s.spread > 0; });
                if (track.bus.pan != 0.0 || spread)
                    fail(track.line, "track '" + track.name + "' pans, but the clip is mono ('channels 2')");
            }
            // A track with only scatter has no beats; skipping it also avoids dividing by zero.
            if (recipe.loop() && track.sequenceBeats > 0) {
                const double repeats = loopBeats / track.sequenceBeats;
                // In a 16-beat loop a 4-beat track fits 4 times, a 6-beat track 2.67 times and is
                // refused. The second test catches a pattern so long that the ratio is almost 0
                // and would pass as a whole number.
                if (std::abs(repeats - std::round(repeats)) > 1e-6 || std::round(repeats) < 1) {
                    std::ostringstream reason;
                    reason << "track '" << track.name << "': its " << track.sequenceBeats
                           << " beats do not fit a whole number of times into the " << loopBeats
                           << "-beat loop";
                    fail(track.line, reason.str());
                }
            }
        }
    }
};

} // namespace

// Returns only a recipe that passed all checks; the first mistake throws RecipeError and nothing
// of the partial recipe gets out.
Recipe parseRecipe(std::string_view text, const std::string& fileName) {
    Parser parser{fileName, {}};
    parser.recipe.file = fileName;
    for (const Line& line : splitLines(text))
        parser.line(line);
    parser.check();
    return parser.recipe;
}

// Reads the whole file before parsing. An empty file gives an empty text, which check() refuses
// because it has no track.
Recipe loadRecipe(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw RecipeError(path.string(), 0, "cannot be opened");
    std::ostringstream text;
    text << in.rdbuf();
    return parseRecipe(text.str(), path.string());
}

} // namespace synth
