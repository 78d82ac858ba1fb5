/*
 * Turns scene JSON into a tree of SceneObjects with components, or into one error that names the
 * file, the JSON path and the reason. SceneFileLoad moves an Impl through reading, parsing and
 * building, and Impl hands the parsed document to a Loader one root at a time. The Loader expands
 * prefabs, creates the objects and passes component fields to the FieldCodec readers, which return
 * a reason on failure and leave the path to their caller. References are queued in the LoadContext
 * while the tree grows and resolved once it is whole, after which the component checks run. The
 * first fault ends the load, and no partial scene is handed out.
 */
#include "engine/scene_file.h"

#include "engine/assets.h"
#include "engine/input_file.h"
#include "engine/json_text.h"
#include "engine/printable.h"

#include <set>

namespace engine {
using nlohmann::json;

// The game's largest scene is some 400 KB.
constexpr std::size_t kLargestSceneFile = 64u << 20;

// Joins the parts as "file: path: reason". The path is left out when empty, as it is for faults in
// reading or parsing.
std::string SceneError::message() const {
    std::string m = file;
    if (!path.empty()) m += ": " + path;
    m += ": " + reason;
    // Keys and names come from the file: keep the message on one line whatever they hold.
    return printable(m);
}

// The current path is stored with the fix-up because path_ will have moved on to later fields by
// the time runFixups() needs it for an error.
void LoadContext::defer(std::function<std::optional<std::string>()> fixup) {
    fixups_.push_back({path_, std::move(fixup)});
}

// Returns null for an unknown id. The map compares with std::less<>, so a string_view is looked up
// without building a string. The pointers do not own their objects.
SceneObject* LoadContext::findById(std::string_view id) const {
    auto it = ids_.find(id);
    return it == ids_.end() ? nullptr : it->second;
}

// Runs the fix-ups in the order they were deferred and stops at the first that returns a reason,
// reporting the path stored with it.
std::optional<SceneError> LoadContext::runFixups() {
    for (auto& f : fixups_) {
        if (auto err = f.fn()) return SceneError{file_, f.path, *err};
    }
    fixups_.clear();
    return std::nullopt;
}

// ---- field readers ---------------------------------------------------------------------------------------

std::optional<std::string> readNumber(double& out, const json& j) {
    if (!j.is_number()) return std::string("expected a number");
    out = j.get<double>();
    // By now out has been overwritten, so a caller that wants its old value kept on failure must
    // read into a local first.
    if (!std::isfinite(out)) return std::string("expected a finite number");
    return std::nullopt;
}

std::optional<std::string> FieldCodec<float>::read(float& out, const json& j, LoadContext&) {
    double v = 0;
    if (auto err = readNumber(v, j)) return err;
    // The bound lies just under the largest float, about 3.4e38, so the narrowing below cannot
    // overflow.
    if (std::fabs(v) > 3.0e38) return std::string("number out of range");
    out = static_cast<float>(v);
    return std::nullopt;
}

std::optional<std::string> FieldCodec<int>::read(int& out, const json& j, LoadContext&) {
    // The JSON type decides, not the value: 3 is accepted, while 3.0 is stored as a floating-point
    // number and refused.
    if (!j.is_number_integer()) return std::string("expected a whole number");
    const auto v = j.get<long long>();
    // The range is tested in 64 bits before narrowing, so 2147483648 is refused instead of turning
    // into a negative int.
    if (v < -2147483648LL || v > 2147483647LL) return std::string("whole number out of range");
    out = static_cast<int>(v);
    return std::nullopt;
}

std::optional<std::string> FieldCodec<bool>::read(bool& out, const json& j, LoadContext&) {
    if (!j.is_boolean()) return std::string("expected true or false");
    out = j.get<bool>();
    return std::nullopt;
}

std::optional<std::string> FieldCodec<std::string>::read(std::string& out, const json& j, LoadContext&) {
    if (!j.is_string()) return std::string("expected a string");
    out = j.get<std::string>();
    return std::nullopt;
}

namespace {
// Writes only as many floats as the array holds. Slots past its end keep what the caller put
// there, which is how optional trailing parts get their defaults. A failure part way leaves the
// earlier slots written, so callers pass a local array.
std::optional<std::string> readFloats(const json& j, float* out, std::size_t minCount, std::size_t maxCount) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) {
        return minCount == maxCount ? "expected an array of " + std::to_string(minCount) + " numbers"
                                    : "expected an array of " + std::to_string(minCount) + " to " +
                                          std::to_string(maxCount) + " numbers";
    }
    for (std::size_t i = 0; i < j.size(); ++i) {
        double v = 0;
        if (readNumber(v, j[i])) return "item " + std::to_string(i) + ": expected a number";
        out[i] = static_cast<float>(v);
    }
    return std::nullopt;
}
} // namespace

