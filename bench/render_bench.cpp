// The frame cost of drawing a run with the software renderer (the headless renderer: what the window
// draws, into a surface), at 1280x720 and at a phone's 2340x1080: the frame's draw list gathered from the
// scene, then rasterised; timed per frame in steady play, every frame of 1/60 s drawn; median and 99th
// percentile. The drawing's heap allocations are counted too (operator new and the C allocator, which SDL
// uses).
#include "alloc_counter.h"
#include "bench_game.h"
#include "bench_table.h"
#include "engine/draw/collector.h"
#include "platform/sdl/headless_renderer.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <string>

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kFrames = 3000;         // 50 s of steady play
constexpr int kUntimedDrawEvery = 10; // frames between drawings on the menus and in a run's first seconds

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void drawRun(benchmark::State& state, int width, int height, const char* goal) {
    const engine::ViewRect shown = engine::letterboxView(width, height);
    // The scene is laid out for the view it is drawn on, as the program does.
    BenchGame game(1, [shown](engine::Runtime& rt) {
        rt.setViewSize({static_cast<float>(shown.width), static_cast<float>(shown.height)});
    });
    platform::HeadlessRenderer renderer;
    if (auto err = renderer.open(game.runtime().assets(), width, height)) {
        state.SkipWithError(err->c_str());
        return;
    }
    auto* collector = game.runtime().system<engine::DrawCollector>();
    const engine::ViewRect view = renderer.view();
    const engine::Vec2 viewSize{static_cast<float>(view.width), static_cast<float>(view.height)};
    Samples total, gather, raster;
    total.reserve(kFrames);
    std::uint64_t allocations = 0, cAllocations = 0, cBytes = 0;
    std::size_t commands = 0;
    long long untimed = 0;
    for (auto _ : state) {
        while (!game.inRun() || game.runSeconds() < kSteadySeconds) {
            game.frame();
            // Drawn now and then, so the menus' and the run's pictures are rasterised before timing.
            if (++untimed % kUntimedDrawEvery == 0) renderer.draw(game.runtime());
        }
        game.frame();
        alloc::start();
        const Clock::time_point t0 = Clock::now();
        const engine::DrawList& list = collector->collect(game.runtime(), viewSize);
        const Clock::time_point t1 = Clock::now();
        renderer.draw(list);
        const Clock::time_point t2 = Clock::now();
        const alloc::Counts c = alloc::stop();
        allocations += c.allocations;
        cAllocations += c.cAllocations;
        cBytes += c.cBytes;
        gather.add(seconds(t1 - t0));
        raster.add(seconds(t2 - t1));
        total.add(seconds(t2 - t0));
        commands = std::max(commands, list.commands().size());
        state.SetIterationTime(seconds(t2 - t0));
    }
    const double n = static_cast<double>(std::max<std::size_t>(1, total.size()));
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    setTable("Drawing a frame of a run at " + size + " with the software renderer",
             {
                 {"frame drawn: median", formatSeconds(total.quantile(0.5)), ""},
                 {"frame drawn: 99th percentile", formatSeconds(total.quantile(0.99)), goal},
                 {"  mean / slowest", formatSeconds(total.mean()) + " / " + formatSeconds(total.max()), ""},
                 {"  gathering the draw list: median", formatSeconds(gather.quantile(0.5)), ""},
                 {"  rasterising: median / 99th percentile",
                  formatSeconds(raster.quantile(0.5)) + " / " + formatSeconds(raster.quantile(0.99)), ""},
                 {"  frames measured / draw commands (most)",
                  std::to_string(total.size()) + " / " + std::to_string(commands), ""},
                 {"  allocations per frame: operator new / C allocator",
                  formatNumber(static_cast<double>(allocations) / n, 2) + " / " +
                      formatNumber(static_cast<double>(cAllocations) / n, 1),
                  ""},
                 {"  C allocator, bytes per frame",
                  formatNumber(static_cast<double>(cBytes) / n / 1e6, 1) + " MB", ""},
             });
}

// The goals: a frame in half of 1/60 s at the desktop's size (room for the game beside it), and within
// 1/60 s at a phone's.
void BM_DrawRun1280x720(benchmark::State& state) {
    drawRun(state, 1280, 720, "< 8.3 ms");
}
void BM_DrawRun2340x1080(benchmark::State& state) {
    drawRun(state, 2340, 1080, "< 16.7 ms");
}
} // namespace

BENCHMARK(BM_DrawRun1280x720)->UseManualTime()->Iterations(kFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawRun2340x1080)->UseManualTime()->Iterations(kFrames)->Unit(benchmark::kMillisecond);
