// Draws a frame's draw list with an SDL renderer (a window's or a software surface's): the view's
// letterbox, SVG pictures rasterised at the size they are shown, solid rectangles, fills and text.
#pragma once

#include "engine/assets.h"
#include "engine/draw/collector.h"
#include "engine/draw/list.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace platform {

// The font text is drawn in when a command names none.
inline constexpr std::string_view kDefaultFont = "Comfortaa-Bold.ttf";

class Renderer {
public:
    // Pictures rasterised at a size within this factor of the shown size are reused as they are.
    static constexpr float kSizeTolerance = 1.25f;
    static constexpr int kMaxSizesPerSprite = 3;
    static constexpr int kMaxTexturePixels = 4096; // per side
    static constexpr std::size_t kTextCacheSize = 256;
    static constexpr std::size_t kFontCacheSize = 16; // sizes of a font kept open (resizing makes many)

    // Needs SDL's video-free parts only; SDL_ttf is initialised here when it is not yet.
    Renderer(SDL_Renderer* renderer, const engine::Assets& assets);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

    // A one-line reason when the default font is missing or unreadable (the game shows text everywhere).
    std::optional<std::string> checkDefaultFont();

    // Clears the output (bars black, the view in the camera's background) and draws the list into
    // the view, which must lie inside the output.
    void render(const engine::DrawList& list, engine::ViewRect view);

    // Rasterises the picture the command will need on that view, ahead of its first showing; true when
    // that took work (a new texture).
    bool prepare(const engine::DrawCommand& command, const engine::CameraView& camera, engine::ViewRect view);
    // Whether drawing the command on that view needs no picture rasterised first.
    bool prepared(const engine::DrawCommand& command, const engine::CameraView& camera,
                  engine::ViewRect view) const;

    // The device lost every texture (SDL_RENDER_DEVICE_RESET): they are made again as they are needed.
    void forgetTextures();

    // What the caches hold, and how often pictures were rasterised (for tests and benchmarks).
    std::size_t pictureTextureCount() const;
    std::uint64_t rasterisations() const { return rasterisations_; } // textures made from SVG files

private:
    struct Sized {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        std::uint64_t used = 0;
        // Every pixel inside the outermost ring is opaque (a backdrop whose edges are smoothed): that
        // inside is copied without blending when it is drawn opaque and unscaled.
        bool opaqueInside = false;
    };
    struct SpriteTextures {
        std::vector<Sized> sizes;
        bool failed = false; // reported once; drawn as a marked placeholder
    };
    struct TextKey {
        std::string font;
        int size = 0;
        std::string text;
    };
    struct TextKeyView {
        std::string_view font;
        int size = 0;
        std::string_view text;
    };
    struct TextKeyLess {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            if (a.size != b.size) return a.size < b.size;
            if (const int c = std::string_view(a.font).compare(b.font); c != 0) return c < 0;
            return std::string_view(a.text) < std::string_view(b.text);
        }
    };
    struct TextTexture {
        SDL_Texture* texture = nullptr; // null: nothing to show (empty text, or the font failed)
        int width = 0;
        int height = 0;
        std::uint64_t used = 0;
    };

    void drawPicture(const engine::DrawCommand& c, engine::Vec2 position, engine::Vec2 size,
                     float pixelsPerUnit);
    void drawText(const engine::DrawCommand& c, engine::Vec2 position, engine::Vec2 size,
                  float pixelsPerUnit);
    // Null when the picture cannot be drawn; valid until the sprite's next look-up.
    const Sized* pictureTexture(engine::Sprite sprite, int width, int height);
    // The texture made for a size within kSizeTolerance of that one; null when there is none.
    static const Sized* closestSize(const SpriteTextures& entry, int width, int height);
    // The pixel size a picture command is drawn at on that view; false when too small to draw.
    static bool pictureSize(const engine::DrawCommand& c, const engine::CameraView& camera,
                            engine::ViewRect view, int& width, int& height);
    // Pixels of a texture for a size in view pixels: at least one, at most the largest texture made.
    static int pixels(float v);
    const TextTexture& textTexture(std::string_view font, int size, std::string_view text);
    TTF_Font* font(std::string_view name, int size);
    void trimTextCache();

    SDL_Renderer* renderer_;
    const engine::Assets& assets_;
    bool ownsTtf_ = false;
    std::unordered_map<engine::Sprite, SpriteTextures> pictures_;
    std::map<TextKey, TextTexture, TextKeyLess> texts_;
    struct OpenFont {
        TTF_Font* font = nullptr; // null: it could not be opened (reported once)
        std::uint64_t used = 0;
    };
    std::map<std::pair<std::string, int>, OpenFont> fonts_;
    int maxTexture_ = kMaxTexturePixels;
    bool software_ = false;  // SDL's software renderer: copies are kept unscaled where they can be
    float viewWidth_ = 0.0f; // the view being drawn, pixels
    float viewHeight_ = 0.0f;
    std::vector<std::uint32_t> order_;
    std::uint64_t frame_ = 0;
    std::uint64_t rasterisations_ = 0;
};

} // namespace platform
