/*
 * Renders frames with SDL's software renderer into a surface in memory, from which single pixels
 * or a PNG can then be read. A successful open() has to come before either draw(), since both go
 * through the drawing_ it makes. Both drawing paths end in the same render and present calls and
 * differ only in where the draw list comes from. saveScreenshot() runs the whole sequence once
 * with a temporary renderer.
 */
#include "platform/sdl/headless_renderer.h"

#include <SDL.h>
#include <SDL_image.h>

namespace platform {

HeadlessRenderer::~HeadlessRenderer() {
    drawing_.reset(); // its textures belong to the renderer
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    // The software renderer draws into this surface without owning it, so the surface is freed
    // last.
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
}

std::optional<std::string> HeadlessRenderer::open(const engine::Assets& assets, int width, int height) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return "a screenshot of " + std::to_string(width) + "x" + std::to_string(height) +
               " pixels cannot be made";
    // ARGB8888: SDL's software renderer blends into it on its fast paths (about four times faster than
    // into RGBA8888), and the pictures' textures are made in it too.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_ == nullptr) return std::string("no surface for screenshots: ") + SDL_GetError();
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (renderer_ == nullptr) return std::string("no software renderer for screenshots: ") + SDL_GetError();
    width_ = width;
    height_ = height;
    drawing_ = std::make_unique<Renderer>(renderer_, assets);
    return drawing_->checkDefaultFont();
}

void HeadlessRenderer::draw(engine::Runtime& runtime) {
    engine::DrawCollector* collector = runtime.system<engine::DrawCollector>();
    if (collector == nullptr) {
        // Made on the first draw that needs it and kept for later ones.
        if (!ownCollector_) ownCollector_ = std::make_unique<engine::DrawCollector>();
        collector = ownCollector_.get();
    }
    const engine::ViewRect v = view();
    // Collection gets only the view's size; render() also gets its place in the output.
    drawing_->render(collector->collect(runtime, {static_cast<float>(v.width), static_cast<float>(v.height)}),
                     v);
    // SDL may queue drawing commands; presenting flushes them, so pixel() and savePng() read the
    // finished frame.
    SDL_RenderPresent(renderer_);
}

void HeadlessRenderer::draw(const engine::DrawList& list) {
    drawing_->render(list, view());
    SDL_RenderPresent(renderer_);
}

std::uint32_t HeadlessRenderer::pixel(int x, int y) const {
    // Outside the picture the answer is 0, the same value as a fully transparent black pixel.
    if (surface_ == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    // Rows lie pitch bytes apart, which may be more than width times 4.
    const auto* row =
        static_cast<const std::uint8_t*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y) * surface_->pitch;
    std::uint32_t value = 0;
    SDL_memcpy(&value, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof value);
    // Moves alpha from the top byte to the bottom: 0x80112233 becomes 0x11223380.
    return (value << 8) | (value >> 24); // ARGB8888 is 0xAARRGGBB in a native 32-bit word
}

std::optional<std::string> HeadlessRenderer::savePng(const std::filesystem::path& file) const {
    if (surface_ == nullptr) return file.string() + ": nothing was drawn";
    if (IMG_SavePNG(surface_, file.string().c_str()) != 0)
        return file.string() + ": cannot be written: " + IMG_GetError();
    return std::nullopt;
}

std::optional<std::string> saveScreenshot(engine::Runtime& runtime, const std::filesystem::path& png,
                                          int width, int height) {
    HeadlessRenderer shot;
    if (auto err = shot.open(runtime.assets(), width, height)) return err;
    shot.draw(runtime);
    return shot.savePng(png);
}

} // namespace platform
