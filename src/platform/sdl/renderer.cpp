// The drawing loop: a frame's draw list into the view, letterboxed; pictures and texts come from their caches
// (picture_cache.cpp, text_cache.cpp).
#include "platform/sdl/renderer.h"

#include "engine/log.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <array>
#include <cmath>

namespace platform {

namespace {

Uint8 channel(float v) {
    return static_cast<Uint8>(std::lround(engine::clamp01(v) * 255.0f));
}

SDL_Color sdlColor(engine::Color c) {
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

// A rectangle on the view as it is drawn: its size in pixels, the pivot (pixels from the unflipped
// picture's top-left) landing on `position`, turned clockwise on screen and mirrored about the pivot.
struct Placement {
    engine::Vec2 position;
    float width = 0.0f;
    float height = 0.0f;
    engine::Vec2 pivot;
    float clockwise = 0.0f; // degrees
    bool flipX = false;
    bool flipY = false;

    // Where the picture's point (u, v) (fractions from its top-left) lands.
    SDL_FPoint at(float u, float v) const {
        float ox = u * width - pivot.x;
        float oy = v * height - pivot.y;
        if (flipX) ox = -ox;
        if (flipY) oy = -oy;
        const float a = clockwise * engine::kDegToRad;
        const float c = std::cos(a);
        const float s = std::sin(a);
        return {position.x + ox * c - oy * s, position.y + ox * s + oy * c};
    }
};

Placement place(const engine::DrawCommand& cmd, engine::Vec2 position, engine::Vec2 size) {
    Placement p;
    p.position = position;
    p.width = std::fabs(size.x);
    p.height = std::fabs(size.y);
    // World pivots count from the bottom-left, screen pivots from the top-left.
    const float pivotDown = cmd.space == engine::DrawSpace::World ? 1.0f - cmd.pivot.y : cmd.pivot.y;
    p.pivot = {cmd.pivot.x * p.width, pivotDown * p.height};
    p.clockwise = -cmd.rotation;
    p.flipX = cmd.flipX != (size.x < 0.0f);
    p.flipY = size.y < 0.0f;
    return p;
}

// Whether any of the placement, turned or not, lies on a view of that many pixels. The segments
// beyond the screen's edges are drawn too, and SDL does not skip a turned or mirrored copy itself.
bool onView(const Placement& p, float viewWidth, float viewHeight) {
    const std::array<SDL_FPoint, 4> corners{p.at(0, 0), p.at(1, 0), p.at(1, 1), p.at(0, 1)};
    float left = corners[0].x, right = left, top = corners[0].y, bottom = top;
    for (const SDL_FPoint& c : corners) {
        left = std::min(left, c.x);
        right = std::max(right, c.x);
        top = std::min(top, c.y);
        bottom = std::max(bottom, c.y);
    }
    return left < viewWidth && top < viewHeight && right > 0.0f && bottom > 0.0f;
}

// Draws the part of the picture from the top, clockwise, that `amount` of the full turn covers: a
// fan around the centre through the corners the wedge passes.
void drawRadial(SDL_Renderer* r, SDL_Texture* texture, const Placement& p, SDL_Color color, float amount) {
    constexpr std::array<float, 4> kCorners{45.0f, 135.0f, 225.0f, 315.0f};
    const float end = engine::clamp01(amount) * 360.0f;
    std::array<SDL_Vertex, 7> vertices{};
    std::array<int, 15> indices{};
    int count = 0;
    auto add = [&](float degrees) {
        const float a = degrees * engine::kDegToRad;
        const float dx = std::sin(a);
        const float dy = -std::cos(a);
        const float t = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
        const float u = 0.5f + dx * t;
        const float v = 0.5f + dy * t;
        vertices[static_cast<std::size_t>(count++)] = {p.at(u, v), color, {u, v}};
    };
    vertices[static_cast<std::size_t>(count++)] = {p.at(0.5f, 0.5f), color, {0.5f, 0.5f}};
    add(0.0f);
    for (float corner : kCorners) {
        if (corner < end) add(corner);
    }
    add(end);
    int n = 0;
    for (int i = 1; i + 1 < count; ++i) {
        indices[static_cast<std::size_t>(n++)] = 0;
        indices[static_cast<std::size_t>(n++)] = i;
        indices[static_cast<std::size_t>(n++)] = i + 1;
    }
    SDL_RenderGeometry(r, texture, vertices.data(), count, indices.data(), n);
}

// The part from the left that `amount` covers, as two triangles (for solid rectangles).
void drawQuad(SDL_Renderer* r, SDL_Texture* texture, const Placement& p, SDL_Color color, float amount) {
    const float f = engine::clamp01(amount);
    const std::array<SDL_Vertex, 4> vertices{{{p.at(0, 0), color, {0, 0}},
                                              {p.at(f, 0), color, {f, 0}},
                                              {p.at(f, 1), color, {f, 1}},
                                              {p.at(0, 1), color, {0, 1}}}};
    constexpr std::array<int, 6> kIndices{0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(r, texture, vertices.data(), 4, kIndices.data(), 6);
}

// The inside as a plain copy (blending an opaque pixel gives that pixel: the same result, several times
// faster for the backdrops that cover the view), then the ring around it blended, in four strips.
void copyOpaqueInside(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect& src,
                      const SDL_FRect& dst) {
    const int w = src.w;
    const int h = src.h;
    const auto part = [&](int x, int y, int pw, int ph) {
        const SDL_Rect from{src.x + x, src.y + y, pw, ph};
        const SDL_FRect to{dst.x + static_cast<float>(x), dst.y + static_cast<float>(y),
                           static_cast<float>(pw), static_cast<float>(ph)};
        SDL_RenderCopyF(renderer, texture, &from, &to);
    };
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    part(1, 1, w - 2, h - 2);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    part(0, 0, w, 1);
    part(0, h - 1, w, 1);
    part(0, 1, 1, h - 2);
    part(w - 1, 1, 1, h - 2);
}

} // namespace

Renderer::Renderer(SDL_Renderer* renderer, const engine::Assets& assets)
    : renderer_(renderer), assets_(assets) {
    if (TTF_WasInit() == 0) {
        if (TTF_Init() == 0)
            ownsTtf_ = true;
        else
            engine::logLine(std::string("text cannot be drawn: ") + TTF_GetError());
    }
    pictures_.reserve(512);
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        if (info.max_texture_width > 0) maxTexture_ = std::min(maxTexture_, info.max_texture_width);
        if (info.max_texture_height > 0) maxTexture_ = std::min(maxTexture_, info.max_texture_height);
    }
    order_.reserve(2048);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

Renderer::~Renderer() {
    for (auto& [sprite, entry] : pictures_) {
        for (Sized& s : entry.sizes)
            SDL_DestroyTexture(s.texture);
    }
    for (auto& [key, entry] : texts_) {
        if (entry.texture != nullptr) SDL_DestroyTexture(entry.texture);
    }
    for (auto& [key, f] : fonts_) {
        if (f.font != nullptr) TTF_CloseFont(f.font);
    }
    if (ownsTtf_) TTF_Quit();
}

void Renderer::render(const engine::DrawList& list, engine::ViewRect view) {
    ++frame_;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderSetViewport(renderer_, nullptr);
    // The view in the camera's colour, bars in the list's letterbox colour (black unless the game says
    // otherwise). A view that fills the output is cleared in its colour
    // at once, and a view between bars is filled without blending: SDL's software renderer blends every
    // pixel of a fill in the blending mode, even an opaque one (most of a frame's time at a phone's size).
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    const bool bars = view.x > 0 || view.y > 0 || view.width < outputWidth || view.height < outputHeight;
    const SDL_Color bg = sdlColor(list.camera.background);
    if (bars || view.width <= 0 || view.height <= 0) {
        const SDL_Color bar = sdlColor(list.letterbox);
        SDL_SetRenderDrawColor(renderer_, bar.r, bar.g, bar.b, 255);
    } else
        SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(renderer_);
    if (view.width <= 0 || view.height <= 0) return;

    viewWidth_ = static_cast<float>(view.width);
    viewHeight_ = static_cast<float>(view.height);
    const SDL_Rect viewport{view.x, view.y, view.width, view.height};
    SDL_RenderSetViewport(renderer_, &viewport);
    const SDL_Rect clip{0, 0, view.width, view.height};
    SDL_RenderSetClipRect(renderer_, &clip);
    if (bars) {
        SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(renderer_, nullptr);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }

    const engine::CameraView& cam = list.camera;
    const float ppu = static_cast<float>(view.height) / (2.0f * std::max(cam.orthographicSize, 1e-4f));
    const engine::Vec2 middle{static_cast<float>(view.width) * 0.5f, static_cast<float>(view.height) * 0.5f};

    sortForDrawing(list, order_);
    const auto& commands = list.commands();
    for (std::uint32_t index : order_) {
        const engine::DrawCommand& c = commands[index];
        engine::Vec2 position = c.position;
        engine::Vec2 size = c.size;
        float scale = 1.0f;
        if (c.space == engine::DrawSpace::World) {
            position = {middle.x + (c.position.x - cam.center.x) * ppu,
                        middle.y - (c.position.y - cam.center.y) * ppu};
            size = c.size * ppu;
            scale = ppu;
        }
        if (c.kind == engine::DrawCommand::Kind::Text)
            drawText(c, position, size, scale);
        else
            drawPicture(c, position, size, scale);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderSetViewport(renderer_, nullptr);
    if (frame_ % 60 == 0) trimTextCache();
}

bool Renderer::pictureSize(const engine::DrawCommand& c, const engine::CameraView& camera,
                           engine::ViewRect view, int& width, int& height) {
    if (c.kind != engine::DrawCommand::Kind::Picture || c.sprite == nullptr) return false;
    const float ppu = static_cast<float>(view.height) / (2.0f * std::max(camera.orthographicSize, 1e-4f));
    const engine::Vec2 size = c.space == engine::DrawSpace::World ? c.size * ppu : c.size;
    const float w = std::fabs(size.x);
    const float h = std::fabs(size.y);
    if (w < 0.5f || h < 0.5f) return false;
    width = pixels(w);
    height = pixels(h);
    return true;
}

bool Renderer::prepare(const engine::DrawCommand& c, const engine::CameraView& camera,
                       engine::ViewRect view) {
    int w = 0;
    int h = 0;
    if (!pictureSize(c, camera, view, w, h)) return false;
    const std::uint64_t before = rasterisations_;
    pictureTexture(c.sprite, w, h);
    return rasterisations_ != before;
}

bool Renderer::prepared(const engine::DrawCommand& c, const engine::CameraView& camera,
                        engine::ViewRect view) const {
    int w = 0;
    int h = 0;
    if (!pictureSize(c, camera, view, w, h)) return true;
    const auto it = pictures_.find(c.sprite);
    if (it == pictures_.end()) return false;
    return it->second.failed ||
           closestSize(it->second, std::min(w, maxTexture_), std::min(h, maxTexture_)) != nullptr;
}

void Renderer::drawPicture(const engine::DrawCommand& c, engine::Vec2 position, engine::Vec2 size,
                           float /*pixelsPerUnit*/) {
    if (c.color.a <= 0.0f || c.fillAmount <= 0.0f) return;
    const Placement p = place(c, position, size);
    if (p.width < 0.5f || p.height < 0.5f) return;
    const engine::FillMethod fill = c.fillAmount >= 1.0f ? engine::FillMethod::None : c.fill;
    SDL_Color color = sdlColor(c.color);

    const Sized* sized =
        c.sprite != nullptr ? pictureTexture(c.sprite, pixels(p.width), pixels(p.height)) : nullptr;
    SDL_Texture* texture = sized != nullptr ? sized->texture : nullptr;
    if (c.sprite != nullptr && texture == nullptr) color = {255, 0, 255, 255}; // the file failed: show where
    if (!onView(p, viewWidth_, viewHeight_)) return; // after the look-up: rasterised before it shows
    if (texture == nullptr || fill == engine::FillMethod::Radial360) {
        if (texture != nullptr) {
            SDL_SetTextureColorMod(texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(texture, 255);
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND); // the vertices' colour may be see-through
        }
        if (fill == engine::FillMethod::Radial360)
            drawRadial(renderer_, texture, p, color, c.fillAmount);
        else
            drawQuad(renderer_, texture, p, color,
                     fill == engine::FillMethod::Horizontal ? c.fillAmount : 1.0f);
        return;
    }

    int tw = 0;
    int th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    const float f = fill == engine::FillMethod::Horizontal ? engine::clamp01(c.fillAmount) : 1.0f;
    const SDL_Rect src{0, 0, std::max(1, static_cast<int>(std::lround(static_cast<float>(tw) * f))), th};
    // The pivot as it lies in the mirrored picture, and the left edge of the part shown.
    const float px = p.flipX ? p.width - p.pivot.x : p.pivot.x;
    const float py = p.flipY ? p.height - p.pivot.y : p.pivot.y;
    const float skipped = p.flipX ? p.width * (1.0f - f) : 0.0f;
    SDL_FRect dst{p.position.x - px + skipped, p.position.y - py, p.width * f, p.height};
    const SDL_FPoint centre{px - skipped, py};
    if (software_ && std::fabs(dst.w - static_cast<float>(src.w)) <= 1.5f &&
        std::fabs(dst.h - static_cast<float>(src.h)) <= 1.5f) {
        // SDL's software renderer places copies on whole pixels (truncating) and scales any copy whose
        // size differs from its source's, through temporary surfaces (several megabytes a frame for the
        // backgrounds). A texture made for this size is copied at its own size instead, where SDL would
        // have put it: at most a pixel of difference at the far edges.
        dst = {std::trunc(dst.x), std::trunc(dst.y), static_cast<float>(src.w), static_cast<float>(src.h)};
    }
    const int flip = (p.flipX ? SDL_FLIP_HORIZONTAL : 0) | (p.flipY ? SDL_FLIP_VERTICAL : 0);
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    if (software_ && sized->opaqueInside && color.a == 255 && flip == 0 && p.clockwise == 0.0f && f >= 1.0f &&
        dst.w == static_cast<float>(src.w) && dst.h == static_cast<float>(src.h)) {
        copyOpaqueInside(renderer_, texture, src, dst);
        return;
    }
    SDL_RenderCopyExF(renderer_, texture, &src, &dst, static_cast<double>(p.clockwise), &centre,
                      static_cast<SDL_RendererFlip>(flip));
}

void Renderer::drawText(const engine::DrawCommand& c, engine::Vec2 position, engine::Vec2 size,
                        float pixelsPerUnit) {
    if (c.text.empty() || c.color.a <= 0.0f) return;
    // Screen text sizes are pixels; world text sizes are world units, so both follow their space.
    const int px = static_cast<int>(std::lround(c.fontSize * pixelsPerUnit));
    if (px < 1) return;
    const TextTexture& t = textTexture(c.font.empty() ? kDefaultFont : std::string_view(c.font), px, c.text);
    if (t.texture == nullptr) return;

    // The text box is placed like a picture; the text sits in it by its alignment, centred vertically.
    const Placement box = place(c, position, size);
    const float tw = static_cast<float>(t.width);
    const float th = static_cast<float>(t.height);
    float left = 0.0f;
    switch (c.align) {
    case engine::TextAlign::Left:
        left = 0.0f;
        break;
    case engine::TextAlign::Center:
        left = (box.width - tw) * 0.5f;
        break;
    case engine::TextAlign::Right:
        left = box.width - tw;
        break;
    }
    const float top = (box.height - th) * 0.5f;
    const float bx = box.flipX ? box.width - box.pivot.x : box.pivot.x;
    const float by = box.flipY ? box.height - box.pivot.y : box.pivot.y;
    const SDL_FRect dst{box.position.x - bx + left, box.position.y - by + top, tw, th};
    const SDL_FPoint centre{bx - left, by - top};
    const SDL_Color color = sdlColor(c.color);
    SDL_SetTextureColorMod(t.texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(t.texture, color.a);
    SDL_RenderCopyExF(renderer_, t.texture, nullptr, &dst, static_cast<double>(box.clockwise), &centre,
                      SDL_FLIP_NONE);
}

void Renderer::forgetTextures() {
    for (auto& [sprite, entry] : pictures_) {
        for (Sized& sized : entry.sizes)
            SDL_DestroyTexture(sized.texture);
    }
    pictures_.clear();
    for (auto& [key, entry] : texts_) {
        if (entry.texture != nullptr) SDL_DestroyTexture(entry.texture);
    }
    texts_.clear();
}

} // namespace platform