std::optional<std::string> FieldCodec<Vec2>::read(Vec2& out, const json& j, LoadContext&) {
    float v[2] = {0, 0};
    if (auto err = readFloats(j, v, 2, 2)) return err;
    out = {v[0], v[1]};
    return std::nullopt;
}

std::optional<std::string> FieldCodec<Vec3>::read(Vec3& out, const json& j, LoadContext&) {
    // The third value may be omitted and then stays 0: [4, 5] reads as {4, 5, 0}.
    float v[3] = {0, 0, 0};
    if (auto err = readFloats(j, v, 2, 3)) return err;
    out = {v[0], v[1], v[2]};
    return std::nullopt;
}

std::optional<std::string> FieldCodec<Color>::read(Color& out, const json& j, LoadContext&) {
    // "#rrggbb", "#rrggbbaa", or [r, g, b] / [r, g, b, a] from 0 to 1.
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        // The length is checked before s[0] is read, and it also keeps the digit reads below
        // inside the string.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            return std::string("expected a colour \"#rrggbb\"");
        // Reads two hex digits starting at the given index and returns 0 to 255, or -1 if either
        // is not a hex digit. For "80" the first digit gives 8, then 8 * 16 + 0 = 128.
        auto hex = [&](std::size_t at) -> int {
            int v = 0;
            for (std::size_t i = at; i < at + 2; ++i) {
                const char c = s[i];
                v *= 16;
                if (c >= '0' && c <= '9')
                    v += c - '0';
                else if (c >= 'a' && c <= 'f')
                    v += c - 'a' + 10;
                else if (c >= 'A' && c <= 'F')
                    v += c - 'A' + 10;
                else
                    return -1;
            }
            return v;
        };
        // Alpha starts at 255, so the short form without alpha is opaque.
        int parts[4] = {0, 0, 0, 255};
        // Seven characters give (7 - 1) / 2 = 3 rounds and nine give 4, with the pairs starting at
        // 1, 3, 5 and 7.
        for (std::size_t k = 0; k < (s.size() - 1) / 2; ++k) {
            parts[k] = hex(1 + 2 * k);
            if (parts[k] < 0) return std::string("expected a colour \"#rrggbb\"");
        }
        out = {parts[0] / 255.0f, parts[1] / 255.0f, parts[2] / 255.0f, parts[3] / 255.0f};
        return std::nullopt;
    }
    // The preset alpha of 1 survives when the array has three items.
    float v[4] = {1, 1, 1, 1};
    if (auto err = readFloats(j, v, 3, 4))
        return std::string("expected a colour \"#rrggbb\" or [r, g, b, a]");
    for (float c : v) {
        if (c < 0.0f || c > 1.0f) return std::string("colour parts must lie from 0 to 1");
    }
    out = {v[0], v[1], v[2], v[3]};
    return std::nullopt;
}

