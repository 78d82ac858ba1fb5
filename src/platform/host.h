// What the program asks of the platform it runs on, beyond the window: the frame loop and the host's
// own events. Each back end implements it; the build links one.
#pragma once

#include <functional>
#include <string>

namespace engine {
class Runtime;
class Window;
} // namespace engine

namespace platform {

// Calls `frame` once per displayed frame until it returns false. On the desktop that is a plain loop
// and the call returns; in a browser each call is one animation frame, the page keeps running after
// main() has handed the loop over, and the call never returns (so what the caller keeps on its stack
// lives on).
void runFrameLoop(std::function<bool()> frame);

// Whether the program can end itself: a desktop window can close; a browser page cannot, so the game
// hides what would quit it.
bool hostCanQuit();

// The frame loop is about to end: with status 0 the game asked to quit, otherwise it stops on a fault it
// has logged, `reason` in one line (1: no window, 2: a file missing or broken). A desktop program returns
// the status from main() once the loop is over; a browser page cannot, and shows the reason instead.
void frameLoopEnds(int status, const std::string& reason);

// What the host says of itself to the window it opens.
struct WindowHints {
    bool hostPacesFrames = false; // the host's own frames pace the loop: the window never waits one out
    bool devicesShowGpu = true;   // the machine's device files tell whether there is a GPU to reach
};
WindowHints windowHints();

// Joins the host's events to the game once its window is open: in a browser the page's visibility
// (pause), the store's push to lasting storage and the vibrator; nothing on the desktop.
void connectHost(engine::Runtime& runtime, engine::Window& window);

} // namespace platform
