// The game in a window: the frame loop of the desktop program.
#pragma once

#include "engine/runtime.h"

#include <functional>
#include <string>

struct WindowedOptions {
    std::string title = "Undertow";
    int width = 1280; // window size in points
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool software = false; // software rendering even where the machine has a faster renderer
    // Each frame after the window's input is in runtime.input(), before the frame runs; `seconds` is the
    // real time the frame will advance (measured, with a stall counted as kLongestFrame at most).
    std::function<void(engine::Runtime&, double seconds)> beforeFrame;
    // Each frame after it was shown.
    std::function<void(engine::Runtime&)> afterFrame;
    long long maxFrames = 0; // 0: until the window is closed or the game quits
};

// Opens the window and runs frames at the display's rate, one call of the platform's frame loop each,
// until the window is closed or the game asks to quit. Returns 0, or 1 when the window cannot be opened
// (the reason is printed). In a browser it does not return: the page runs the frames.
int runWindowed(engine::Runtime& runtime, const WindowedOptions& options);