std::optional<std::string> FieldCodec<SceneObject*>::read(SceneObject*& out, const json& j,
                                                          LoadContext& ctx) {
    // At least one character must follow the '@'. The size test comes first so that reading index
    // 0 is valid.
    if (!j.is_string() || j.get_ref<const std::string&>().size() < 2 ||
        j.get_ref<const std::string&>()[0] != '@')
        return std::string("expected an object reference \"@id\"");
    std::string id = j.get<std::string>().substr(1);
    // The object may appear later in the file, so the lookup waits for runFixups(). The closure
    // keeps a reference to the field itself, so the field must not move or be destroyed before
    // then. Components stay put because they live on the heap behind a unique_ptr, and the vector
    // reader sizes its vector before reading items. The id is a local and is therefore copied.
    ctx.defer([&out, id, &ctx]() -> std::optional<std::string> {
        out = ctx.findById(id);
        if (out == nullptr) return "no object has the id \"" + id + "\"";
        return std::nullopt;
    });
    return std::nullopt;
}

// ---- the loader ------------------------------------------------------------------------------------------

namespace {

// Thrown by fail() from any depth of the build and caught in guarded(), which adds the file name
// to make a SceneError.
struct Fault {
    std::string path;
    std::string reason;
};

// Keeps raw pointers into the document given to begin(), so that document must stay alive and
// unchanged until the last buildRoot().
class Loader {
public:
    Loader(const std::string& file, const TypeRegistry& types, Assets* assets)
        : types_(types), ctx_(file, assets) {}

    // The pieces of a load, in order: begin, each root object, finish. A fault ends the load at once.
    std::size_t begin(const json& doc) {
        // Gives the number of root objects, or 0 after a fault, when objects_ may still be null.
        return guarded([&] {
            if (!doc.is_object()) fail("", "a scene file is a JSON object");
            allowOnly(doc, "", {"scene", "prefabs", "objects", "notes"});
            if (!doc.contains("scene") || !doc["scene"].is_string())
                fail("/scene", "expected the scene's name");
            scene_.name = doc["scene"].get<std::string>();
            if (doc.contains("prefabs")) {
                if (!doc["prefabs"].is_object()) fail("/prefabs", "expected an object of prefabs by name");
                prefabs_ = &doc["prefabs"];
            }
            if (!doc.contains("objects") || !doc["objects"].is_array())
                fail("/objects", "expected an array of objects");
            objects_ = &doc["objects"];
        })
                   ? objects_->size()
                   : 0;
    }

    // The index must be below the count begin() returned. After an earlier fault the call does
    // nothing.
    void buildRoot(std::size_t i) {
        guarded(
            [&] { scene_.roots.push_back(makeObject((*objects_)[i], "/objects/" + std::to_string(i), 0)); });
    }

    SceneLoadResult finish() {
        SceneLoadResult result;
        // The fix-ups must not run after a fault: the throw has destroyed the object being built,
        // and closures already queued may refer to fields inside it.
        if (error_) {
            result.error = std::move(error_);
            return result;
        }
        // References are resolved before the checks, so a check sees the final pointers and not
        // fields still waiting for their target.
        if (auto err = ctx_.runFixups()) {
            result.error = err;
            return result;
        }
        // The pointers in made_ are valid here because scene_ still owns the tree. Only the first
        // problem of the first failing component is reported.
        for (const auto& [component, path] : made_) {
            Validation v;
            for (const auto& check : component->type()->checks)
                check(*component, v);
            if (!v.problems().empty()) {
                result.error = SceneError{ctx_.file(), path, v.problems().front()};
                return result;
            }
        }
        result.scene = std::move(scene_);
        return result;
    }

    bool failed() const { return error_.has_value(); }

private:
    [[noreturn]] static void fail(const std::string& path, std::string reason) {
        throw Fault{path, std::move(reason)};
    }

