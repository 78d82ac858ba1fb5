#include "platform/sdl/window.h"

#include "engine/log.h"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>

namespace platform {

namespace {
// No GPU to reach (no DRI device: a virtual machine, a container, a virtual X server): GL would be Mesa's
// software rasteriser, some 90 MB of driver and several cores for frames that SDL's software renderer
// draws in a fraction of one. A renderer asked for by name (SDL_RENDER_DRIVER) is left to SDL.
bool withoutGpu() {
    if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr) return false;
    std::error_code ec;
    return !std::filesystem::exists("/dev/dri", ec) || std::filesystem::is_empty("/dev/dri", ec);
}
} // namespace

Window::Window() = default;

Window::~Window() {
    close();
}

std::optional<std::string> Window::open(engine::Runtime& runtime, const WindowConfig& config) {
    if (window_ != nullptr) return "the window is already open";
    hostPacesFrames_ = config.hostPacesFrames;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return std::string("no display to open a window on: ") + SDL_GetError();
        videoInitialised_ = true;
        // With no display SDL falls back to drivers that show nothing; a window no one can see is a fault,
        // unless those drivers were asked for by name.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        const bool invisible =
            driver != nullptr && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
        if (invisible && (asked == nullptr || SDL_strcasecmp(asked, driver) != 0)) {
            close();
            return std::string("no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set); "
                               "--headless plays without one");
        }
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::max(config.width, 320), std::max(config.height, 240), flags);
    if (window_ == nullptr) {
        std::string err = std::string("the window cannot be opened: ") + SDL_GetError();
        close();
        return err;
    }
    SDL_SetWindowMinimumSize(window_, 320, 240);
    const char* video = SDL_GetCurrentVideoDriver();
    const bool x11 = video != nullptr && SDL_strcmp(video, "x11") == 0;
    const bool software = config.software || (x11 && config.devicesShowGpu && withoutGpu());
    // SDL would show a software renderer's frames through a GL texture, loading the GL driver after all;
    // on X11 they go straight to the window's pixels.
    if (software && x11) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!software) {
        renderer_ = SDL_CreateRenderer(
            window_, -1, SDL_RENDERER_ACCELERATED | (config.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
    }
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) {
        std::string err = std::string("no renderer for the window: ") + SDL_GetError();
        close();
        return err;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    rendererName_ = info.name != nullptr ? info.name : "unknown";
    accelerated_ = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
    // The software renderer reports vsync but presents at once.
    vsync_ = accelerated_ && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    readRefreshRate();

    drawing_ = std::make_unique<Renderer>(renderer_, runtime.assets());
    if (auto err = drawing_->checkDefaultFont()) {
        close();
        return err;
    }
    runtime_ = &runtime;
    collector_ = runtime.system<engine::DrawCollector>();
    if (collector_ == nullptr) {
        ownCollector_ = std::make_unique<engine::DrawCollector>();
        collector_ = ownCollector_.get();
        runtime.addSystem(collector_);
    }
    runtime.addSystem(this);
    setIcon();
    updateView();
    restartClock_ = true;
    return std::nullopt;
}

void Window::close() {
    if (runtime_ != nullptr) {
        runtime_->removeSystem(this);
        if (ownCollector_) runtime_->removeSystem(ownCollector_.get());
        if (paused_) runtime_->applicationPause(false);
    }
    runtime_ = nullptr;
    collector_ = nullptr;
    ownCollector_.reset();
    drawing_.reset();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
    if (videoInitialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoInitialised_ = false;
    paused_ = false;
}

void Window::setIcon() {
    const std::string file = (runtime_->assets().root() / "icons" / "undertow.svg").string();
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    SDL_Surface* icon = rw != nullptr ? IMG_LoadSizedSVG_RW(rw, 128, 128) : nullptr;
    if (rw != nullptr) SDL_RWclose(rw);
    if (icon == nullptr) {
        engine::logOnce(file + ": the window icon cannot be read: " + SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
}

void Window::pumpEvents() {
    if (window_ == nullptr) return;
    const Uint32 id = SDL_GetWindowID(window_);
    auto handle = [&](const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT:
            closeRequested_ = true;
            break;
        case SDL_RENDER_DEVICE_RESET: // the textures are gone with the device
            drawing_->forgetTextures();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.windowID == id) handleWindowEvent(e.window.event);
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_F11) {
                if (e.key.repeat == 0) toggleFullscreen();
                break;
            }
            feeder_.handle(e, runtime_->input());
            break;
        default:
            feeder_.handle(e, runtime_->input());
            break;
        }
    };
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0)
        handle(e);
    // Minimised: no frames (nothing is seen, and vsync would not hold the loop back), just wait.
    while (minimised_ && !closeRequested_) {
        if (SDL_WaitEventTimeout(&e, 250) != 0) handle(e);
        while (SDL_PollEvent(&e) != 0)
            handle(e);
    }
    updateView();
}

void Window::handleWindowEvent(std::uint8_t event) {
    switch (event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        focused_ = false;
        runtime_->input().releaseAllTouches(); // the releases will not be seen
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        focused_ = true;
        break;
    // Not hidden and shown: SDL hides and shows a window while it makes the renderer.
    case SDL_WINDOWEVENT_MINIMIZED:
        minimised_ = true;
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        minimised_ = false;
        break;
    case SDL_WINDOWEVENT_CLOSE:
        closeRequested_ = true;
        break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        readRefreshRate();
        break;
    default:
        break;
    }
    updatePause();
}

