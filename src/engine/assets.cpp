/*
 * Finds the assets folder, reads the picture catalogue and turns names of sprites, scenes, sounds
 * and fonts into pointers or paths. loadCatalog fills the sprite map that sprite() then searches,
 * so it or addSprite has to run before a lookup can succeed. Sounds and fonts are looked for in
 * the generated folder first, then under the root.
 */
#include "engine/assets.h"

#include "engine/input_file.h"
#include "engine/json_text.h"
#include "engine/late_files.h"

#include <nlohmann/json.hpp>

namespace engine {
namespace fs = std::filesystem;

Assets::Assets(fs::path root) : root_(std::move(root)) {
}

fs::path Assets::locate(const fs::path& programPath) {
    std::error_code ec;
    // Symbolic links are resolved first, so a link to the program still leads to its real prefix:
    // /usr/bin/undertow gives /usr/share/undertow. A folder counts only if it holds "scenes".
    const fs::path exe = fs::weakly_canonical(programPath, ec);
    // Installed: <prefix>/bin/undertow with <prefix>/share/undertow.
    const fs::path installed = exe.parent_path().parent_path() / "share" / "undertow";
    if (fs::exists(installed / "scenes", ec)) return installed;
#ifdef UNDERTOW_SOURCE_ASSETS
    if (fs::exists(fs::path(UNDERTOW_SOURCE_ASSETS) / "scenes", ec)) return UNDERTOW_SOURCE_ASSETS;
#endif
    return {};
}

// Stops at the first bad entry and names it, as in "catalog.json: /fish/pivot: expected two
// numbers". Entries read before it stay in the map.
std::optional<std::string> Assets::loadCatalog() {
    const fs::path file = root_ / "art" / "catalog.json";
    std::string text;
    if (auto fault = readInputFile(file, 16u << 20, "picture catalogue", text))
        return file.string() + ": " + fault->reason;
    const JsonText parsed = parseJsonText(text);
    const nlohmann::json& doc = parsed.value;
    if (!parsed.ok() || !doc.is_object()) return file.string() + ": not a JSON object";
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const auto& e = it.value();
        const std::string where = file.string() + ": /" + it.key();
        if (!e.is_object()) return where + ": expected an object";
        SpriteInfo info;
        info.name = it.key();
        info.file = root_ / "art" / (it.key() + ".svg");
        auto readPair = [&](const char* key, Vec2& out, bool required) -> std::optional<std::string> {
            if (!e.contains(key)) {
                if (required) return where + "/" + key + ": missing";
                return std::nullopt;
            }
            const auto& a = e.at(key);
            if (!a.is_array() || a.size() != 2 || !a[0].is_number() || !a[1].is_number())
                return where + "/" + key + ": expected two numbers";
            out = {a[0].get<float>(), a[1].get<float>()};
            return std::nullopt;
        };
        if (auto err = readPair("size", info.size, true)) return err;
        // A missing pivot is no error and leaves the default centre, 0.5 and 0.5; a malformed one
        // is.
        if (auto err = readPair("pivot", info.pivot, false)) return err;
        if (info.size.x <= 0.0f || info.size.y <= 0.0f) return where + "/size: must be positive";
        sprites_[info.name] = std::move(info);
    }
    return std::nullopt;
}

void Assets::addSprite(SpriteInfo info) {
    // The key is copied out first because info, name included, is moved into the map on the next
    // line.
    std::string key = info.name;
    sprites_[key] = std::move(info);
}

// Returns a pointer into the map, or null for an unknown name. Map nodes do not move, so it stays
// valid as sprites are added; replacing a sprite of the same name changes what it points to.
Sprite Assets::sprite(std::string_view name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : &it->second;
}

fs::path Assets::scenePath(std::string_view sceneName) const {
    return root_ / "scenes" / (std::string(sceneName) + ".json");
}

fs::path Assets::soundPath(std::string_view clipName) const {
    const std::string file = std::string(clipName) + ".ogg";
    std::error_code ec;
    if (!generated_.empty() && fs::exists(generated_ / "sounds" / file, ec))
        return generated_ / "sounds" / file;
    // Returned without checking that the file exists; a caller that needs it must look for itself,
    // as the AudioClip codec does.
    return root_ / "sounds" / file;
}

bool Assets::filesOnTheirWay() const {
    return lateFiles().onItsWayOutside(root_ / "sounds");
}

fs::path Assets::fontPath(std::string_view fontName) const {
    std::string file(fontName);
    if (fs::path(file).extension().empty()) file += ".ttf";
    // The fonts come from the system's font package at build time, so they live with the generated assets.
    std::error_code ec;
    if (!generated_.empty() && fs::exists(generated_ / "fonts" / file, ec))
        return generated_ / "fonts" / file;
    return root_ / "fonts" / file;
}

} // namespace engine