    // An unlisted key is a fault, so a misspelt one such as "postion" stops the load instead of
    // being ignored.
    static void allowOnly(const json& j, const std::string& path, std::initializer_list<const char*> keys) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            for (const char* k : keys)
                known = known || it.key() == k;
            if (!known) fail(path + "/" + it.key(), "unknown key");
        }
    }

    // Runs one piece; a fault it raises becomes the load's error. False when it failed.
    template <class Piece>
    bool guarded(Piece piece) {
        // Once a fault is recorded later pieces are skipped, so the error that is kept is the
        // first one.
        if (error_) return false;
        try {
            piece();
        } catch (const Fault& f) {
            error_ = SceneError{ctx_.file(), f.path, f.reason};
            return false;
        }
        return true;
    }

    // Applies a prefab: its JSON, with the instance's own keys on top, components and children appended
    // and "set" entries ("Type.field" or "Child/Type.field") patched in.
    json expand(const json& j, const std::string& path, int depth) {
        if (!j.is_object()) fail(path, "expected an object");
        // A plain object is returned as it is. A "set" on it stays in place and is refused later
        // by allowOnly() in makeObject(), since it has meaning only beside "prefab".
        if (!j.contains("prefab")) return j;
        // Depth counts prefabs built on prefabs. Without the limit, a prefab naming itself as its
        // base would recurse without end.
        if (depth > 16) fail(path + "/prefab", "prefabs nest too deeply (a prefab that uses itself?)");
        if (!j["prefab"].is_string()) fail(path + "/prefab", "expected a prefab name");
        const std::string name = j["prefab"].get<std::string>();
        if (prefabs_ == nullptr || !prefabs_->contains(name))
            fail(path + "/prefab", "no prefab named \"" + name + "\"");
        // The base is expanded first, so a prefab built on another arrives complete before this
        // instance's keys go on top. Faults inside it are located under /prefabs.
        json merged = expand((*prefabs_)[name], "/prefabs/" + name, depth + 1);
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            if (key == "prefab" || key == "set") continue;
            // A prefab with components [A] and an instance with [B] give [A, B]. If the prefab has
            // no such list, the instance's own is assigned below.
            if ((key == "components" || key == "children") && merged.contains(key)) {
                if (!it.value().is_array()) fail(path + "/" + key, "expected an array");
                for (const auto& e : it.value())
                    merged[key].push_back(e);
                continue;
            }
            // Other keys replace the prefab's value whole; nothing inside them is merged.
            merged[key] = it.value();
        }
        // Patches come after the merge, so they can also reach components and children that the
        // instance itself added.
        if (j.contains("set")) {
            const json& set = j["set"];
            if (!set.is_object()) fail(path + "/set", "expected an object of \"Type.field\": value");
            for (auto it = set.begin(); it != set.end(); ++it)
                patch(merged, it.key(), it.value(), path + "/set/" + it.key());
        }
        return merged;
    }

    // Changes one field in the merged JSON before any object exists. The target is split at its
    // last slash and then at the first dot: "Body/Arm/Sprite.color" gives the object path
    // "Body/Arm", the type "Sprite" and the field "color".
    void patch(json& root, const std::string& target, const json& value, const std::string& path) {
        std::string objectPath;
        std::string rest = target;
        if (auto slash = target.rfind('/'); slash != std::string::npos) {
            objectPath = target.substr(0, slash);
            rest = target.substr(slash + 1);
        }
        const auto dot = rest.find('.');
        if (dot == std::string::npos) fail(path, "expected \"Type.field\" or \"Child/Type.field\"");
        const std::string type = rest.substr(0, dot);
        const std::string field = rest.substr(dot + 1);
        json* obj = &root;
        std::size_t from = 0;
        // Goes down one child name per round. For "Body/Arm" the first round takes "Body" and
        // moves from to 5; the second takes "Arm" and moves it to 8, the length, which ends the
        // loop.
        while (from < objectPath.size()) {
            const auto next = objectPath.find('/', from);
            const std::string part =
                objectPath.substr(from, next == std::string::npos ? std::string::npos : next - from);
            from = next == std::string::npos ? objectPath.size() : next + 1;
            json* found = nullptr;
            if (obj->contains("children")) {
                for (auto& c : (*obj)["children"]) {
                    // A child may be a prefab instance whose name comes from its prefab, so it is
                    // expanded before the names are compared.
                    json expanded = expand(c, path, 1);
                    if (expanded.value("name", "") == part) {
                        // The expanded form replaces the child so the patch has real components to
                        // land on. It no longer has a "prefab" key, so expanding it again later
                        // changes nothing. With duplicate names the first child is taken.
                        c = std::move(expanded);
                        found = &c;
                        break;
                    }
                }
            }
            if (found == nullptr) fail(path, "no child named \"" + part + "\"");
            obj = found;
        }
        if (obj->contains("components")) {
            for (auto& c : (*obj)["components"]) {
                if (c.is_object() && c.value("type", "") == type) {
                    // Only the first component of the type is patched. The field name is not
                    // checked here; addComponent() refuses an unknown one when the object is
                    // built.
                    c[field] = value;
                    return;
                }
            }
        }
        fail(path, "no component of type " + type + " to set " + field + " on");
    }

    std::unique_ptr<SceneObject> makeObject(const json& raw, const std::string& path, int depth) {
        // This limit also stops a prefab that lists itself among its children: expand() restarts
        // its count at 0 for each object, so its own limit does not catch that case.
        if (depth > 64) fail(path, "objects nest too deeply");
        const json j = expand(raw, path, 0);
        // The check runs on the expanded JSON, where a prefab instance has already lost its
        // "prefab" and "set" keys.
        allowOnly(j, path,
                  {"name", "tag", "active", "id", "position", "rotation", "scale", "panel", "devOnly",
                   "quitsOnly", "components", "children", "notes"});
        auto obj = std::make_unique<SceneObject>();
        // A missing key reads as an empty string, so an absent "id" and an empty one are treated
        // alike: neither is registered.
        auto str = [&](const char* key) -> std::string {
            if (!j.contains(key)) return {};
            if (!j[key].is_string()) fail(path + "/" + key, "expected a string");
            return j[key].get<std::string>();
        };
        obj->setName(str("name"));
        obj->setTag(str("tag"));
        if (j.contains("active")) {
            if (!j["active"].is_boolean()) fail(path + "/active", "expected true or false");
            obj->setActive(j["active"].get<bool>());
        }
        if (j.contains("devOnly")) {
            if (!j["devOnly"].is_boolean()) fail(path + "/devOnly", "expected true or false");
            obj->setDevOnly(j["devOnly"].get<bool>());
        }
        if (j.contains("quitsOnly")) {
            if (!j["quitsOnly"].is_boolean()) fail(path + "/quitsOnly", "expected true or false");
            obj->setQuitsOnly(j["quitsOnly"].get<bool>());
        }
        if (j.contains("panel")) {
            if (!j["panel"].is_boolean()) fail(path + "/panel", "expected true or false");
            obj->setTracedPanel(j["panel"].get<bool>());
        }
        if (const std::string id = str("id"); !id.empty()) {
            // Ids are shared by the whole scene, and registering one twice would silently redirect
            // references. A prefab that carries an id can thus be used more than once only if the
            // other instances override it.
            if (ctx_.hasId(id)) fail(path + "/id", "the id \"" + id + "\" is used twice");
            // The address stays good when the unique_ptr is moved into its parent or the roots,
            // since the object itself does not move.
            ctx_.registerId(id, obj.get());
        }
        if (j.contains("position")) {
            Vec3 p;
            if (auto err = FieldCodec<Vec3>::read(p, j["position"], ctx_)) fail(path + "/position", *err);
            obj->setLocalPosition(p);
        }
        if (j.contains("rotation")) {
            float r = 0;
            if (auto err = FieldCodec<float>::read(r, j["rotation"], ctx_)) fail(path + "/rotation", *err);
            obj->setLocalRotation(r);
        }
        if (j.contains("scale")) {
            Vec3 s{1, 1, 1};
            if (j["scale"].is_number()) {
                const float k = j["scale"].get<float>();
                // A single number scales x and y only: 2 gives {2, 2, 1}.
                s = {k, k, 1};
            } else if (auto err = FieldCodec<Vec3>::read(s, j["scale"], ctx_)) {
                fail(path + "/scale", *err);
            }
            // The Vec3 reader leaves a missing z at 0, which would flatten the object, so a
            // two-item scale gets 1: [2, 3] becomes {2, 3, 1}.
            if (!j["scale"].is_number() && j["scale"].size() == 2) s.z = 1;
            obj->setLocalScale(s);
        }
        if (j.contains("components")) {
            const json& comps = j["components"];
            if (!comps.is_array()) fail(path + "/components", "expected an array");
            // Indices in error paths count the expanded list. If the prefab brings two components,
            // the instance's own first one is reported as /components/2.
            for (std::size_t i = 0; i < comps.size(); ++i) {
                addComponent(*obj, comps[i], path + "/components/" + std::to_string(i));
            }
        }
        if (j.contains("children")) {
            const json& kids = j["children"];
            if (!kids.is_array()) fail(path + "/children", "expected an array");
            for (std::size_t i = 0; i < kids.size(); ++i) {
                obj->addChild(makeObject(kids[i], path + "/children/" + std::to_string(i), depth + 1));
            }
        }
        return obj;
    }

    void addComponent(SceneObject& obj, const json& j, const std::string& path) {
        if (!j.is_object()) fail(path, "expected a component object with a \"type\"");
        if (!j.contains("type") || !j["type"].is_string())
            fail(path + "/type", "expected the component's type name");
        const std::string typeName = j["type"].get<std::string>();
        const ComponentType* type = types_.find(typeName);
        if (type == nullptr) fail(path + "/type", "unknown component type \"" + typeName + "\"");
        std::unique_ptr<Component> c = types_.create(*type);
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "type" || it.key() == "notes") continue;
            const ComponentType::Field* field = type->findField(it.key());
            const std::string fieldPath = path + "/" + it.key();
            if (field == nullptr) fail(fieldPath, "unknown field of " + typeName);
            // Must precede set(), because a reference field calls defer() in there and the fix-up
            // takes its path from the context.
            ctx_.setPath(fieldPath);
            if (auto err = field->set(*c, it.value(), ctx_)) fail(fieldPath, *err);
        }
        // The raw pointer has to be taken before the next line moves ownership to the object.
        made_.emplace_back(c.get(), path);
        obj.addComponent(std::move(c));
    }

    const TypeRegistry& types_;
    // Queued fix-ups hold a reference to this context, so the Loader must stay at one address from
    // the first field read until finish().
    LoadContext ctx_;
    LoadedScene scene_;
    // Stays null when the file has no "prefabs"; expand() then reports any prefab name as unknown.
    const json* prefabs_ = nullptr;
    const json* objects_ = nullptr;
    std::optional<SceneError> error_;
    // Components in the order they were built, with their JSON paths, for the checks in finish().
    // The objects own them.
    std::vector<std::pair<Component*, std::string>> made_;
};

} // namespace

