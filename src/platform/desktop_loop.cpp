// The desktop's frame loop: a plain loop, paced by the window.
#include "platform/host.h"

namespace platform {

void runFrameLoop(std::function<bool()> frame) {
    // The window's vsync (or its own wait) paces each frame.
    while (frame()) {
    }
}

// main() returns the status; the fault is on standard error already.
void frameLoopEnds(int, const std::string&) {
}

bool hostCanQuit() {
    return true;
}

// The window paces itself (vsync, or its own wait), and looks for a GPU among the device files.
WindowHints windowHints() {
    return {.hostPacesFrames = false, .devicesShowGpu = true};
}

// A desktop's window events (focus, minimising) reach the window itself; its store is on disk at once.
void connectHost(engine::Runtime&, HostWindow&) {
}

} // namespace platform
