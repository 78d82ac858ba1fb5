#include "app/windowed.h"

#include "platform/host.h"
#include "platform/openal/device.h"
#include "platform/sdl/window.h"

#include <cstdio>

namespace {

// One frame of the windowed game: the window's events, the frame's real time, the frame itself.
// False when the game is to end.
bool windowFrame(engine::Runtime& runtime, platform::Window& window, const WindowedOptions& options,
                 long long& frames) {
    if (runtime.quitRequested()) return false;
    window.pumpEvents();
    if (window.closeRequested()) return false;
    const double seconds = window.nextFrameSeconds();
    if (options.beforeFrame) options.beforeFrame(runtime, seconds);
    runtime.frame(seconds);
    if (options.afterFrame) options.afterFrame(runtime);
    return !(options.maxFrames > 0 && ++frames >= options.maxFrames);
}

std::optional<std::string> openWindow(engine::Runtime& runtime, platform::Window& window,
                                      const WindowedOptions& options) {
    const platform::WindowHints hints = platform::windowHints();
    const platform::WindowConfig config{.title = options.title,
                                        .width = options.width,
                                        .height = options.height,
                                        .fullscreen = options.fullscreen,
                                        .vsync = options.vsync,
                                        .software = options.software,
                                        .hostPacesFrames = hints.hostPacesFrames,
                                        .devicesShowGpu = hints.devicesShowGpu};
    if (auto err = window.open(runtime, config)) return err;
    std::fprintf(stderr, "undertow: drawing with %s (%s, vsync %s), view %dx%d pixels\n",
                 window.rendererName().c_str(), window.accelerated() ? "accelerated" : "software",
                 window.vsync() ? "on" : "off", window.view().width, window.view().height);
    platform::connectHost(runtime, window);
    return std::nullopt;
}

} // namespace

int runWindowed(engine::Runtime& runtime, const WindowedOptions& options) {
    platform::Window window;
    // The start in pieces, each in a call of the frame loop of its own, so that a browser page has its
    // main thread back between them (each takes tens of milliseconds there); a desktop runs them back
    // to back. The window, the first frame (the loading screen, on the screen as soon as can be), the
    // sound device (sources made before it move to it as they are next used), then the other frames.
    enum class Next { Window, FirstFrame, Sound, Frames } next = Next::Window;
    int status = 0;
    long long frames = 0;
    platform::runFrameLoop([&] {
        switch (next) {
        case Next::Window:
            if (auto err = openWindow(runtime, window, options)) {
                std::fprintf(stderr, "undertow: %s\n", err->c_str());
                status = 1;
                platform::frameLoopEnds(status, *err);
                return false;
            }
            next = Next::FirstFrame;
            return true;
        case Next::FirstFrame:
            next = Next::Sound;
            break;
        case Next::Sound:
            runtime.setAudioDevice(platform::openAudioDevice(false));
            next = Next::Frames;
            return true;
        case Next::Frames:
            break;
        }
        if (windowFrame(runtime, window, options, frames)) return true;
        if (runtime.loadFault())
            platform::frameLoopEnds(2, runtime.loadFault()->message());
        else
            platform::frameLoopEnds(0, {});
        return false;
    });
    window.close();
    return status;
}
