// What the program asks of the platform it runs on, beyond the window: the frame loop and the host's
// own events; and what a host may ask of the window it runs. Each host implements the functions (the
// build links one); the window back end implements HostWindow, so a host reaches it only through that.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class Runtime;
} // namespace engine

namespace platform {

// The window as its host sees it: the page's visibility and size, and what a page must know of the
// frames shown. Sizes are in points (a browser's CSS pixels).
class HostWindow {
public:
    // The page the game runs in is hidden (a browser tab in the background, a phone's screen off): the
    // application pauses as when the window is minimised, and the time away is not game time.
    virtual void setHostHidden(bool hidden) = 0;
    // How long a frame may spend rasterising the pictures it shows, in real seconds; 0 is no limit.
    virtual void setPictureBudget(double seconds) = 0;
    // Frames shown so far, and the scene the last one showed.
    virtual std::uint64_t framesShown() const = 0;
    virtual const std::string& sceneShown() const = 0;
    // Whether frames are drawn by the GPU (a browser's WebGL) rather than in software.
    virtual bool accelerated() const = 0;
    // The window takes this size; nothing while it is not open.
    virtual void resize(int widthPoints, int heightPoints) = 0;
    // The drawing buffer is made again at the window's size, after the pixels a point changed.
    virtual void remakeDrawingBuffer() = 0;

protected:
    ~HostWindow() = default;
};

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
void connectHost(engine::Runtime& runtime, HostWindow& window);

} // namespace platform
