// The frame cost of drawing a run at 1280x720 with the software renderer: the collection of the frame's
// draw list and its drawing into the headless surface, timed per frame; median and 99th percentile.
#include "bench_game.h"
#include "engine/render_headless.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
void BM_DrawRun1280x720(benchmark::State& state) {
    BenchGame game;
    game.playIntoRun(3.0);
    engine::HeadlessRenderer renderer;
    if (auto err = renderer.open(game.runtime().assets(), 1280, 720)) {
        state.SkipWithError(err->c_str());
        return;
    }
    renderer.draw(game.runtime()); // pictures are rasterised on first use: not a frame's cost
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        if (!game.inRun()) game.playIntoRun(3.0);
        game.frame(1.0 / 60.0);
        const auto t0 = std::chrono::steady_clock::now();
        renderer.draw(game.runtime());
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        times.push_back(s);
        state.SetIterationTime(s);
    }
    std::sort(times.begin(), times.end());
    auto at = [&](double q) {
        return times[std::min(times.size() - 1, static_cast<std::size_t>(q * times.size()))];
    };
    state.counters["median_ms"] = 1e3 * at(0.5);
    state.counters["p99_ms"] = 1e3 * at(0.99);
}
} // namespace

BENCHMARK(BM_DrawRun1280x720)->UseManualTime()->Iterations(1200)->Unit(benchmark::kMillisecond);