// ---- a load in pieces -------------------------------------------------------------------------------------

struct SceneFileLoad::Impl {
    std::filesystem::path file;
    std::string label;
    std::string text;
    const TypeRegistry& types;
    Assets* assets;
    JsonText doc;
    std::optional<Loader> loader;
    std::optional<SceneLoadResult> result;
    int phase = 0;         // 0 read, 1 parse, 2 build the roots, 3 done
    std::size_t roots = 0; // in the file
    std::size_t built = 0;

    Impl(std::filesystem::path f, std::string l, const TypeRegistry& t, Assets* a)
        : file(std::move(f)), label(std::move(l)), types(t), assets(a) {}

    // Ends the load from the reading or parsing phase. Faults found by the Loader come out through
    // finish() instead.
    void fail(SceneError error) {
        result = SceneLoadResult{};
        result->error = std::move(error);
        phase = 3;
    }

    void piece() {
        switch (phase) {
        case 0: {
            // A regular file of a scene's size only: a device or a pipe is never read until memory runs out.
            if (auto fault = readInputFile(file, kLargestSceneFile, "scene", text))
                return fail(SceneError{label, "", fault->reason});
            phase = 1;
            return;
        }
        case 1:
            parse();
            return;
        case 2:
            // With no roots, or after a fault in begin(), the count is 0, so this same call goes
            // straight to finish(). Otherwise finish() shares a piece with the last root or with
            // the root that failed.
            if (built < roots) loader->buildRoot(built++);
            if (built >= roots || loader->failed()) {
                result = loader->finish();
                // The loader goes before the document because it points into it.
                loader.reset();
                doc = {};
                phase = 3;
            }
            return;
        default:
            return;
        }
    }

