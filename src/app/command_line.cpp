/*
 * Turns the program's arguments into a CommandLine in one pass from left to right, and holds the
 * help text. A flag sets its field at once; an option with a value takes the next argument through
 * small lambdas that move the loop index past it. The first fault ends the pass and comes back in
 * the result's error. Rules that join two options run after the loop, so the order in which they
 * are given does not matter.
 */
#include "app/command_line.h"

#include <charconv>
#include <cstdlib>

namespace {
// from_chars reads "12x" as 12 and stops at the x; the p == end test refuses that. Empty text, a
// leading space or plus sign and a number too large for the type fail too. Use out only after a
// true result.
bool parseInt(const std::string& s, long long& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

// For an unsigned type from_chars takes no minus sign, so "-1" is refused instead of wrapping to a
// huge number.
bool parseUnsigned(const std::string& s, std::uint64_t& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

bool parseDouble(const std::string& s, double& out) {
    // On empty text strtod leaves end at the start, which is also the end, so the test below would
    // accept it as 0.
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size();
}
} // namespace

// The defaults named in this text are typed by hand; keep them in step with the initialisers in
// CommandLine.
const char* usageText() {
    return "usage: undertow [options]\n"
           "  --headless            no window and no sound device; virtual clocks\n"
           "  --seed N              seed of the game's random source (headless default 1)\n"
           "  --data-dir DIR        folder of the settings store\n"
           "  --store-read-only     read the settings store but never write it\n"
           "  --scene FILE          start from this scene file instead of the loading scene\n"
           "  --frame-time S        headless: real seconds each frame lasts (default 1/60)\n"
           "  --frames N            headless without a script: run N frames, then quit\n"
           "  --script FILE         headless: run the script, then quit\n"
           "  --trace FILE          write the event trace as JSON Lines (- = standard output)\n"
           "  --screenshot-dir DIR  where the script's screenshot command writes PNG files\n"
           "  --size WxH            window size, or the headless render size for screenshots (default "
           "1280x720)\n"
           "  --autoplay[=clumsy]   the autopilot plays (clumsy: only up for air once the bar is red,\n"
           "                        a beat late)\n"
           "  --record FILE         write the input of the session\n"
           "  --replay FILE         play a recorded session back headless\n"
           "  --dev                 show the developer coin grant button\n"
           "  --verbose             also log the game's diagnostic notes to standard error\n"
           "  --stats FILE          headless: heap, handler lists, objects and routines as JSON lines\n"
           "  --stats-every N       frames between those lines (default 600)\n"
           "  --help, --version\n";
}

CommandLineResult parseCommandLine(const std::vector<std::string>& args) {
    CommandLineResult r;
    CommandLine& o = r.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument whatever it looks like: in "--data-dir --dev" the folder is
        // "--dev" and the flag stays off. On failure r.error is already filled, so callers return
        // r as it is.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size()) {
                r.error = a + " needs a value";
                return false;
            }
            // Moving i keeps the loop from reading the value as an option; a still refers to the
            // option itself.
            out = args[++i];
            return true;
        };
        // An empty name would quietly mean "none": --data-dir "" the player's own store, --trace "" no trace.
        auto name = [&](std::string& out, const char* what) -> bool {
            if (!value(out)) return false;
            if (out.empty()) {
                r.error = a + " needs " + what + " name, not an empty one";
                return false;
            }
            return true;
        };
        auto file = [&](std::string& out) { return name(out, "a file's"); };
        std::string v;
        if (a == "--headless")
            o.headless = true;
        else if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--version")
            o.version = true;
        else if (a == "--dev")
            o.dev = true;
        else if (a == "--verbose")
            o.verbose = true;
        else if (a == "--autoplay")
            o.autoplay = true;
        else if (a == "--autoplay=clumsy")
            o.autoplay = o.clumsy = true;
        else if (a == "--store-read-only")
            o.storeReadOnly = true;
        else if (a == "--seed") {
            // Recordings carry any 64-bit seed.
            std::uint64_t n = 0;
            if (!value(v)) return r;
            if (!parseUnsigned(v, n))
                return {o, "--seed needs a whole number from 0 to 18446744073709551615, not \"" + v + "\""};
            // Held in an optional, so "--seed 0" differs from no --seed; --frames works the same
            // way.
            o.seed = n;
        } else if (a == "--data-dir") {
            if (!name(o.dataDir, "a folder's")) return r;
        } else if (a == "--scene") {
            if (!file(o.scene)) return r;
        } else if (a == "--frame-time") {
            if (!value(v)) return r;
            // !(x > 0) also refuses a NaN, which strtod accepts as "nan"; "inf" fails the upper
            // limit.
            if (!parseDouble(v, o.frameTime) || !(o.frameTime > 0.0) || o.frameTime > 10.0)
                return {o, "--frame-time needs seconds above 0 and at most 10, not \"" + v + "\""};
        } else if (a == "--frames") {
            long long n = 0;
            if (!value(v)) return r;
            if (!parseInt(v, n) || n < 0)
                return {o, "--frames needs a whole number of 0 or more, not \"" + v + "\""};
            o.frames = n;
        } else if (a == "--script") {
            if (!file(o.script)) return r;
        } else if (a == "--trace") {
            if (!file(o.trace)) return r;
        } else if (a == "--screenshot-dir") {
            if (!name(o.screenshotDir, "a folder's")) return r;
        } else if (a == "--size") {
            if (!value(v)) return r;
            const auto x = v.find('x');
            long long w = 0, h = 0;
            // "1280x720" splits at index 4 into "1280" and "720". The npos test must come first,
            // since npos + 1 wraps to 0 and substr would return the whole text. "640x480x2" leaves
            // "480x2", which parseInt refuses.
            if (x == std::string::npos || !parseInt(v.substr(0, x), w) || !parseInt(v.substr(x + 1), h) ||
                w < 16 || h < 16 || w > 8192 || h > 8192)
                return {o, "--size needs WxH between 16 and 8192, not \"" + v + "\""};
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
        } else if (a == "--record") {
            if (!file(o.record)) return r;
        } else if (a == "--replay") {
            if (!file(o.replay)) return r;
        } else if (a == "--stats") {
            if (!file(o.stats)) return r;
        } else if (a == "--stats-every") {
            long long n = 0;
            if (!value(v)) return r;
            if (!parseInt(v, n) || n < 1)
                return {o, "--stats-every needs a whole number of frames above 0, not \"" + v + "\""};
            o.statsEvery = n;
        } else {
            r.error = "unknown option \"" + a + "\" (see --help)";
            return r;
        }
    }
    // Must precede the --script test: a replay turns headless on, so --script beside it needs no
    // --headless.
    if (!o.replay.empty()) o.headless = true;
    if (!o.script.empty() && !o.headless) return {o, "--script needs --headless"};
    return r;
}
