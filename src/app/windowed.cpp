/*
 * Runs the game in a window until the player, the game or a frame limit ends it. runWindowed opens
 * the window, connects the host and hands windowFrame to the platform's loop, which calls it once
 * per frame. The frame count lives in runWindowed and is passed by reference, so it carries over
 * between calls.
 */
#include "app/windowed.h"

#include "platform/host.h"
#include "platform/sdl/window.h"

#include <cstdio>

namespace {

// One frame of the windowed game: the window's events, the frame's real time, the frame itself.
// False when the game is to end.
bool windowFrame(engine::Runtime& runtime, engine::Window& window, const WindowedOptions& options,
                 long long& frames) {
    if (runtime.quitRequested()) return false;
    window.pumpEvents();
    if (window.closeRequested()) return false;
    const double seconds = window.nextFrameSeconds();
    // Runs after the events are pumped and before the frame, so a recorder hooked in here sees the
    // input and seconds this frame will use.
    if (options.beforeFrame) options.beforeFrame(runtime, seconds);
    runtime.frame(seconds);
    if (options.afterFrame) options.afterFrame(runtime);
    // A maxFrames of 0 means no limit, and frames is then not counted. With 3, the third call
    // still runs its frame, then returns false.
    return !(options.maxFrames > 0 && ++frames >= options.maxFrames);
}

} // namespace

int runWindowed(engine::Runtime& runtime, const WindowedOptions& options) {
    engine::Window window;
    const engine::WindowConfig config{.title = options.title,
                                      .width = options.width,
                                      .height = options.height,
                                      .fullscreen = options.fullscreen,
                                      .vsync = options.vsync,
                                      .software = options.software};
    if (auto err = window.open(runtime, config)) {
        std::fprintf(stderr, "undertow: %s\n", err->c_str());
        return 1;
    }
    std::fprintf(stderr, "undertow: drawing with %s (%s, vsync %s), view %dx%d pixels\n",
                 window.rendererName().c_str(), window.accelerated() ? "accelerated" : "software",
                 window.vsync() ? "on" : "off", window.view().width, window.view().height);
    platform::connectHost(runtime, window);
    long long frames = 0;
    platform::runFrameLoop([&] { return windowFrame(runtime, window, options, frames); });
    window.close();
    return 0;
}