    void parse() {
        doc = parseJsonText(text);
        text.clear();
        if (!doc.ok()) {
            // Name the line where the text breaks, which an editor can jump to.
            return fail(
                SceneError{doc.line > 0 ? label + ":" + std::to_string(doc.line) : label, "", doc.error});
        }
        loader.emplace(label, types, assets);
        // A fault here does not end the load yet: begin() returns 0 and the next piece collects
        // the error from finish().
        roots = loader->begin(doc.value);
        phase = 2;
    }
};

// The path is copied, not moved, because file.string() is read in the same call and the order in
// which arguments are evaluated is not fixed.
SceneFileLoad::SceneFileLoad(std::filesystem::path file, const TypeRegistry& types, Assets* assets)
    : impl_(std::make_unique<Impl>(file, file.string(), types, assets)) {
}

SceneFileLoad::SceneFileLoad(std::string_view text, std::string label, const TypeRegistry& types,
                             Assets* assets)
    : impl_(std::make_unique<Impl>(std::filesystem::path(), std::move(label), types, assets)) {
    // The text is copied, so the caller's view need not outlive the constructor. Starting at phase
    // 1 skips the read.
    impl_->text = std::string(text);
    impl_->phase = 1;
}

// Defined here because destroying the unique_ptr needs the complete Impl.
SceneFileLoad::~SceneFileLoad() = default;

