// The browser's frame loop: the game in a browser page. The page (page/loader.js) downloads the build, mounts
// the store's folder on IndexedDB and starts main(); from then on:
//   - each animation frame runs one frame of the game (the browser paces it; nothing waits here);
//   - the page hidden (another tab, the screen off) pauses the application, shown again resumes it;
//   - every file the store changes is pushed to IndexedDB at once (store_sync.cpp), and what is
//     unsaved when the page hides or goes is saved then, so a tab closed right after a purchase keeps it;
//   - the canvas's drawing buffer follows the size the page gives the canvas (its safe area, which
//     changes when the phone turns; web/canvas_size.cpp), at the pixel ratio of pixel_ratio.h:
//     min(devicePixelRatio, 2), lower when frames keep missing their budget, or the page's ?dpr=N;
//   - the swimmer's death buzzes a phone that has a vibrator (web/vibrator.cpp);
//   - no piece of work holds the page for long: a scene's load and the rasterising of pictures stop
//     after a budget each frame and go on in the next (a frame whose pictures are not ready is not
//     shown), and the page hears when a scene's first frame is on the screen (it hides its loader for
//     the loading screen, and downloads the sounds once the start screen is up);
//   - a fault that ends the game (a file missing, or whose download failed) is shown on the page.
#include "engine/runtime.h"
#include "platform/host.h"
#include "platform/web/canvas_size.h"
#include "platform/web/pixel_ratio.h"
#include "platform/web/store_sync.h"
#include "platform/web/vibrator.h"

#include <cstdint>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <string>
#include <utility>

// The page's side of these calls: page_calls.js.
extern "C" {
void undertow_tellSceneShown(const char* scene);
void undertow_tellStopped(const char* reason);
}

namespace {

std::function<bool()> gFrame;
platform::HostWindow* gWindow = nullptr;
engine::Runtime* gRuntime = nullptr;

// Of the 50 ms a task may take before the page feels stuck, what a frame's scene loading and picture
// rasterising may each use (the frame's own work comes on top).
constexpr double kWorkBudget = 0.025; // seconds

// Says when a frame of a scene other than the last one shown is on the screen.
void sceneShownCheck() {
    static std::uint64_t seen = 0;
    static std::string last;
    if (gWindow == nullptr || gWindow->framesShown() == seen) return;
    seen = gWindow->framesShown();
    if (gWindow->sceneShown() == last) return;
    last = gWindow->sceneShown();
    undertow_tellSceneShown(last.c_str());
}

void animationFrame(void*) {
    if (gFrame && !gFrame()) {
        // The game asked to end: a page has nowhere to go, so the frames stop and the page stays.
        emscripten_cancel_main_loop();
        gFrame = {};
        return;
    }
    sceneShownCheck();
    platform::pixelRatioFrame(gWindow, gRuntime != nullptr && gRuntime->applicationPaused());
}

EM_BOOL visibilityChanged(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (gWindow != nullptr) gWindow->setHostHidden(event->hidden != 0);
    return EM_FALSE;
}

} // namespace

namespace platform {

void runFrameLoop(std::function<bool()> frame) {
    gFrame = std::move(frame);
    choosePixelRatio(); // before the frames, the first of which makes the window
    // 0 frames a second: the browser's animation frames. Simulating an endless loop leaves main()
    // here for good, its stack intact, while the page runs the frames.
    emscripten_set_main_loop_arg(animationFrame, nullptr, 0, 1);
}

bool hostCanQuit() {
    return false;
}

// The animation frames pace the loop; a browser has no device files to look at for a GPU (it gives WebGL
// where it can, and SDL falls back itself).
WindowHints windowHints() {
    return {.hostPacesFrames = true, .devicesShowGpu = false};
}

void frameLoopEnds(int status, const std::string& reason) {
    if (status != 0) undertow_tellStopped(reason.c_str());
}

void connectHost(engine::Runtime& runtime, HostWindow& window) {
    gWindow = &window;
    gRuntime = &runtime;
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, visibilityChanged);
    EmscriptenVisibilityChangeEvent now{};
    if (emscripten_get_visibility_status(&now) == EMSCRIPTEN_RESULT_SUCCESS && now.hidden != 0)
        window.setHostHidden(true);
    followCanvasSize(window);
    connectStore(runtime.store());
    connectVibrator(runtime);
    runtime.setWorkBudget(kWorkBudget);
    window.setPictureBudget(kWorkBudget);
}

} // namespace platform
