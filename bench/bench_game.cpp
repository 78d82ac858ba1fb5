/*
 * Builds a headless engine runtime with the main scene entered, then steps it frame by frame while
 * the autopilot plays. After each frame it compares whether a run is on with the answer kept from
 * the frame before; the start time and run count noted there feed the run clock and the wait for
 * steady play. The log sink and the event registry are shared by the whole process, so one game
 * must be gone before the next is built.
 */
#include "bench_game.h"

#include "core/game_manager.h"
#include "core/game_types.h"
#include "engine/draw/collector.h"
#include "engine/event.h"
#include "engine/log.h"
#include "engine/scene_file.h"
#include "engine/ui/system.h"
#include "platform/openal/device.h"
#include "world/scene_control.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
[[noreturn]] void die(const std::string& why) {
    std::fprintf(stderr, "bench: %s\n", why.c_str());
    std::exit(2);
}
} // namespace

BenchGame::BenchGame(std::uint64_t seed, const std::function<void(engine::Runtime&)>& beforeScene) {
    engine::EventRegistry::clearAll();
    engine::setLogSink([](std::string_view) { ++logLines_; });
    engine::RuntimeConfig config;
    config.seed = seed;
    config.assetsDir = UNDERTOW_SOURCE_ASSETS;
    config.headless = true;
    runtime_ = std::make_unique<engine::Runtime>(config);
    engine::Runtime& rt = *runtime_;
    const engine::ViewRect view = engine::letterboxView(1280, 720);
    rt.setViewSize({static_cast<float>(view.width), static_cast<float>(view.height)});
    rt.setAudioDevice(platform::openAudioDevice(true));
    rt.adoptSystem(std::make_unique<engine::UiSystem>());
    registerGameTypes(rt.types());
    if (auto err = rt.assets().loadCatalog()) die(*err);
    rt.assets().addGeneratedRoot(UNDERTOW_BUILD_ASSETS);
    // Comes after the default 1280x720 view size, so the callback can replace it before the scene
    // is laid out.
    if (beforeScene) beforeScene(rt);
    engine::SceneLoadResult loaded =
        engine::loadSceneFile(rt.assets().scenePath("MainScene"), rt.types(), &rt.assets());
    if (loaded.error) die(loaded.error->message());
    rt.enterScene(std::move(*loaded.scene));
    rt.adoptSystem(std::make_unique<engine::DrawCollector>());
    // Nothing is made or destroyed in play: the segments found now are the segments for good.
    rt.forEachObject([this](engine::SceneObject& o) {
        if (const auto* s = o.getComponent<SceneControl>()) segments_.push_back(s);
    });
}

BenchGame::~BenchGame() {
    // Destroyed while the counting sink is still set, so lines logged during teardown stay off the
    // terminal.
    runtime_.reset();
    engine::setLogSink({});
    engine::EventRegistry::clearAll();
}

void BenchGame::runFrame(double seconds) {
    runtime_->frame(seconds);
    const bool in = inRun();
    // Only the change from no run to a run counts. The start is read after the frame: if the clock
    // then says 12.0, runSeconds() gives 0 now and 1.0 when it says 13.0.
    if (in && !wasInRun_) {
        runStart_ = runtime_->clock().scaledTime();
        ++runs_;
    }
    wasInRun_ = in;
}

bool BenchGame::inRun() const {
    return GameManager::Instance != nullptr && GameManager::Instance->GamePlaying;
}

double BenchGame::runSeconds() const {
    return inRun() ? runtime_->clock().scaledTime() - runStart_ : 0.0;
}

void BenchGame::playIntoRun(double seconds, double frameSeconds) {
    // Ten million frames of 1/60 s are about 46 hours of play.
    for (long long guard = 0; guard < 10'000'000; ++guard) {
        if (inRun() && runSeconds() >= seconds) return;
        frame(frameSeconds);
    }
    die("no run lasted " + std::to_string(seconds) + " s");
}

int BenchGame::segmentsInPlay() const {
    int n = 0;
    for (const SceneControl* s : segments_)
        n += s->isActiveAndEnabled() ? 1 : 0;
    return n;
}
