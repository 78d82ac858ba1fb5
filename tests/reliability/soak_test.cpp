// The soak: one long session in which the autopilot plays run after run while a script shops in both
// shops, pauses and resumes the application and resets all progress now and then. The program must end
// cleanly (under the sanitizer build: no fault and no leak), its heap must stay flat once warmed up, and
// no event's handler list, object count or routine count may grow.
//
//   undertow_soak_test [--program PATH] [--minutes M] [--seed N] [--work DIR]
// M is simulated minutes (default 60).
#include "harness.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Options {
    std::string program = UNDERTOW_PROGRAM;
    double minutes = 60.0;
    std::uint64_t seed = 1;
    fs::path work;
};

Options parse(int argc, char** argv) {
    Options o;
    harness::CommandLine line("undertow_soak_test", "[--program PATH] [--minutes M] [--seed N] [--work DIR]");
    line.option("--program", &o.program)
        .option("--minutes", &o.minutes)
        .option("--seed", &o.seed)
        .option("--work", &o.work)
        .parse(argc, argv);
    if (!(o.minutes > 0.0)) line.fail("--minutes must be above 0");
    return o;
}

constexpr long long kFramesPerMinute = 3600; // at the default 1/60 s a frame
constexpr long long kPlayFrames = 9000;      // autopilot play between trips to the menus: 2.5 minutes

// Coins from the developer button, then a leaf item and a skin, from the start panel and back to it.
std::string shopping(int bought) {
    const std::string leaf = std::to_string(bought % 9);
    const std::string skin = std::to_string(1 + bought % 8);
    return "click grant\nframes 2\nclick action LoadStore\nframes 5\nclick leaf-buy " + leaf +
           "\nframes 3\nclick action LoadSkinShop\nframes 5\nclick skin-buy " + skin +
           "\nframes 3\nclick skin-select " + skin + "\nframes 3\nclick action UnloadStore\nframes 5\n";
}

// A shopping trip, then rounds of: play with a pause of the application in the middle, back to the start
// panel when a run ends, and a shopping trip or (every third round) a reset of all progress. The autopilot
// presses play whenever the start panel shows, so each trip starts within its wait there. What is bought
// follows the resets, so every purchase is of something not owned.
std::string soakScript(long long frames, int& rounds, int& resets) {
    int bought = 0;
    std::string s = "until event MenuManager.OnStartMenu max 3000\n" + shopping(bought++);
    long long planned = 0;
    rounds = resets = 0;
    while (planned < frames) {
        s += "# round " + std::to_string(rounds + 1) + "\n";
        const std::string half = std::to_string(kPlayFrames / 2);
        s += "frames " + half + "\napp pause\nframes 30\napp resume\nframes " + half + "\n";
        // The run going on ends; its end-of-run panel comes a second later, before the autopilot plays again.
        s += "until event GameManager.OnGameStop max 200000\nframes 75\nclick action LoadStartMenu\nframes "
             "2\n";
        if (rounds % 3 == 2) {
            s += "click action LoadSettingsMenu\nframes 5\nclick action LoadResetQuestion\nframes 5\n"
                 "click action ResetGame\nframes 5\n"
                 "click action UnloadSettingsMenu\nframes 5\n";
            ++resets;
            bought = 0;
        } else {
            s += shopping(bought++);
        }
        planned += kPlayFrames + 200;
        ++rounds;
    }
    return s;
}

struct Sample {
    long long frame = 0;
    long long heap = 0;
    long long handlers = 0;
    long long objects = 0;
    long long routines = 0;
};

int fail(const std::string& why) {
    std::fprintf(stderr, "undertow_soak_test: FAULT: %s\n", why.c_str());
    return 1;
}

long long count(const fs::path& file, const std::string& needle) {
    std::ifstream in(file, std::ios::binary);
    long long n = 0;
    for (std::string line; std::getline(in, line);)
        n += line.find(needle) != std::string::npos ? 1 : 0;
    return n;
}

} // namespace

