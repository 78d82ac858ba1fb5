// Scene files: JSON with prefabs. Loading builds the whole object tree, sets every scene-set field,
// resolves references and runs every type's checks before anything runs; any fault is reported with the
// file, the JSON path and the reason.
#pragma once

#include "engine/math.h"
#include "engine/scene_object.h"
#include "engine/type_registry.h"

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Assets;

struct SceneError {
    std::string file;
    std::string path; // JSON pointer, e.g. /objects/3/components/0/restartDelay
    std::string reason;
    std::string message() const;
};

struct LoadedScene {
    std::string name;
    std::vector<std::unique_ptr<SceneObject>> roots;
};

struct SceneLoadResult {
    std::optional<LoadedScene> scene;
    std::optional<SceneError> error;
};

// What field readers see while a scene is built.
class LoadContext {
public:
    LoadContext(std::string file, Assets* assets) : file_(std::move(file)), assets_(assets) {}

    Assets* assets() const { return assets_; }
    const std::string& file() const { return file_; }
    // References resolve after the whole tree exists; the fix-up returns a reason when it fails.
    void defer(std::function<std::optional<std::string>()> fixup);
    // "@id" names the object whose "id" is id.
    SceneObject* findById(std::string_view id) const;

    // Used by the loader.
    void setPath(std::string path) { path_ = std::move(path); }
    const std::string& path() const { return path_; }
    void registerId(const std::string& id, SceneObject* object) { ids_[id] = object; }
    bool hasId(const std::string& id) const { return ids_.contains(id); }
    std::optional<SceneError> runFixups();

private:
    struct Fixup {
        std::string path;
        std::function<std::optional<std::string>()> fn;
    };
    std::string file_;
    Assets* assets_;
    std::string path_;
    std::map<std::string, SceneObject*, std::less<>> ids_;
    std::vector<Fixup> fixups_;
};

SceneLoadResult loadSceneText(std::string_view text, const std::string& fileLabel, const TypeRegistry& types,
                              Assets* assets);
SceneLoadResult loadSceneFile(const std::filesystem::path& file, const TypeRegistry& types, Assets* assets);

// The same load a piece at a time, so a browser page can hand the main thread back between pieces:
// reading the file, parsing it, then each root object with everything beneath it, then references and
// checks with the last one. The result is the same however the pieces are spread.
class SceneFileLoad {
public:
    SceneFileLoad(std::filesystem::path file, const TypeRegistry& types, Assets* assets);
    // From text already read; fileLabel names it in faults.
    SceneFileLoad(std::string_view text, std::string fileLabel, const TypeRegistry& types, Assets* assets);
    SceneFileLoad(const SceneFileLoad&) = delete;
    SceneFileLoad& operator=(const SceneFileLoad&) = delete;
    ~SceneFileLoad();

    // Runs one piece, then more while `more()` says so; true once the load is complete (or failed).
    bool step(const std::function<bool()>& more);
    // The share of the pieces done, 0..1.
    float progress() const;
    // The result, once step() has said the load is complete.
    SceneLoadResult take();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// ---- field readers ---------------------------------------------------------------------------------------

std::optional<std::string> readNumber(double& out, const nlohmann::json& j);

// One of a few named values, e.g. {{"None", FillMethod::None}, ...}; the error lists the names.
template <class E>
std::optional<std::string> readChoice(E& out, const nlohmann::json& j,
                                      std::initializer_list<std::pair<std::string_view, E>> choices) {
    if (j.is_string()) {
        for (const auto& [name, value] : choices) {
            if (j.get_ref<const std::string&>() == name) {
                out = value;
                return std::nullopt;
            }
        }
    }
    std::string expected = "expected ";
    std::size_t i = 0;
    for (const auto& choice : choices) {
        if (i > 0) expected += i + 1 == choices.size() ? " or " : ", ";
        expected += "\"" + std::string(choice.first) + "\"";
        ++i;
    }
    return expected;
}

template <>
struct FieldCodec<float> {
    static std::optional<std::string> read(float& out, const nlohmann::json& j, LoadContext&);
};
template <>
struct FieldCodec<int> {
    static std::optional<std::string> read(int& out, const nlohmann::json& j, LoadContext&);
};
template <>
struct FieldCodec<bool> {
    static std::optional<std::string> read(bool& out, const nlohmann::json& j, LoadContext&);
};
template <>
struct FieldCodec<std::string> {
    static std::optional<std::string> read(std::string& out, const nlohmann::json& j, LoadContext&);
};
template <>
struct FieldCodec<Vec2> {
    static std::optional<std::string> read(Vec2& out, const nlohmann::json& j, LoadContext&);
};
template <>
struct FieldCodec<Vec3> {
    static std::optional<std::string> read(Vec3& out, const nlohmann::json& j, LoadContext&);
};
template <>
struct FieldCodec<Color> {
    static std::optional<std::string> read(Color& out, const nlohmann::json& j, LoadContext&);
};
// An object reference: "@id".
template <>
struct FieldCodec<SceneObject*> {
    static std::optional<std::string> read(SceneObject*& out, const nlohmann::json& j, LoadContext& ctx);
};
// A component reference: "@id" names the object; the component of type C on it is taken.
template <class C>
requires std::derived_from<C, Component>
struct FieldCodec<C*> {
    static std::optional<std::string> read(C*& out, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_string() || j.get_ref<const std::string&>().size() < 2 ||
            j.get_ref<const std::string&>()[0] != '@')
            return std::string("expected an object reference \"@id\"");
        std::string id = j.get<std::string>().substr(1);
        ctx.defer([&out, id, &ctx]() -> std::optional<std::string> {
            SceneObject* target = ctx.findById(id);
            if (target == nullptr) return "no object has the id \"" + id + "\"";
            out = target->getComponent<C>();
            if (out == nullptr) return "the object \"" + id + "\" lacks the component this field refers to";
            return std::nullopt;
        });
        return std::nullopt;
    }
};
template <class F>
struct FieldCodec<std::vector<F>> {
    static std::optional<std::string> read(std::vector<F>& out, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_array()) return std::string("expected an array");
        out.clear();
        out.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (auto err = FieldCodec<F>::read(out[i], j[i], ctx))
                return "item " + std::to_string(i) + ": " + *err;
        }
        return std::nullopt;
    }
};

} // namespace engine
