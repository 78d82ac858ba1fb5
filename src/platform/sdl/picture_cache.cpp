// The renderer's pictures: SVG files rasterised at the size they are shown, a few sizes kept per picture,
// the least recently drawn size given up for a new one.
#include "engine/log.h"
#include "platform/sdl/renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cctype>
#include <cmath>

namespace platform {

namespace {

// A rasterised picture as its texture is made from: ARGB8888, which SDL's software renderer blends from
// and into on its fast paths, and the size asked for to within a pixel (a drawing whose aspect differs
// from its box comes from nanosvg larger and is scaled once here, not at every frame it is drawn). Takes
// the surface; null when SDL has no memory for the copy.
SDL_Surface* fitted(SDL_Surface* surface, int width, int height) {
    SDL_Surface* argb = surface;
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(surface);
        if (argb == nullptr) return nullptr;
    }
    if (std::abs(argb->w - width) <= 1 && std::abs(argb->h - height) <= 1) return argb;
    SDL_Surface* sized = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (sized != nullptr && SDL_SoftStretchLinear(argb, nullptr, sized, nullptr) != 0) {
        SDL_FreeSurface(sized);
        sized = nullptr;
    }
    SDL_FreeSurface(argb);
    return sized;
}

bool opaqueInside(const SDL_Surface* argb) {
    if (argb->w < 3 || argb->h < 3) return false;
    for (int y = 1; y + 1 < argb->h; ++y) {
        const auto* row =
            static_cast<const Uint8*>(argb->pixels) + static_cast<std::ptrdiff_t>(y) * argb->pitch;
        for (int x = 1; x + 1 < argb->w; ++x) {
            Uint32 pixel = 0;
            SDL_memcpy(&pixel, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof pixel);
            if ((pixel >> 24) != 0xFF) return false;
        }
    }
    return true;
}

// Takes the attribute `name` out of an element's opening tag.
void removeAttribute(std::string& tag, std::string_view name) {
    for (std::size_t at = tag.find(name); at != std::string::npos; at = tag.find(name, at + 1)) {
        std::size_t eq = at + name.size();
        while (eq < tag.size() && std::isspace(static_cast<unsigned char>(tag[eq])) != 0)
            ++eq;
        if (at == 0 || std::isspace(static_cast<unsigned char>(tag[at - 1])) == 0 || eq >= tag.size() ||
            tag[eq] != '=')
            continue; // part of another name
        const std::size_t quote = tag.find_first_of("\"'", eq);
        if (quote == std::string::npos) return;
        const std::size_t end = tag.find(tag[quote], quote + 1);
        if (end == std::string::npos) return;
        tag.erase(at - 1, end + 1 - (at - 1));
        return;
    }
}

// nanosvg keeps a drawing's aspect and fits it inside the size asked for. A root with a viewBox is given
// the box's own size with preserveAspectRatio="none" instead, so the drawing fills the box in one pass
// at the size it is shown (not larger, to be scaled down after).
void fillBox(std::string& svg, int width, int height) {
    const std::size_t open = svg.find("<svg");
    const std::size_t close = open != std::string::npos ? svg.find('>', open) : std::string::npos;
    if (close == std::string::npos) return;
    std::string tag = svg.substr(open, close - open);
    if (tag.find("viewBox") == std::string::npos) return;
    for (std::string_view name : {"width", "height", "preserveAspectRatio"})
        removeAttribute(tag, name);
    tag.insert(4, " width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
                      "\" preserveAspectRatio=\"none\"");
    svg.replace(open, close - open, tag);
}

SDL_Surface* rasteriseSvg(const std::string& file, int width, int height) {
    std::size_t size = 0;
    void* data = SDL_LoadFile(file.c_str(), &size);
    if (data == nullptr) return nullptr;
    std::string svg(static_cast<const char*>(data), size);
    SDL_free(data);
    fillBox(svg, width, height);
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    if (rw == nullptr) return nullptr;
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, width, height);
    SDL_RWclose(rw);
    if (surface != nullptr && (surface->w <= 0 || surface->h <= 0)) {
        SDL_FreeSurface(surface);
        SDL_SetError("the drawing is empty");
        return nullptr;
    }
    return surface;
}

} // namespace

int Renderer::pixels(float v) {
    return std::clamp(static_cast<int>(std::ceil(v - 0.01f)), 1, Renderer::kMaxTexturePixels);
}

std::size_t Renderer::pictureTextureCount() const {
    std::size_t n = 0;
    for (const auto& [sprite, entry] : pictures_)
        n += entry.sizes.size();
    return n;
}

const Renderer::Sized* Renderer::closestSize(const SpriteTextures& entry, int width, int height) {
    const Sized* best = nullptr;
    float bestRatio = kSizeTolerance;
    for (const Sized& s : entry.sizes) {
        const float rx =
            static_cast<float>(std::max(s.width, width)) / static_cast<float>(std::min(s.width, width));
        const float ry =
            static_cast<float>(std::max(s.height, height)) / static_cast<float>(std::min(s.height, height));
        const float ratio = std::max(rx, ry);
        if (ratio <= bestRatio) {
            bestRatio = ratio;
            best = &s;
        }
    }
    return best;
}

const Renderer::Sized* Renderer::pictureTexture(engine::Sprite sprite, int width, int height) {
    // Larger than the device takes: drawn scaled up from the largest it does take.
    width = std::min(width, maxTexture_);
    height = std::min(height, maxTexture_);
    SpriteTextures& entry = pictures_[sprite];
    if (entry.failed) return nullptr;
    if (const Sized* found = closestSize(entry, width, height)) {
        Sized* best = &entry.sizes[static_cast<std::size_t>(found - entry.sizes.data())];
        best->used = frame_;
        return best;
    }

    // A drawing that came out smaller than asked (a root without a viewBox keeps its aspect) is asked
    // again for a box it covers, so the picture is never stretched up.
    const std::string file = sprite->file.string();
    SDL_Surface* surface = rasteriseSvg(file, width, height);
    if (surface != nullptr && (surface->w < width - 1 || surface->h < height - 1)) {
        const float cover = std::max(static_cast<float>(width) / static_cast<float>(surface->w),
                                     static_cast<float>(height) / static_cast<float>(surface->h));
        if (SDL_Surface* larger = rasteriseSvg(file, pixels(static_cast<float>(surface->w) * cover),
                                               pixels(static_cast<float>(surface->h) * cover))) {
            SDL_FreeSurface(surface);
            surface = larger;
        }
    }
    if (surface != nullptr) surface = fitted(surface, width, height);
    SDL_Texture* texture = surface != nullptr ? SDL_CreateTextureFromSurface(renderer_, surface) : nullptr;
    const bool solid = texture != nullptr && opaqueInside(surface);
    if (surface != nullptr) SDL_FreeSurface(surface);
    if (texture == nullptr) {
        entry.failed = true;
        engine::logLine(file + ": cannot be drawn: " + SDL_GetError());
        return nullptr;
    }
    ++rasterisations_;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);

    const Sized made{texture, width, height, frame_, solid};
    if (static_cast<int>(entry.sizes.size()) < kMaxSizesPerSprite) {
        entry.sizes.push_back(made);
        return &entry.sizes.back();
    }
    auto oldest = std::min_element(entry.sizes.begin(), entry.sizes.end(),
                                   [](const Sized& a, const Sized& b) { return a.used < b.used; });
    SDL_DestroyTexture(oldest->texture);
    *oldest = made;
    return &*oldest;
}

} // namespace platform