int main(int argc, char** argv) {
    Options opt = parse(argc, argv);
    const bool ownWork = opt.work.empty();
    if (ownWork) opt.work = fs::temp_directory_path() / ("undertow-soak-" + std::to_string(::getpid()));
    fs::remove_all(opt.work);
    fs::create_directories(opt.work / "data");
    const long long frames = static_cast<long long>(opt.minutes * kFramesPerMinute);
    int rounds = 0, resets = 0;
    std::ofstream(opt.work / "soak.txt") << soakScript(frames, rounds, resets);

    const auto began = std::chrono::steady_clock::now();
    // The clumsy autopilot: its runs end within a minute or so (the skilled one may play on for hours), so
    // every round sees runs end, the end-of-run panels and play again.
    const std::vector<std::string> args{"--headless",
                                        "--dev",
                                        "--autoplay=clumsy",
                                        "--seed",
                                        std::to_string(opt.seed),
                                        "--data-dir",
                                        (opt.work / "data").string(),
                                        "--script",
                                        (opt.work / "soak.txt").string(),
                                        "--trace",
                                        (opt.work / "soak.trace").string(),
                                        "--stats",
                                        (opt.work / "stats.jsonl").string()};
    const int status = harness::run(opt.program, args, opt.work / "soak.log");
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const std::string where = " (work folder " + opt.work.string() + ")";
    if (status != 0)
        return fail("the session ended with status " + std::to_string(status) + where + ":\n" +
                    harness::lastLines(opt.work / "soak.log", 12));

    std::vector<Sample> samples;
    {
        std::ifstream in(opt.work / "stats.jsonl");
        for (std::string line; std::getline(in, line);) {
            const auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_discarded()) return fail("stats.jsonl: not a stats line: " + line + where);
            samples.push_back({j.value("f", 0LL), j.value("heap", 0LL), j.value("handlers", 0LL),
                               j.value("objects", 0LL), j.value("routines", 0LL)});
        }
    }
    if (samples.size() < 8)
        return fail("too few stats lines to judge: " + std::to_string(samples.size()) + where);

    // Warm-up: the first tenth (or the first two minutes, whichever is longer) fills pools and caches.
    const long long warm = std::max(frames / 10, 2 * kFramesPerMinute);
    Sample warmMax, lateMax;
    long long firstHeapAfterWarm = -1;
    for (const Sample& s : samples) {
        const bool late = s.frame >= warm;
        Sample& m = late ? lateMax : warmMax;
        if (late && firstHeapAfterWarm < 0) firstHeapAfterWarm = s.heap;
        m.heap = std::max(m.heap, s.heap);
        m.handlers = std::max(m.handlers, s.handlers);
        m.objects = std::max(m.objects, s.objects);
        m.routines = std::max(m.routines, s.routines);
    }
    // The last quarter against the rest after warm-up: growth that goes on shows there.
    const long long lastQuarter = warm + (samples.back().frame - warm) * 3 / 4;
    long long midHeap = 0, endHeap = 0;
    for (const Sample& s : samples) {
        if (s.frame < warm) continue;
        long long& m = s.frame < lastQuarter ? midHeap : endHeap;
        m = std::max(m, s.heap);
    }
    const long long slack = std::max<long long>(256 * 1024, midHeap / 50);
    const long long played = count(opt.work / "soak.trace", "GameManager.OnGameStart");
    const long long bought =
        count(opt.work / "soak.trace", "\"key\":\"Skin") + count(opt.work / "soak.trace", "\"key\":\"o");
    std::printf(
        "soak: %.0f simulated minutes (%lld frames) in %.0f s: %lld runs, %d shopping trips, %d resets, "
        "%lld purchase writes\n",
        static_cast<double>(samples.back().frame) / kFramesPerMinute, samples.back().frame, wall, played,
        rounds - resets + 1, resets, bought);
    std::printf("soak: heap after warm-up %.2f MB, largest %.2f MB up to the last quarter, %.2f MB in it; "
                "longest handler list %lld (warm-up %lld), objects %lld, routines %lld (warm-up %lld)\n",
                firstHeapAfterWarm / 1048576.0, midHeap / 1048576.0, endHeap / 1048576.0, lateMax.handlers,
                warmMax.handlers, lateMax.objects, lateMax.routines, warmMax.routines);

    if (endHeap > midHeap + slack)
        return fail("the heap grows: " + std::to_string(midHeap) + " bytes at most until the last quarter, " +
                    std::to_string(endHeap) + " in it" + where);
    // Lists grow while the segments are first shown (their behaviours subscribe when created); after that
    // every run must leave them as long as it found them.
    long long midHandlers = 0, endHandlers = 0;
    for (const Sample& s : samples) {
        long long& m = s.frame < lastQuarter ? midHandlers : endHandlers;
        m = std::max(m, s.handlers);
    }
    if (endHandlers > midHandlers)
        return fail("a handler list grows: " + std::to_string(midHandlers) +
                    " handlers at most until the last "
                    "quarter, " +
                    std::to_string(endHandlers) + " in it" + where);
    if (lateMax.objects > warmMax.objects)
        return fail("objects were made during play: " + std::to_string(warmMax.objects) + " then " +
                    std::to_string(lateMax.objects) + where);
    if (lateMax.routines > warmMax.routines + 16)
        return fail("routines pile up: " + std::to_string(warmMax.routines) + " then " +
                    std::to_string(lateMax.routines) + where);
    if (played < rounds) return fail("fewer runs than rounds: " + std::to_string(played) + where);
    if (ownWork) fs::remove_all(opt.work);
    return 0;
}
