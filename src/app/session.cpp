#include "app/session.h"

#include "app/autopilot.h"
#include "app/clicks.h"
#include "app/driver.h"
#include "app/recording.h"
#include "app/script.h"
#include "app/stats.h"
#include "app/windowed.h"
#include "core/game_types.h"
#include "engine/draw/collector.h"
#include "engine/input_file.h"
#include "engine/log.h"
#include "engine/printable.h"
#include "engine/runtime.h"
#include "engine/trace.h"
#include "engine/ui/system.h"
#include "platform/host.h"
#include "platform/openal/device.h"
#include "platform/sdl/headless_renderer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kLoadingScene = "Loading";

fs::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0')
        return fs::path(xdg) / "undertow";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return fs::path(home) / ".local" / "share" / "undertow";
    return fs::current_path() / "undertow-data";
}

int fail(const std::string& message) {
    // Names and commands come from files: one line, whole, with no terminal escapes.
    const std::string shown = engine::printable(message);
    std::fprintf(stderr, "undertow: %s\n", shown.c_str());
    return 2;
}

// Where a path leads once every link on its last component is followed, as opening it would.
fs::path resolved(fs::path path) {
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(path, ec); ++hops) {
        const fs::path target = fs::read_symlink(path, ec);
        if (ec) break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return fs::weakly_canonical(path, ec);
}

// An output (trace, stats, recording) written over the store, its lock, its temporary files or the copies
// kept of it would wipe the player's progress; one in a folder that is not there would be lost. Both are
// faults of the command line, found before anything is written.
std::optional<std::string> checkOutput(const char* flag, const std::string& path, const fs::path& dataDir) {
    if (path.empty() || (path == "-" && std::strcmp(flag, "--trace") == 0)) return std::nullopt;
    const std::string named = std::string(flag) + " " + path;
    std::error_code ec;
    const fs::path where = resolved(path);
    const fs::path folder = where.parent_path().empty() ? fs::path(".") : where.parent_path();
    if (!fs::is_directory(folder, ec)) return named + ": the folder " + folder.string() + " does not exist";
    const fs::path store = dataDir / engine::SettingsStore::kFileName;
    const std::string name = where.filename().string();
    const bool inData = folder == resolved(dataDir);
    if ((inData && (name == engine::SettingsStore::kFileName || name == engine::SettingsStore::kLockName ||
                    name.starts_with(std::string(engine::SettingsStore::kFileName) + "."))) ||
        fs::equivalent(where, store, ec))
        return named + ": that is one of the game's store files in " + dataDir.string() +
               ", and writing it would wipe the progress kept there";
    return std::nullopt;
}

// Whether two names lead to one file: the same file already there (through a link, a hard link or another
// spelling), or the same place once links and dots are followed. /dev/null and the like take any number.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::is_character_file(a, ec)) return false;
    if (fs::equivalent(a, b, ec)) return true;
    const fs::path where = resolved(a);
    return !where.empty() && where == resolved(b);
}

// Two outputs on one file would interleave into neither; an output on an input file would wipe it.
std::optional<std::string>
checkOutputsApart(const std::vector<std::pair<const char*, const std::string*>>& outputs,
                  const std::vector<std::pair<const char*, const std::string*>>& inputs) {
    auto used = [](const char* flag, const std::string& path) {
        return !path.empty() && !(path == "-" && std::strcmp(flag, "--trace") == 0);
    };
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const auto& [flag, path] = outputs[i];
        if (!used(flag, *path)) continue;
        const std::string named = std::string(flag) + " " + *path;
        for (std::size_t j = 0; j < i; ++j) {
            const auto& [otherFlag, other] = outputs[j];
            if (used(otherFlag, *other) && sameFile(*path, *other))
                return named + ": the same file as " + otherFlag + " " + *other +
                       "; each output needs a file of its own";
        }
        for (const auto& [inFlag, in] : inputs) {
            if (!in->empty() && sameFile(*path, *in))
                return named + ": the same file as " + inFlag + " " + *in + ", and writing it would wipe it";
        }
    }
    return std::nullopt;
}

// Says so when an output that was asked for could not be written whole; true when it was.
bool outputKept(const char* what, const std::string& path, int error) {
    if (error == 0) return true;
    const std::string line = std::string(what) + " " + (path == "-" ? "to standard output" : path) +
                             " could not be written (" + std::strerror(error) + "); it is incomplete";
    engine::logLine(engine::printable(line));
    return false;
}

