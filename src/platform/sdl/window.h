// The game's window: an SDL window with a hardware-accelerated, vsynced renderer where the machine
// has one (software rendering otherwise), resizable, F11 for fullscreen, drawn at the output's full
// pixel size on high-DPI screens. It takes part in the frame as a system: its draw shows the frame.
#pragma once

#include "engine/draw/collector.h"
#include "engine/runtime.h"
#include "platform/host.h"
#include "platform/sdl/input.h"
#include "platform/sdl/renderer.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

struct SDL_Window;
struct SDL_Renderer;

namespace platform {

struct WindowConfig {
    std::string title = "Undertow";
    int width = 1280; // points (the window manager's units; pixels may be more on high-DPI screens)
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool software = false; // skip the accelerated renderer
    // What the host says of itself (platform::windowHints): its own frames pace the loop (a browser's
    // animation frames), so the window never waits one out; the machine's device files tell whether it
    // has a GPU to reach (a desktop; a browser has none to look at and gives WebGL where it can).
    bool hostPacesFrames = false;
    bool devicesShowGpu = true;
};

class Window : public engine::System, public HostWindow {
public:
    // Frames longer than this count as this long: a stall (a drag, a slow load) must not be caught up
    // in a burst of fixed steps. Longer than a 30 Hz frame, so every common display rate runs true.
    static constexpr double kLongestFrame = 0.05; // seconds

    Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window() override;

    // Opens the window and joins the runtime's frame; a one-line reason on failure.
    std::optional<std::string> open(engine::Runtime& runtime, const WindowConfig& config);
    // Leaves the runtime and closes the window (also done by the destructor).
    void close();

    // Handles the waiting events: input goes to the runtime's input, F11 toggles fullscreen, losing
    // focus or being minimised pauses the application, closing the window asks to quit. While the
    // window is minimised it waits for events instead of running frames. Also sets the view size.
    void pumpEvents();
    bool closeRequested() const { return closeRequested_; }
    // Real seconds since the previous call (SDL's performance counter), at most kLongestFrame. Without
    // working vsync it first waits out the display's frame period so the loop does not spin.
    double nextFrameSeconds();

    // What the host asks (platform/host.h).
    void setHostHidden(bool hidden) override;
    void resize(int widthPoints, int heightPoints) override;
    // SDL sizes the buffer again only when the window's size changes: through a size one point off and
    // back, which also moves the renderer's viewport to the new buffer.
    void remakeDrawingBuffer() override;

    void toggleFullscreen();
    bool fullscreen() const;
    const std::string& rendererName() const { return rendererName_; }
    bool vsync() const { return vsync_; }
    bool accelerated() const override { return accelerated_; }
    engine::ViewRect view() const { return view_; }
    std::uint32_t id() const; // SDL's window id, which window events carry
    SDL_Window* handle() const { return window_; }

    void draw(engine::Runtime& runtime) override;

    // How long a frame may spend rasterising the pictures it shows, in real seconds; 0 (the default) is
    // no limit. With one (a browser page, so that no task holds the page for long) a frame whose
    // pictures are not all ready rasterises for that long and is not shown: the last frame stays on the
    // screen until a later one has all of its pictures (a new scene's first frame takes a few). The
    // first frame after the drawing buffer is resized draws whole, since the resize cleared it.
    void setPictureBudget(double seconds) override { pictureBudget_ = seconds; }
    // Frames shown so far, and the scene the last one showed.
    std::uint64_t framesShown() const override { return framesShown_; }
    const std::string& sceneShown() const override { return sceneShown_; }

    // Pictures waiting in the scene (segments off stage, their obstacles) are rasterised a few at a
    // time after frames are shown, so they do not stall the frame they first appear in.
    static constexpr double kWarmUpShare = 0.25; // of the display's frame period, at most per frame

private:
    void handleWindowEvent(std::uint8_t event);
    void updatePause();
    void updateView();
    void setIcon();
    void readRefreshRate();
    void warmUp(engine::Runtime& runtime);
    bool picturesReady(const engine::DrawList& list);

    engine::Runtime* runtime_ = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Renderer> drawing_;
    std::unique_ptr<engine::DrawCollector> ownCollector_;
    engine::DrawCollector* collector_ = nullptr;
    InputFeeder feeder_;
    engine::DrawList ahead_;
    std::size_t aheadNext_ = 0;
    std::uint64_t aheadFrame_ = 0;
    engine::ViewRect view_;
    std::string rendererName_;
    bool videoInitialised_ = false;
    bool vsync_ = false;
    bool hostPacesFrames_ = false;
    bool accelerated_ = false;
    bool closeRequested_ = false;
    bool focused_ = true;
    bool minimised_ = false;
    bool hostHidden_ = false;
    bool paused_ = false;
    bool restartClock_ = true;
    int refreshRate_ = 0;
    std::uint64_t lastCounter_ = 0;
    double pictureBudget_ = 0.0; // real seconds a frame; 0: no limit
    std::uint64_t framesShown_ = 0;
    std::string sceneShown_;
    engine::ViewRect shownView_; // of the last frame shown
};

} // namespace platform
