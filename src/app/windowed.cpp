#include "app/windowed.h"

#include "platform/sdl/window.h"

#include <cstdio>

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
    long long frames = 0;
    while (!runtime.quitRequested()) {
        window.pumpEvents();
        if (window.closeRequested()) break;
        const double seconds = window.nextFrameSeconds();
        if (options.beforeFrame) options.beforeFrame(runtime, seconds);
        runtime.frame(seconds);
        if (options.afterFrame) options.afterFrame(runtime);
        if (options.maxFrames > 0 && ++frames >= options.maxFrames) break;
    }
    window.close();
    return 0;
}
