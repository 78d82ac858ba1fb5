// The installed assets: where they are, and the art catalogue of declared sizes and pivots. Sizes come
// from the catalogue, not from textures, so headless and windowed runs agree on every bound.
#pragma once

#include "engine/math.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct SpriteInfo {
    std::string name;
    Vec2 size{1.0f, 1.0f};  // world units (or reference pixels for UI pictures)
    Vec2 pivot{0.5f, 0.5f}; // fraction of the size from the bottom-left corner
    std::filesystem::path file;
};

// A picture as scene fields hold it; null means none.
using Sprite = const SpriteInfo*;

class Assets {
public:
    explicit Assets(std::filesystem::path root = {});

    // Finds the assets folder: next to the program's build, or installed. Empty when none is found.
    static std::filesystem::path locate(const std::filesystem::path& programPath);

    const std::filesystem::path& root() const { return root_; }
    // Reads art/catalog.json; returns a one-line reason on failure.
    std::optional<std::string> loadCatalog();
    void addSprite(SpriteInfo info);
    Sprite sprite(std::string_view name) const;

    std::filesystem::path scenePath(std::string_view sceneName) const;
    std::filesystem::path soundPath(std::string_view clipName) const;
    // A font by name ("Comfortaa-Bold"; ".ttf" is added when the name has no extension).
    std::filesystem::path fontPath(std::string_view fontName) const;
    // A scene or a picture is still on its way (LateFiles): a scene load waits for it. Sounds may come
    // during play, so they do not count.
    bool filesOnTheirWay() const;
    // Extra folders searched for generated assets (sounds are built, not committed).
    void addGeneratedRoot(std::filesystem::path root) { generated_ = std::move(root); }

private:
    std::filesystem::path root_;
    std::filesystem::path generated_;
    std::map<std::string, SpriteInfo, std::less<>> sprites_;
};

} // namespace engine
