// The game in a browser page. The page (page/loader.js) downloads the build, mounts the store's folder
// on IndexedDB and starts main(); from then on:
//   - each animation frame runs one frame of the game (the browser paces it; nothing waits here);
//   - the page hidden (another tab, the screen off) pauses the application, shown again resumes it;
//   - every write of the store is pushed to IndexedDB at once, and again when the page hides, so a tab
//     closed right after a purchase keeps it;
//   - the canvas's drawing buffer follows the size the page gives the canvas (its safe area, which
//     changes when the phone turns), at the device's pixel ratio;
//   - the swimmer's death buzzes a phone that has a vibrator.
#include "platform/host.h"

#include "engine/runtime.h"
#include "platform/sdl/window.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <utility>

namespace {

std::function<bool()> gFrame;
engine::Window* gWindow = nullptr;

void animationFrame(void*) {
    if (gFrame && !gFrame()) {
        // The game asked to end: a page has nowhere to go, so the frames stop and the page stays.
        emscripten_cancel_main_loop();
        gFrame = {};
    }
}

// Pushes the store's folder to IndexedDB. Pushes asked for while one runs are joined into one more
// after it; a failure is said once on the console's information level (the page already tells the
// player when the store cannot be kept).
EM_JS(void, pushStore, (), {
    if (!Module.undertowStorePush) {
        Module.undertowStorePush = {running: false, again: false, failed: false};
    }
    var push = Module.undertowStorePush;
    if (push.running) {
        push.again = true;
        return;
    }
    push.running = true;
    var run = function() {
        FS.syncfs(false, function(error) {
            if (error && !push.failed) {
                push.failed = true;
                console.info('undertow: the store cannot be kept in IndexedDB (' + error + ')');
            }
            if (push.again) {
                push.again = false;
                run();
            } else {
                push.running = false;
            }
        });
    };
    run();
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
    if (event->hidden != 0) pushStore();
    return EM_FALSE;
}

} // namespace

namespace platform {

void runFrameLoop(std::function<bool()> frame) {
    gFrame = std::move(frame);
    // 0 frames a second: the browser's animation frames. Simulating an endless loop leaves main()
    // here for good, its stack intact, while the page runs the frames.
    emscripten_set_main_loop_arg(animationFrame, nullptr, 0, 1);
}

bool hostCanQuit() {
    return false;
}

void connectHost(engine::Runtime& runtime, engine::Window& window) {
    gWindow = &window;
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, visibilityChanged);
    EmscriptenVisibilityChangeEvent now{};
    if (emscripten_get_visibility_status(&now) == EMSCRIPTEN_RESULT_SUCCESS && now.hidden != 0)
        window.setHostHidden(true);
    watchCanvasSize();
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, windowResized);
    canvasResized();
    runtime.store().setWrittenHook([] { pushStore(); });
    runtime.setVibrator([](double seconds) { vibrateFor(static_cast<int>(std::lround(seconds * 1000.0))); });
}

} // namespace platform