// Closes the trace file at the end of the session, whichever way it ends.
struct TraceFile {
    std::FILE* file = nullptr;
    bool owned = false;
    std::unique_ptr<engine::Trace> trace;
    ~TraceFile() {
        trace.reset();
        if (owned && file != nullptr) std::fclose(file);
    }
};

// What the command line asks the session to play: a recording, a script, or neither (frames, or the
// player's own play in a window).
struct Plan {
    std::optional<Recording> replay;
    std::optional<Script> script;
};

std::optional<std::string> readPlan(const CommandLine& options, Plan& plan) {
    if (!options.replay.empty()) {
        auto read = readRecording(options.replay);
        if (auto* err = std::get_if<std::string>(&read)) return *err;
        plan.replay = std::move(std::get<Recording>(read));
    }
    if (!options.script.empty()) {
        constexpr std::size_t kLargestScript = 16u << 20;
        std::string text;
        if (auto fault = engine::readInputFile(options.script, kLargestScript, "script", text))
            return options.script + ": " + fault->reason;
        auto parsed = parseScript(text, options.script);
        if (auto* err = std::get_if<std::string>(&parsed)) return *err;
        plan.script = std::move(std::get<Script>(parsed));
    }
    if (plan.replay && (plan.script || options.autoplay))
        return "--replay plays the recorded input: no --script or --autoplay with it";
    // With both, the autopilot holds the touch (and presses play on the menus) while the script's frames
    // run, and the script does the rest: shopping, settings, pauses. Long sessions of play with purchases.
    if (plan.script && options.autoplay) {
        for (const ScriptCommand& c : plan.script->commands) {
            if (c.kind == ScriptCommand::Kind::Touch)
                return plan.script->file + ":" + std::to_string(c.line) +
                       ": \"touch\" cannot be used with --autoplay";
        }
    }
    if (options.autoplay && !options.record.empty())
        return "--record writes a player's input: the autopilot's clicks would not replay, so not with "
               "--autoplay";
    return std::nullopt;
}