// One piece runs before more() is first asked, so each call moves an unfinished load forward even
// with no time left. Once the load is complete, further calls do nothing and return true.
bool SceneFileLoad::step(const std::function<bool()>& more) {
    do {
        impl_->piece();
    } while (impl_->phase < 3 && more());
    return impl_->phase >= 3;
}

float SceneFileLoad::progress() const {
    const Impl& i = *impl_;
    if (i.phase >= 3) return 1.0f;
    if (i.phase < 2) return 0.0f; // how many pieces there are is known once the file is parsed
    // The 2 stands for reading and parsing. With 3 of 8 roots built this gives (2 + 3) / (2 + 8) =
    // 0.5.
    return static_cast<float>(2 + i.built) / static_cast<float>(2 + i.roots);
}

// Hands the result over once. Called before completion or a second time, it returns a result with
// neither scene nor error.
SceneLoadResult SceneFileLoad::take() {
    SceneLoadResult r = std::move(impl_->result).value_or(SceneLoadResult{});
    // Moving from an optional leaves it engaged, so it is reset to keep a second call from
    // returning the emptied value.
    impl_->result.reset();
    return r;
}

SceneLoadResult loadSceneText(std::string_view text, const std::string& fileLabel, const TypeRegistry& types,
                              Assets* assets) {
    SceneFileLoad load(text, fileLabel, types, assets);
    // The callback never asks for a pause, so this single step runs the load to its end and take()
    // has a result.
    load.step([] { return true; });
    return load.take();
}

// Faults are labelled with the path as given.
SceneLoadResult loadSceneFile(const std::filesystem::path& file, const TypeRegistry& types, Assets* assets) {
    SceneFileLoad load(file, types, assets);
    load.step([] { return true; });
    return load.take();
}

} // namespace engine
