// undertow_synth: renders a sound recipe to an OGG Vorbis file, or checks finished sound files.
#include "audio_file.h"
#include "check.h"
#include "recipe.h"
#include "render.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Turns the command line into either one rendered sound file or a table of measurements for
// existing ones. When rendering, renderOne writes the clip, reads the file back and lowers the
// level until the decoded peak fits the recipe's ceiling. When checking, check walks its arguments
// in order, carrying one Expectation along that options change and files are judged against.
// Errors in the arguments travel as std::invalid_argument to main, which adds this text and
// returns 2; other exceptions return 1.
constexpr const char* usage = R"(usage:
  undertow_synth [--verbose] [--max-quality Q] RECIPE.txt OUTPUT.ogg|OUTPUT.wav
      render one recipe (the language is described in tools/synth/README.md); --verbose tells
      the levels and how hard the limiter worked; --max-quality caps the recipe's Vorbis quality
      (0.1..1; the browser build's sounds are smaller downloads)
  undertow_synth --check [OPTIONS] FILE...
      measure sound files and fail when one is unfit; options apply to the files after them:
        --loop / --once        the files loop (seam must not click) / play once (ends must be silent)
        --min-seconds S        shortest allowed length
        --max-seconds S        longest allowed length
        --ceiling DB           highest allowed sample peak in dBFS (default -1)
        --max-loudness DB      loudest allowed 300 ms RMS in dBFS
        --min-loudness DB      quietest allowed loudest-300-ms RMS in dBFS
)";

// Formats with a set number of decimals, so fixed(2.5, 2) gives "2.50". Text beyond 63 characters
// would be cut off.
std::string fixed(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

// Encodes, decodes and compares: a lossy codec may overshoot the rendered peak a little, so the level
// comes down by the overshoot until the file on disk keeps the ceiling.
int renderOne(const std::string& recipePath, const std::string& outPath, bool verbose, double maxQuality) {
    const auto started = std::chrono::steady_clock::now();
    synth::Recipe recipe = synth::loadRecipe(recipePath);
    // The cap can only lower the quality: a recipe at 0.4 stays there under a cap of 0.6.
    recipe.quality = std::min(recipe.quality, maxQuality);
    synth::Clip clip = synth::render(recipe);
    // Converts decibels to a linear sample value, the scale samplePeak uses: -1 dBFS becomes about
    // 0.891.
    const double ceiling = std::pow(10.0, recipe.peakDb / 20.0);
    for (int attempt = 0;; ++attempt) {
        synth::writeAudio(outPath, clip.audio, clip.sampleRate, recipe.quality);
        const synth::Decoded decoded = synth::readAudio(outPath);
        const auto frames = static_cast<std::int64_t>(decoded.audio[0].size());
        // The encoded file must decode to exactly the recipe's length. A file that does not is
        // deleted, so a failed run leaves no output behind.
        if (frames != recipe.frameCount()) {
            std::remove(outPath.c_str());
            std::cerr << outPath << ": decodes to " << frames << " frames instead of " << recipe.frameCount()
                      << "\n";
            return 1;
        }
        const double peak = synth::samplePeak(decoded.audio);
        if (peak <= ceiling) {
            if (verbose) {
                const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - started);
                std::cout << outPath << ": " << fixed(static_cast<double>(frames) / decoded.sampleRate, 2)
                          << " s, peak " << fixed(synth::toDb(peak), 2) << " dBFS, loudest 300 ms "
                          << fixed(synth::toDb(synth::loudestRms(decoded.audio, decoded.sampleRate, 0.3,
                                                                 recipe.loop())),
                                   1)
                          << " dBFS RMS, limiter " << fixed(clip.limitedDb, 1) << " dB, encoded "
                          << attempt + 1 << "x, " << ms.count() << " ms\n";
            }
            break;
        }
        // Attempts count from 0, so this is the fifth encoding. The file on disk is still too loud
        // and is removed before giving up.
        if (attempt == 4) {
            std::remove(outPath.c_str());
            std::cerr << outPath << ": the encoded peak " << fixed(synth::toDb(peak), 2)
                      << " dBFS stays above the ceiling " << fixed(recipe.peakDb, 2) << " dBFS\n";
            return 1;
        }
        // The factor 0.98 goes about 0.18 dB below the exact correction, because the next encoding
        // may overshoot differently. With a ceiling of 0.891 and a decoded peak of 0.95 the gain
        // is about 0.919.
        const double gain = ceiling / peak * 0.98;
        // The gain is applied to the rendered samples, not the decoded ones, so codec losses do
        // not pile up; the gains of successive attempts do multiply.
        for (auto& channel : clip.audio)
            for (double& x : channel)
                x *= gain;
    }
    return 0;
}