engine::RuntimeConfig runtimeConfig(const CommandLine& options, const Plan& plan, const char* programPath) {
    engine::RuntimeConfig config;
    if (plan.replay) {
        config.seed = plan.replay->header.seed;
    } else if (options.seed) {
        config.seed = *options.seed;
    } else if (options.headless) {
        config.seed = 1;
    } else {
        config.seed = (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
    }
    config.dataDir = options.dataDir.empty() ? defaultDataDir() : fs::path(options.dataDir);
    config.assetsDir = engine::Assets::locate(programPath);
    config.headless = options.headless;
    config.dev = plan.replay ? plan.replay->header.dev : options.dev;
    // Headless runs play as on the desktop, so their traces stay the same wherever they run.
    config.canQuit = options.headless || platform::hostCanQuit();
    return config;
}

std::optional<std::string> checkOutputs(const CommandLine& options, const std::string& sceneOption,
                                        const fs::path& dataDir) {
    for (const auto& [flag, path] :
         {std::pair{"--trace", &options.trace}, std::pair{"--stats", &options.stats},
          std::pair{"--record", &options.record}}) {
        if (auto err = checkOutput(flag, *path, dataDir)) return err;
    }
    return checkOutputsApart(
        {{"--trace", &options.trace}, {"--stats", &options.stats}, {"--record", &options.record}},
        {{"--script", &options.script}, {"--replay", &options.replay}, {"--scene", &sceneOption}});
}

// The trace goes to its file, or is kept in memory only when a script waits on what it records.
std::optional<std::string> openTrace(const CommandLine& options, const Plan& plan, TraceFile& traceFile) {
    if (!options.trace.empty()) {
        if (options.trace == "-") {
            traceFile.file = stdout;
        } else {
            traceFile.file = std::fopen(options.trace.c_str(), "wb");
            if (traceFile.file == nullptr) return options.trace + ": cannot be written";
            traceFile.owned = true;
        }
    }
    bool needsWatch = false;
    if (plan.script) {
        for (const auto& c : plan.script->commands)
            needsWatch = needsWatch || c.kind == ScriptCommand::Kind::Until;
    }
    if (traceFile.file != nullptr || needsWatch)
        traceFile.trace = std::make_unique<engine::Trace>(traceFile.file);
    return std::nullopt;
}

// The runtime's view, sound, systems, game types, store and assets, before any scene.
std::optional<std::string> setUpRuntime(engine::Runtime& runtime, const CommandLine& options,
                                        const engine::RuntimeConfig& config, TraceFile& traceFile) {
    if (traceFile.trace) {
        traceFile.trace->setCounters(runtime.frameCounter(), runtime.stepCounter());
        engine::Trace::setActive(traceFile.trace.get());
    }
    // The UI lays out and takes clicks in the letterboxed view, the same one screenshots draw.
    const engine::ViewRect view = engine::letterboxView(options.width, options.height);
    runtime.setViewSize({static_cast<float>(view.width), static_cast<float>(view.height)});
    runtime.setOutputSize({static_cast<float>(options.width), static_cast<float>(options.height)});
    // Headless, the silent device comes before the first scene, so its sources are made on it. A window
    // opens the sound device as a piece of its start (runWindowed): sources made before it move to it
    // as they are next used.
    if (options.headless) runtime.setAudioDevice(platform::openAudioDevice(true));
    runtime.adoptSystem(std::make_unique<engine::UiSystem>());
    registerGameTypes(runtime.types());
    if (options.storeReadOnly) {
        runtime.store().setReadOnly();
        engine::logLine(engine::printable(runtime.store().filePath().string()) +
                        ": read only (--store-read-only); progress of this run is not saved");
    }
    runtime.store().load(); // a problem is logged, in one line, by the store
    if (auto err = runtime.assets().loadCatalog()) return err;
#ifdef UNDERTOW_BUILD_ASSETS
    // Run from the build tree: the generated sounds and fonts sit in the build folder. Installed, they
    // were installed next to the rest.
    if (!fs::exists(config.assetsDir / "fonts")) runtime.assets().addGeneratedRoot(UNDERTOW_BUILD_ASSETS);
#else
    (void)config;
#endif
    return std::nullopt;
}

std::optional<std::string> enterFirstScene(engine::Runtime& runtime, const std::string& sceneOption) {
    fs::path sceneFile =
        sceneOption.empty() ? runtime.assets().scenePath(kLoadingScene) : fs::path(sceneOption);
    engine::SceneLoadResult loaded = engine::loadSceneFile(sceneFile, runtime.types(), &runtime.assets());
    if (loaded.error) return loaded.error->message();
    runtime.enterScene(std::move(*loaded.scene));
    return std::nullopt;
}

// What the session writes: the trace (opened before the runtime), the recording and the stats; at the end
// each one that was lost is said so.
struct Outputs {
    Outputs(const CommandLine& o, TraceFile& t) : options(o), traceFile(t) {}

    const CommandLine& options;
    TraceFile& traceFile;
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> statsFile{nullptr, std::fclose};
    std::optional<StatsWriter> stats;

    // An output that was asked for and lost is a failed run, even when the game itself went well.
    bool kept() {
        bool kept = true;
        if (traceFile.trace && traceFile.file != nullptr) {
            // Flushed, not closed: the runtime's end may still trace, and the file closes after it.
            kept = outputKept("the trace", options.trace, traceFile.trace->finish()) && kept;
        }
        if (statsFile) {
            int error = stats->writeError();
            if (std::fclose(statsFile.release()) != 0 && error == 0) error = errno;
            kept = outputKept("the stats", options.stats, error) && kept;
        }
        if (recorder) kept = outputKept("the recording", options.record, recorder->finish()) && kept;
        return kept;
    }
};

int playWindowed(engine::Runtime& runtime, const CommandLine& options, Outputs& outputs,
                 Autopilot::Style pilotStyle) {
    WindowedOptions window;
    window.width = options.width;
    window.height = options.height;
    Recorder* rec = outputs.recorder.get();
    // The autopilot can play in the window too, as a demo; the player's own touches still count.
    auto pilot = options.autoplay ? std::make_shared<Autopilot>(pilotStyle) : nullptr;
    window.beforeFrame = [rec, pilot](engine::Runtime& rt, double seconds) {
        if (pilot) pilot->beforeFrame(rt);
        if (rec != nullptr) rec->frame(rt, seconds);
    };
    const int status = runWindowed(runtime, window);
    runtime.store().save();
    const bool kept = outputs.kept();
    return runtime.loadFault() ? 2 : status != 0 ? status : kept ? 0 : 1;
}

int playHeadless(engine::Runtime& runtime, const CommandLine& options, const Plan& plan, Outputs& outputs,
                 Autopilot::Style pilotStyle) {
    // Screenshots show fixed-step motion interpolated, as the window does.
    runtime.adoptSystem(std::make_unique<engine::DrawCollector>());
    auto& clicks = static_cast<ClickQueue&>(runtime.adoptSystem(std::make_unique<ClickQueue>()));
    DriverHooks hooks;
    hooks.click = [&clicks](engine::Runtime& rt, const ScriptCommand& c) { return clicks.queue(rt, c); };
    // One renderer for every screenshot of the run, so pictures are rasterised once.
    std::unique_ptr<platform::HeadlessRenderer> shots;
    hooks.screenshot = [&shots](engine::Runtime& rt, const std::filesystem::path& png, int w,
                                int h) -> std::optional<std::string> {
        if (!shots || shots->width() != w || shots->height() != h) {
            shots = std::make_unique<platform::HeadlessRenderer>();
            if (auto err = shots->open(rt.assets(), w, h)) return err;
        }
        shots->draw(rt);
        return shots->savePng(png);
    };
    HeadlessDriver driver(runtime, options.frameTime, std::move(hooks));
    driver.setRecorder(outputs.recorder.get());
    driver.setTrace(outputs.traceFile.trace.get());
    driver.setScreenshots(options.screenshotDir, options.width, options.height);
    if (!options.stats.empty()) {
        outputs.statsFile.reset(std::fopen(options.stats.c_str(), "wb"));
        if (!outputs.statsFile) return fail(options.stats + ": cannot be written");
        driver.setStats(&outputs.stats.emplace(outputs.statsFile.get(), options.statsEvery));
    }
    Autopilot autopilot(pilotStyle);
    if (options.autoplay) driver.setAutopilot(&autopilot);
    std::optional<std::string> fault;
    if (plan.replay) {
        fault = driver.runReplay(*plan.replay);
    } else if (plan.script) {
        fault = driver.runScript(*plan.script);
    } else {
        fault = driver.runFrames(options.frames.value_or(600));
    }
    runtime.store().save();
    if (outputs.stats) outputs.stats->write(runtime, driver.framesRun());
    const bool kept = outputs.kept();
    if (fault) return fail(*fault);
    if (runtime.loadFault()) return 2; // the scene that could not load has been named
    std::fprintf(stderr, "undertow: headless run of %s: %lld frames, %llu fixed steps, %.2f s of game time\n",
                 runtime.sceneName().c_str(), driver.framesRun(),
                 static_cast<unsigned long long>(runtime.fixedStepCount()), runtime.clock().scaledTime());
    return kept ? 0 : 1;
}

} // namespace

