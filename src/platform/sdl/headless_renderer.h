// Draws the game's frames into a software surface, for screenshots and tests: no display needed.
// The frame is the one the window would show: the same collection, interpolation, letterbox and drawing.
#pragma once

#include "engine/draw/collector.h"
#include "engine/runtime.h"
#include "platform/sdl/renderer.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

struct SDL_Surface;
struct SDL_Renderer;

namespace platform {

class HeadlessRenderer {
public:
    HeadlessRenderer() = default;
    HeadlessRenderer(const HeadlessRenderer&) = delete;
    HeadlessRenderer& operator=(const HeadlessRenderer&) = delete;
    ~HeadlessRenderer();

    // Makes an output of that many pixels; a one-line reason on failure (the default font missing too).
    std::optional<std::string> open(const engine::Assets& assets, int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    engine::ViewRect view() const { return engine::letterboxView(width_, height_); }

    // Draws the runtime's scene as it stands, through the runtime's DrawCollector when it has one (so
    // fixed-step motion is interpolated as in the window), else as the objects stand.
    void draw(engine::Runtime& runtime);
    // Draws a ready list (its screen size should be the view's).
    void draw(const engine::DrawList& list);

    // The output's pixel, 0xRRGGBBAA.
    std::uint32_t pixel(int x, int y) const;
    std::optional<std::string> savePng(const std::filesystem::path& file) const;
    Renderer& renderer() { return *drawing_; }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Renderer> drawing_;
    std::unique_ptr<engine::DrawCollector> ownCollector_;
    int width_ = 0;
    int height_ = 0;
};

// Draws the runtime's current frame at width x height pixels into a PNG file; the reason on failure.
// Keep a HeadlessRenderer instead when shooting many frames: it keeps its rasterised pictures.
std::optional<std::string> saveScreenshot(engine::Runtime& runtime, const std::filesystem::path& png,
                                          int width, int height);

} // namespace platform
