#include "app/session.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/game_types.h"
#include "engine/log.h"
#include "engine/runtime.h"

namespace fs = std::filesystem;

namespace {
fs::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') return fs::path(xdg) / "undertow";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return fs::path(home) / ".local" / "share" / "undertow";
    return fs::current_path() / "undertow-data";
}
} // namespace

int runSession(const CommandLine& options, const char* programPath) {
    if (!options.headless) {
        std::fprintf(stderr, "undertow: the window is not built yet; running the headless game instead\n");
    }
    engine::RuntimeConfig config;
    config.seed = options.seed.value_or(1);
    config.dataDir = options.dataDir.empty() ? defaultDataDir() : fs::path(options.dataDir);
    config.assetsDir = engine::Assets::locate(programPath);
    config.headless = true;
    if (config.assetsDir.empty()) {
        std::fprintf(stderr, "undertow: the game's assets were not found next to the program or installed\n");
        return 2;
    }
    engine::Runtime runtime(config);
    registerGameTypes(runtime.types());
    runtime.store().load();
    if (auto err = runtime.assets().loadCatalog()) {
        std::fprintf(stderr, "undertow: %s\n", err->c_str());
        return 2;
    }
#ifdef UNDERTOW_BUILD_ASSETS
    runtime.assets().addGeneratedRoot(UNDERTOW_BUILD_ASSETS);
#endif

    const fs::path sceneFile = options.scene.empty() ? runtime.assets().scenePath("MainScene") : fs::path(options.scene);
    engine::SceneLoadResult loaded = engine::loadSceneFile(sceneFile, runtime.types(), &runtime.assets());
    if (loaded.error) {
        std::fprintf(stderr, "undertow: %s\n", loaded.error->message().c_str());
        return 2;
    }
    runtime.enterScene(std::move(*loaded.scene));

    const long long frames = options.frames.value_or(600);
    long long ran = 0;
    for (; ran < frames && !runtime.quitRequested(); ++ran) runtime.frame(options.frameTime);
    runtime.store().save();
    std::printf("undertow: headless run of %s: %lld frames, %llu fixed steps, %.2f s of game time\n",
                runtime.sceneName().c_str(), ran, static_cast<unsigned long long>(runtime.fixedStepCount()),
                runtime.clock().scaledTime());
    return 0;
}
