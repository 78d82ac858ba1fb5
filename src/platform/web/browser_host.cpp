// The game in a browser page. The page (page/loader.js) downloads the build, mounts the store's folder
// on IndexedDB and starts main(); from then on:
//   - each animation frame runs one frame of the game (the browser paces it; nothing waits here);
//   - the page hidden (another tab, the screen off) pauses the application, shown again resumes it;
//   - every file the store changes is pushed to IndexedDB at once (store_sync.cpp), and what is
//     unsaved when the page hides or goes is saved then, so a tab closed right after a purchase keeps it;
//   - the canvas's drawing buffer follows the size the page gives the canvas (its safe area, which
//     changes when the phone turns), at the pixel ratio of pixel_ratio.h: min(devicePixelRatio, 2),
//     lower when frames keep missing their budget, or the page's ?dpr=N;
//   - the swimmer's death buzzes a phone that has a vibrator;
//   - no piece of work holds the page for long: a scene's load and the rasterising of pictures stop
//     after a budget each frame and go on in the next (a frame whose pictures are not ready is not
//     shown), and the page hears when a scene's first frame is on the screen (it hides its loader for
//     the loading screen, and downloads the sounds once the start screen is up);
//   - a fault that ends the game (a file missing, or whose download failed) is shown on the page.
#include "platform/host.h"

#include "engine/runtime.h"
#include "platform/sdl/window.h"
#include "platform/web/pixel_ratio.h"
#include "platform/web/store_sync.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

namespace {

std::function<bool()> gFrame;
engine::Window* gWindow = nullptr;
engine::Runtime* gRuntime = nullptr;

// Of the 50 ms a task may take before the page feels stuck, what a frame's scene loading and picture
// rasterising may each use (the frame's own work comes on top).
constexpr double kWorkBudget = 0.025; // seconds

EM_JS(void, tellSceneShown, (const char* scene), {
    if (Module.undertowSceneShown) Module.undertowSceneShown(UTF8ToString(scene));
});

// Says when a frame of a scene other than the last one shown is on the screen.
void sceneShownCheck() {
    static std::uint64_t seen = 0;
    static std::string last;
    if (gWindow == nullptr || gWindow->framesShown() == seen) return;
    seen = gWindow->framesShown();
    if (gWindow->sceneShown() == last) return;
    last = gWindow->sceneShown();
    tellSceneShown(last.c_str());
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

EM_JS(void, tellStopped, (const char* reason), {
    if (Module.undertowStopped) Module.undertowStopped(UTF8ToString(reason));
});

EM_JS(void, vibrateFor, (int milliseconds), {
    if (navigator.vibrate && navigator.userActivation && navigator.userActivation.hasBeenActive) {
        navigator.vibrate(milliseconds);
    }
});

// The page sized the canvas anew: the window takes that size in CSS pixels, and SDL gives the canvas a
// drawing buffer of that size times the device pixel ratio (it leaves the page's CSS size alone).
void canvasResized() {
    if (gWindow == nullptr || gWindow->handle() == nullptr) return;
    double width = 0.0;
    double height = 0.0;
    if (emscripten_get_element_css_size("#canvas", &width, &height) != EMSCRIPTEN_RESULT_SUCCESS) return;
    const int w = static_cast<int>(std::lround(width));
    const int h = static_cast<int>(std::lround(height));
    if (w <= 0 || h <= 0) return;
    SDL_SetWindowSize(gWindow->handle(), w, h);
    // SDL's software renderer (no WebGL) draws a frame of the window's size in CSS pixels and puts it at
    // the canvas's top left: the canvas keeps that size, and the page's CSS stretches it over the box.
    if (!gWindow->accelerated()) emscripten_set_canvas_element_size("#canvas", w, h);
}

extern "C" EMSCRIPTEN_KEEPALIVE void undertowCanvasResized() {
    canvasResized();
}

// SDL answers each resize of the browser's window by giving the canvas a drawing buffer of its box times
// the pixel ratio, which the software renderer does not fill (it draws the box's size in CSS pixels at
// the top left). The box may have changed, and been answered, before that resize is reported (headless
// Firefox going fullscreen does so), or not at all: so the buffer is sized again after SDL's handler,
// which was registered first and runs first.
EM_BOOL windowResized(int, const EmscriptenUiEvent*, void*) {
    canvasResized();
    return EM_FALSE;
}

// Every change of the canvas's box, whatever caused it (the window, the safe area, the page's style).
EM_JS(void, watchCanvasSize, (), {
    if (typeof ResizeObserver === 'undefined' || !Module.canvas) return;
    new ResizeObserver(function() { _undertowCanvasResized(); }).observe(Module.canvas);
});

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

void frameLoopEnds(int status, const std::string& reason) {
    if (status != 0) tellStopped(reason.c_str());
}

void connectHost(engine::Runtime& runtime, engine::Window& window) {
    gWindow = &window;
    gRuntime = &runtime;
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, visibilityChanged);
    EmscriptenVisibilityChangeEvent now{};
    if (emscripten_get_visibility_status(&now) == EMSCRIPTEN_RESULT_SUCCESS && now.hidden != 0)
        window.setHostHidden(true);
    watchCanvasSize();
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, windowResized);
    canvasResized();
    connectStore(runtime.store());
    runtime.setVibrator([](double seconds) { vibrateFor(static_cast<int>(std::lround(seconds * 1000.0))); });
    runtime.setWorkBudget(kWorkBudget);
    window.setPictureBudget(kWorkBudget);
}

} // namespace platform