void Window::setHostHidden(bool hidden) {
    hostHidden_ = hidden;
    if (runtime_ != nullptr) updatePause();
}

void Window::resize(int widthPoints, int heightPoints) {
    if (window_ != nullptr) SDL_SetWindowSize(window_, widthPoints, heightPoints);
}

void Window::remakeDrawingBuffer() {
    if (window_ == nullptr) return;
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_SetWindowSize(window_, w, h > 1 ? h - 1 : h + 1);
    SDL_SetWindowSize(window_, w, h);
}

void Window::updatePause() {
    const bool pause = !focused_ || minimised_ || hostHidden_;
    if (pause == paused_) return;
    paused_ = pause;
    runtime_->applicationPause(pause);
    if (!pause) restartClock_ = true; // the time away is not game time
}

void Window::updateView() {
    int ow = 0;
    int oh = 0;
    int ww = 0;
    int wh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    SDL_GetWindowSize(window_, &ww, &wh);
    const engine::ViewRect was = view_;
    view_ = engine::letterboxView(ow, oh);
    // The presses handled before this were placed in the view as it was, and the game lays out in the new
    // one this frame.
    if (was.width > 0 && was.height > 0 && (was.width != view_.width || was.height != view_.height))
        runtime_->input().scalePointers({static_cast<float>(view_.width) / static_cast<float>(was.width),
                                         static_cast<float>(view_.height) / static_cast<float>(was.height)});
    runtime_->setViewSize({static_cast<float>(view_.width), static_cast<float>(view_.height)});
    runtime_->setOutputSize({static_cast<float>(ow), static_cast<float>(oh)});
    feeder_.setMapping({static_cast<float>(ww), static_cast<float>(wh)},
                       {static_cast<float>(ow), static_cast<float>(oh)}, view_);
}

std::uint32_t Window::id() const {
    return window_ != nullptr ? SDL_GetWindowID(window_) : 0;
}

bool Window::fullscreen() const {
    return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::toggleFullscreen() {
    if (window_ == nullptr) return;
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        engine::logOnce(std::string("fullscreen cannot be switched: ") + SDL_GetError());
}

void Window::readRefreshRate() {
    SDL_DisplayMode mode{};
    const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    refreshRate_ = SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
}

double Window::nextFrameSeconds() {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const double period = 1.0 / (refreshRate_ > 0 ? refreshRate_ : 60);
    Uint64 now = SDL_GetPerformanceCounter();
    if (restartClock_) {
        restartClock_ = false;
        lastCounter_ = now;
        return period;
    }
    // Without vsync, or where it does not hold (a frame far shorter than the display's), wait out
    // the display's period so the loop does not spin. A vsynced frame is never held back.
    const double elapsed = static_cast<double>(now - lastCounter_) / frequency;
    // Where the host's own frames pace the loop (a browser's animation frames), a wait here would only spin.
    const bool wait =
        !hostPacesFrames_ && ((!vsync_ && elapsed < period) || (refreshRate_ > 0 && elapsed < period * 0.75));
    if (wait) {
        SDL_Delay(static_cast<Uint32>((period - elapsed) * 1000.0));
        now = SDL_GetPerformanceCounter();
    }
    const double seconds = static_cast<double>(now - lastCounter_) / frequency;
    lastCounter_ = now;
    return std::min(seconds, kLongestFrame);
}

void Window::draw(engine::Runtime& runtime) {
    if (renderer_ == nullptr) return;
    const engine::DrawList& list =
        collector_->collect(runtime, {static_cast<float>(view_.width), static_cast<float>(view_.height)});
    // A frame whose pictures are not ready is not shown: the last one stays on the screen. Unless the
    // drawing buffer was resized since (the phone turned): it was cleared, so this frame draws all.
    const bool cleared = framesShown_ > 0 && view_ != shownView_;
    if (pictureBudget_ > 0.0 && !cleared && !picturesReady(list)) return;
    drawing_->render(list, view_);
    SDL_RenderPresent(renderer_);
    ++framesShown_;
    shownView_ = view_;
    sceneShown_ = runtime.sceneName();
    warmUp(runtime);
}

bool Window::picturesReady(const engine::DrawList& list) {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const Uint64 start = SDL_GetPerformanceCounter();
    bool spent = false;
    for (const engine::DrawCommand& c : list.commands()) {
        if (spent) {
            if (!drawing_->prepared(c, list.camera, view_)) return false;
            continue;
        }
        if (drawing_->prepare(c, list.camera, view_))
            spent = static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency >= pictureBudget_;
    }
    return true;
}

void Window::warmUp(engine::Runtime& runtime) {
    // Look again now and then: scenes change, and sprites change their pictures.
    if (aheadNext_ >= ahead_.commands().size()) {
        if (runtime.frameCount() < aheadFrame_ + 60 && aheadFrame_ != 0) return;
        aheadFrame_ = runtime.frameCount() + 1;
        engine::DrawCollector::collectAllSprites(runtime, ahead_);
        aheadNext_ = 0;
    }
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const double budget = kWarmUpShare / (refreshRate_ > 0 ? refreshRate_ : 60);
    const Uint64 start = SDL_GetPerformanceCounter();
    const engine::CameraView& camera = collector_->list().camera;
    while (aheadNext_ < ahead_.commands().size() &&
           static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency < budget) {
        drawing_->prepare(ahead_.commands()[aheadNext_++], camera, view_);
    }
}

} // namespace platform
