#include "platform/web/canvas_size.h"

#include "platform/host.h"

#include <cmath>
#include <emscripten.h>
#include <emscripten/html5.h>

// The page's side: page_calls.js.
extern "C" void undertow_watchCanvasSize();

namespace {

platform::HostWindow* gWindow = nullptr;

// The page sized the canvas anew: the window takes that size in CSS pixels, and SDL gives the canvas a
// drawing buffer of that size times the device pixel ratio (it leaves the page's CSS size alone).
void canvasResized() {
    if (gWindow == nullptr) return;
    double width = 0.0;
    double height = 0.0;
    if (emscripten_get_element_css_size("#canvas", &width, &height) != EMSCRIPTEN_RESULT_SUCCESS) return;
    const int w = static_cast<int>(std::lround(width));
    const int h = static_cast<int>(std::lround(height));
    if (w <= 0 || h <= 0) return;
    gWindow->resize(w, h);
    // SDL's software renderer (no WebGL) draws a frame of the window's size in CSS pixels and puts it at
    // the canvas's top left: the canvas keeps that size, and the page's CSS stretches it over the box.
    if (!gWindow->accelerated()) emscripten_set_canvas_element_size("#canvas", w, h);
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

} // namespace

// Every change of the canvas's box, whatever caused it, as the page's observer of it reports.
extern "C" EMSCRIPTEN_KEEPALIVE void undertowCanvasResized() {
    canvasResized();
}

namespace platform {

void followCanvasSize(HostWindow& window) {
    gWindow = &window;
    undertow_watchCanvasSize();
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, windowResized);
    canvasResized();
}

} // namespace platform
