// Heap allocations per frame in steady play: counted by the replaced global operator new around each frame
// of 1/60 s once a run has lasted a few seconds, and for comparison over a run's first seconds. Frames on
// the menus between runs do not count; the autopilot's own work between frames does not either.
#include "alloc_counter.h"
#include "bench_game.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {
constexpr double kWarm = 3.0; // seconds into a run after which play counts as steady

void countFrames(benchmark::State& state, bool steady) {
    BenchGame game;
    game.playIntoRun(steady ? kWarm : 0.0);
    std::uint64_t allocations = 0, bytes = 0, frames = 0;
    alloc::rememberSites(true);
    for (auto _ : state) {
        const bool ready = game.inRun() && (steady ? game.runSeconds() >= kWarm : game.runSeconds() < kWarm);
        if (!ready) {
            state.PauseTiming();
            // A fresh run: the end of the last one and the menus are not play.
            if (steady)
                game.playIntoRun(kWarm);
            else {
                while (game.inRun())
                    game.frame(1.0 / 60.0);
                game.playIntoRun(0.0);
            }
            state.ResumeTiming();
        }
        game.steer();
        alloc::start();
        game.runtime().frame(1.0 / 60.0);
        const alloc::Counts c = alloc::stop();
        allocations += c.allocations;
        bytes += c.bytes;
        ++frames;
    }
    alloc::rememberSites(false);
    const double n = static_cast<double>(frames);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / n;
    state.counters["bytes_per_frame"] = static_cast<double>(bytes) / n;
    state.counters["frames"] = n;
    if (steady && allocations > 0) {
        std::fprintf(stderr, "steady play allocates; the most frequent places:\n");
        alloc::printSites(5);
    }
}

void BM_AllocationsFirstSeconds(benchmark::State& state) {
    countFrames(state, false);
}
void BM_AllocationsSteadyPlay(benchmark::State& state) {
    countFrames(state, true);
}
} // namespace

BENCHMARK(BM_AllocationsFirstSeconds)->Iterations(6000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllocationsSteadyPlay)->Iterations(20000)->Unit(benchmark::kMicrosecond);
