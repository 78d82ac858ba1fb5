#include "platform/frame_loop.h"

namespace platform {

void runFrameLoop(std::function<bool()> frame) {
    // The window's vsync (or its own wait) paces each frame.
    while (frame()) {
    }
}

} // namespace platform