// Options stay in force for the files after them until changed again, so one call can check loops
// and one-shots: --loop a.ogg --once b.ogg.
int check(const std::vector<std::string>& args) {
    synth::Expectation expect;
    int files = 0;
    int failed = 0;
    std::cout << "file                       length    peak      RMS       loudest   click  result\n";
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the current option's number and moves the loop's index past
        // it, so it must be called once per option. Text without digits, trailing characters as in
        // "3s", infinities and NaN are refused. Negative numbers pass, which the decibel options
        // need.
        const auto value = [&]() -> double {
            if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a number");
            const std::string& text = args[++i];
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            if (end == text.c_str() || *end != '\0' || !std::isfinite(v))
                throw std::invalid_argument(a + ": '" + text + "' is not a number");
            return v;
        };
        if (a == "--loop")
            expect.loop = true;
        else if (a == "--once")
            expect.loop = false;
        else if (a == "--min-seconds")
            expect.minSeconds = value();
        else if (a == "--max-seconds")
            expect.maxSeconds = value();
        else if (a == "--ceiling")
            expect.ceilingDb = value();
        else if (a == "--max-loudness")
            expect.maxLoudDb = value();
        else if (a == "--min-loudness")
            expect.minLoudDb = value();
        else if (a.starts_with("--"))
            throw std::invalid_argument("unknown option " + a);
        else {
            ++files;
            std::vector<std::string> faults;
            synth::Measurement m;
            // An unreadable file becomes a fault of that file alone, and the loop goes on to the
            // next. Its row then shows the default measurement of zeros with FAILED.
            try {
                m = synth::measure(synth::readAudio(a), expect.loop);
                faults = synth::judge(m, expect);
                // The path is put in front of judge's sentences only, since the text of an
                // AudioFileError already names the file.
                for (std::string& fault : faults)
                    fault = a + ": " + fault;
            } catch (const synth::AudioFileError& error) {
                faults.push_back(error.what());
            }
            // Without a slash the search gives npos, and adding 1 wraps to 0, so the whole name is
            // kept.
            std::string name = a.substr(a.find_last_of('/') + 1);
            // Pads short names to 26 columns and leaves longer ones uncut.
            name.resize(std::max<std::size_t>(name.size(), 26), ' ');
            // Badness falls below zero when a join stays under the noise floor, and to minus
            // infinity when the local values are zero too, as in silence. The click column shows
            // 0.00 for both.
            std::cout << name << " " << fixed(m.seconds, 2) << " s   " << fixed(m.peakDb, 1) << "     "
                      << fixed(m.rmsDb, 1) << "     " << fixed(m.loudDb, 1) << "     "
                      << fixed(std::max(0.0, m.worst.badness()), 2) << "   "
                      << (faults.empty() ? "ok" : "FAILED") << "\n";
            if (expect.loop && m.channels > 0)
                std::cout << "    seam: step " << fixed(m.seam.step, 4) << " (nearby up to "
                          << fixed(m.seam.localStep, 4) << "), bend " << fixed(m.seam.bend, 4)
                          << " (nearby up to " << fixed(m.seam.localBend, 4) << ")\n";
            for (const std::string& fault : faults)
                std::cout << "    " << fault << "\n";
            // Counts files, not faults.
            failed += faults.empty() ? 0 : 1;
        }
    }
    if (files == 0) throw std::invalid_argument("--check needs at least one file");
    if (failed > 0) std::cout << failed << " of " << files << " files failed\n";
    return failed > 0 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
            std::cout << usage;
            return 0;
        }
        if (!args.empty() && args[0] == "--check") return check({args.begin() + 1, args.end()});
        bool verbose = false;
        double maxQuality = 1.0;
        std::size_t first = 0;
        // Reads only the options before the recipe. An unknown option, or --max-quality without a
        // value, ends the loop where it stands and is caught by the test after it.
        for (; first < args.size() && args[first].starts_with("--"); ++first) {
            if (args[first] == "--verbose") {
                verbose = true;
            } else if (args[first] == "--max-quality" && first + 1 < args.size()) {
                const std::string& text = args[++first];
                char* end = nullptr;
                maxQuality = std::strtod(text.c_str(), &end);
                // Written as a negated range so that NaN, which fails every comparison, is refused
                // too.
                if (end == text.c_str() || *end != '\0' || !(maxQuality >= 0.1 && maxQuality <= 1.0))
                    throw std::invalid_argument("--max-quality: '" + text +
                                                "' is not a quality from 0.1 to 1");
            } else {
                break;
            }
        }
        // Exactly two arguments must remain. The size is tested first, so args[first] is read only
        // when it exists.
        if (args.size() != first + 2 || args[first].starts_with("--")) {
            std::cerr << usage;
            return 2;
        }
        return renderOne(args[first], args[first + 1], verbose, maxQuality);
    } catch (const std::invalid_argument& error) {
        // This handler must come before the one for std::exception, which is a base class and
        // would otherwise take these errors without printing the usage.
        std::cerr << "undertow_synth: " << error.what() << "\n" << usage;
        return 2;
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
}
