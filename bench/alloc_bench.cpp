// Heap allocations per frame in steady play: counted by the replaced allocators (alloc_counter.h) around
// each frame of 1/60 s once a run has lasted a few seconds, for ten minutes of play reported by halves;
// for comparison also over the first seconds of runs, and in the frames in which a run ends (not steady
// play: the coins are banked, the end-of-run screen is scheduled). The autopilot's own work before each
// frame is counted apart. The places the steady frames allocated from go to standard error.
#include "alloc_counter.h"
#include "bench_game.h"
#include "bench_table.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {
constexpr int kSteadyFrames = 36000; // ten minutes
constexpr int kFirstFrames = 6000;

struct Tally {
    std::uint64_t allocations = 0, bytes = 0, framesWith = 0, most = 0;
    std::uint64_t cAllocations = 0, cBytes = 0, cFramesWith = 0, cMost = 0;
    std::uint64_t frames = 0;

    void add(const alloc::Counts& c) {
        allocations += c.allocations;
        bytes += c.bytes;
        framesWith += c.allocations > 0 ? 1 : 0;
        most = std::max(most, c.allocations);
        cAllocations += c.cAllocations;
        cBytes += c.cBytes;
        cFramesWith += c.cAllocations > 0 ? 1 : 0;
        cMost = std::max(cMost, c.cAllocations);
        ++frames;
    }
};

std::string perFrame(std::uint64_t n, std::uint64_t frames) {
    return frames == 0 ? "-" : formatNumber(static_cast<double>(n) / static_cast<double>(frames), 3);
}

void addRows(std::vector<TableRow>& rows, const std::string& what, const Tally& t, bool goal) {
    rows.push_back({what + " (" + std::to_string(t.frames) + " frames): operator new per frame",
                    perFrame(t.allocations, t.frames), goal ? "0" : ""});
    rows.push_back(
        {"  frames with any / most in a frame / bytes per frame",
         std::to_string(t.framesWith) + " / " + std::to_string(t.most) + " / " + perFrame(t.bytes, t.frames),
         ""});
    rows.push_back({"  C allocator per frame (frames with any)",
                    perFrame(t.cAllocations, t.frames) + " (" + std::to_string(t.cFramesWith) + ")",
                    goal ? "0" : ""});
}

Tally first, steadyA, steadyB, ending, pilot;

void BM_AllocationsFirstSeconds(benchmark::State& state) {
    BenchGame game;
    game.playIntoRun(0.0);
    first = {};
    for (auto _ : state) {
        if (!game.inRun() || game.runSeconds() >= kSteadySeconds) {
            // The rest of this run and the menus are not counted; then a fresh run from its start.
            while (game.inRun())
                game.frame();
            game.playIntoRun(0.0);
        }
        game.steer();
        alloc::start();
        game.runFrame(BenchGame::kFrameSeconds);
        first.add(alloc::stop());
    }
}

void BM_AllocationsSteadyPlay(benchmark::State& state) {
    BenchGame game;
    steadyA = steadyB = ending = pilot = {};
    long long measured = 0;
    alloc::rememberSites(true);
    for (auto _ : state) {
        if (!game.inRun() || game.runSeconds() < kSteadySeconds) game.playIntoRun(kSteadySeconds);
        alloc::start();
        game.steer();
        pilot.add(alloc::stop());
        alloc::start();
        game.runFrame(BenchGame::kFrameSeconds);
        const alloc::Counts c = alloc::stop();
        (!game.inRun() ? ending : ++measured <= kSteadyFrames / 2 ? steadyA : steadyB).add(c);
    }
    alloc::rememberSites(false);

    std::vector<TableRow> rows;
    addRows(rows, "game, first five minutes of steady play", steadyA, true);
    addRows(rows, "game, next five minutes", steadyB, true);
    addRows(rows, "game, a run's first " + formatNumber(kSteadySeconds, 0) + " s", first, false);
    addRows(rows, "game, the frame in which a run ends", ending, false);
    addRows(rows, "autopilot's steering, steady play", pilot, true);
    rows.push_back({"runs played", std::to_string(game.runsStarted()), ""});
    setTable("Heap allocations per frame (60 frames a second), steady play from " +
                 formatNumber(kSteadySeconds, 0) + " s into a run",
             std::move(rows));
    if (steadyA.allocations + steadyA.cAllocations + steadyB.allocations + steadyB.cAllocations +
            ending.allocations + ending.cAllocations >
        0) {
        std::fprintf(stderr,
                     "Where the steady frames (and the frames ending a run) allocated, most often first:\n");
        alloc::printSites(12);
    }
}
} // namespace

BENCHMARK(BM_AllocationsFirstSeconds)->Iterations(kFirstFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllocationsSteadyPlay)->Iterations(kSteadyFrames)->Unit(benchmark::kMicrosecond);