int runSession(const CommandLine& options, const char* programPath) {
    Plan plan;
    if (auto err = readPlan(options, plan)) return fail(*err);
    const Autopilot::Style pilotStyle = options.clumsy ? Autopilot::Style::Clumsy : Autopilot::Style::Skilled;

    const engine::RuntimeConfig config = runtimeConfig(options, plan, programPath);
    engine::setVerbose(options.verbose);
    if (config.assetsDir.empty())
        return fail("the game's assets were not found next to the program or installed");
    const std::string sceneOption = plan.replay ? plan.replay->header.scene : options.scene;
    if (auto err = checkOutputs(options, sceneOption, config.dataDir)) return fail(*err);
    // Under a file-size limit a write past it would kill the game; ignored, the write fails and is said.
    std::signal(SIGXFSZ, SIG_IGN);

    TraceFile traceFile;
    if (auto err = openTrace(options, plan, traceFile)) return fail(*err);
    engine::Runtime runtime(config);
    if (auto err = setUpRuntime(runtime, options, config, traceFile)) return fail(*err);
    if (auto err = enterFirstScene(runtime, sceneOption)) return fail(*err);

    Outputs outputs(options, traceFile);
    if (!options.record.empty()) {
        auto opened =
            Recorder::open(options.record, {.seed = config.seed, .scene = sceneOption, .dev = config.dev});
        if (auto* err = std::get_if<std::string>(&opened)) return fail(*err);
        outputs.recorder.reset(std::get<Recorder*>(opened));
    }
    if (!options.headless) return playWindowed(runtime, options, outputs, pilotStyle);
    return playHeadless(runtime, options, plan, outputs, pilotStyle);
}
