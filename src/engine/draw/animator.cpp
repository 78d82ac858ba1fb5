/*
 * Turns a controller declared in scene JSON into sprite frames shown on renderers. At load,
 * FieldCodec::read parses the JSON, checks names and rates, and resolves the pictures, so the
 * running Animator can index states and frames without checking them again. Creation caches one
 * renderer per track and enters the entry state. After that each frame either takes one transition
 * or advances the time, and show() copies the current picture to every track's renderer. Names
 * link the declared parts, while the running state is kept as indices.
 */
#include "engine/draw/animator.h"

#include "engine/draw/sprite_renderer.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene_file.h"
#include "engine/scene_object.h"

#include <cmath>

namespace engine {
using nlohmann::json;

namespace {

// Follows one child name per round, taking the first child that matches. "Skins/Skin3" gives
// "Skins" with at = 6, then "Skin3" with at = 11, the path's length, which ends the loop. An empty
// path never enters the loop and returns the starting object; a name without a match returns null.
SceneObject* findPath(SceneObject& from, std::string_view path) {
    SceneObject* o = &from;
    std::size_t at = 0;
    while (o != nullptr && at < path.size()) {
        const std::size_t slash = path.find('/', at);
        const std::string_view part =
            path.substr(at, slash == std::string_view::npos ? std::string_view::npos : slash - at);
        at = slash == std::string_view::npos ? path.size() : slash + 1;
        SceneObject* next = nullptr;
        for (const auto& c : o->children()) {
            if (c->name() == part) {
                next = c.get();
                break;
            }
        }
        o = next;
    }
    return o;
}

// Refuses unlisted keys, so a misspelled one is reported instead of leaving a default in place
// unnoticed. Callers check is_object() first, because key() works only on objects. "notes" is
// accepted by the callers but never read.
std::optional<std::string> allowOnly(const json& j, std::initializer_list<const char*> keys) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* k : keys)
            known = known || it.key() == k;
        if (!known) return "unknown key \"" + it.key() + "\"";
    }
    return std::nullopt;
}

// An absent optional key leaves out untouched, so a default set by the caller survives. As in the
// other readers here, an empty result means success and a string is the problem.
std::optional<std::string> readString(std::string& out, const json& j, const char* key, bool required) {
    if (!j.contains(key))
        return required ? std::optional<std::string>("needs \"" + std::string(key) + "\"") : std::nullopt;
    if (!j[key].is_string()) return "\"" + std::string(key) + "\" must be a string";
    out = j[key].get<std::string>();
    return std::nullopt;
}

// An absent key keeps the current contents. A wrong element stops the reading with out partly
// filled, which does no harm because read() then drops the whole controller.
std::optional<std::string> readStrings(std::vector<std::string>& out, const json& j, const char* key) {
    if (!j.contains(key)) return std::nullopt;
    if (!j[key].is_array()) return "\"" + std::string(key) + "\" must be an array of strings";
    out.clear();
    for (const auto& e : j[key]) {
        if (!e.is_string()) return "\"" + std::string(key) + "\" must be an array of strings";
        out.push_back(e.get<std::string>());
    }
    return std::nullopt;
}

// Checks shape and types only; whether the names refer to anything is left to controllerProblem().
// Messages from inside an array carry the element's place, such as "states/2: ".
std::optional<std::string> readControllerJson(AnimatorController& out, const json& j) {
    if (!j.is_object()) return std::string("expected an object with parameters, states and transitions");
    if (auto e = allowOnly(j, {"parameters", "entry", "states", "transitions", "tracks", "notes"})) return e;
    if (auto e = readStrings(out.parameters, j, "parameters")) return e;
    if (auto e = readString(out.entry, j, "entry", false)) return e;
    if (!j.contains("states") || !j["states"].is_array()) return std::string("needs \"states\", an array");
    out.states.clear();
    for (std::size_t i = 0; i < j["states"].size(); ++i) {
        const json& s = j["states"][i];
        const std::string where = "states/" + std::to_string(i) + ": ";
        if (!s.is_object()) return where + "expected an object";
        if (auto e = allowOnly(s, {"name", "frames", "frameRate", "loop", "notes"})) return where + *e;
        AnimatorController::State state;
        if (auto e = readString(state.name, s, "name", true)) return where + *e;
        if (auto e = readStrings(state.frames, s, "frames")) return where + *e;
        if (s.contains("frameRate")) {
            if (!s["frameRate"].is_number()) return where + "\"frameRate\" must be a number";
            state.frameRate = s["frameRate"].get<float>();
        }
        if (s.contains("loop")) {
            if (!s["loop"].is_boolean()) return where + "\"loop\" must be true or false";
            state.loop = s["loop"].get<bool>();
        }
        out.states.push_back(std::move(state));
    }
    out.transitions.clear();
    if (j.contains("transitions")) {
        if (!j["transitions"].is_array()) return std::string("\"transitions\" must be an array");
        for (std::size_t i = 0; i < j["transitions"].size(); ++i) {
            const json& t = j["transitions"][i];
            const std::string where = "transitions/" + std::to_string(i) + ": ";
            if (!t.is_object()) return where + "expected an object";
            if (auto e = allowOnly(t, {"from", "to", "when", "notes"})) return where + *e;
            AnimatorController::Transition tr;
            // Set before the read, so a transition without "from" applies to any state.
            tr.from = "*";
            if (auto e = readString(tr.from, t, "from", false)) return where + *e;
            if (auto e = readString(tr.to, t, "to", true)) return where + *e;
            if (t.contains("when")) {
                if (!t["when"].is_object()) return where + "\"when\" must map parameters to true or false";
                for (auto it = t["when"].begin(); it != t["when"].end(); ++it) {
                    if (!it.value().is_boolean())
                        return where + "\"when\" must map parameters to true or false";
                    tr.when.push_back({it.key(), it.value().get<bool>()});
                }
            }
            out.transitions.push_back(std::move(tr));
        }
    }
    if (j.contains("tracks")) {
        // An empty array is refused, while a missing key keeps the single default track: the
        // animator's own object with no prefix.
        if (!j["tracks"].is_array() || j["tracks"].empty())
            return std::string("\"tracks\" must be a non-empty array");
        // Drops that default track, so a declared list replaces it and does not add to it.
        out.tracks.clear();
        for (std::size_t i = 0; i < j["tracks"].size(); ++i) {
            const json& t = j["tracks"][i];
            const std::string where = "tracks/" + std::to_string(i) + ": ";
            if (!t.is_object()) return where + "expected an object";
            if (auto e = allowOnly(t, {"path", "prefix", "notes"})) return where + *e;
            AnimatorController::Track track;
            if (auto e = readString(track.path, t, "path", false)) return where + *e;
            if (auto e = readString(track.prefix, t, "prefix", false)) return where + *e;
            out.tracks.push_back(std::move(track));
        }
    }
    // Without an "entry" the first declared state starts. A given entry is kept even when it names
    // no state, for controllerProblem() to report.
    if (out.entry.empty() && !out.states.empty()) out.entry = out.states.front().name;
    return std::nullopt;
}

} // namespace

// Returns the first problem found. Passing it is what lets the Animator look states up by name and
// index their frames unchecked.
std::string controllerProblem(const AnimatorController& c) {
    auto hasState = [&](const std::string& n) {
        for (const auto& s : c.states)
            if (s.name == n) return true;
        return false;
    };
    auto hasParameter = [&](const std::string& n) {
        for (const auto& p : c.parameters)
            if (p == n) return true;
        return false;
    };
    if (c.states.empty()) return "an animation controller needs at least one state";
    for (std::size_t i = 0; i < c.states.size(); ++i) {
        const auto& s = c.states[i];
        const std::string where = "state \"" + s.name + "\"";
        // Each name is compared with the earlier ones only, which finds every pair once. Names
        // must be unique because transitions and the entry refer to states by name.
        for (std::size_t k = 0; k < i; ++k)
            if (c.states[k].name == s.name) return where + " is declared twice";
        // A state without frames would make onFrame() take a remainder by zero and show() read
        // past an empty list.
        if (s.frames.empty()) return where + " has no frames";
        // Written as a negated comparison so that NaN is refused too, since every comparison with
        // NaN is false. The second test refuses infinity.
        if (!(s.frameRate > 0.0f) || !std::isfinite(s.frameRate))
            return where + ": the frame rate must be above 0";
    }
    for (std::size_t i = 0; i < c.parameters.size(); ++i) {
        for (std::size_t k = 0; k < i; ++k)
            if (c.parameters[k] == c.parameters[i])
                return "parameter \"" + c.parameters[i] + "\" is declared twice";
    }
    if (!hasState(c.entry)) return "the entry state \"" + c.entry + "\" is not a state";
    for (std::size_t i = 0; i < c.transitions.size(); ++i) {
        const auto& t = c.transitions[i];
        const std::string where = "transition " + std::to_string(i);
        // "*" is no state's name here but stands for any state, so it skips the lookup. The target
        // has no such form and must be a real state.
        if (t.from != "*" && !hasState(t.from))
            return where + " starts from \"" + t.from + "\", which is not a state";
        if (!hasState(t.to)) return where + " leads to \"" + t.to + "\", which is not a state";
        for (const auto& w : t.when)
            if (!hasParameter(w.parameter))
                return where + " tests \"" + w.parameter + "\", which is not a parameter";
    }
    return {};
}

// Fills sprites[track][state][frame] in the same order as the controller's own lists, so the
// indices used while running fit both. Prefix "skin-0-" and frame "swim-1" look up
// "skin-0-swim-1". On a missing picture the table stays partly filled, and the caller must not use
// the controller.
std::string resolveSprites(AnimatorController& c, const Assets& assets) {
    c.sprites.assign(c.tracks.size(), {});
    for (std::size_t t = 0; t < c.tracks.size(); ++t) {
        for (const auto& s : c.states) {
            std::vector<Sprite>& frames = c.sprites[t].emplace_back();
            for (const auto& f : s.frames) {
                const std::string name = c.tracks[t].prefix + f;
                Sprite sprite = assets.sprite(name);
                if (sprite == nullptr)
                    return "state \"" + s.name + "\": the art catalogue has no picture \"" + name + "\"";
                frames.push_back(sprite);
            }
        }
    }
    return {};
}

std::optional<std::string> FieldCodec<AnimatorController>::read(AnimatorController& out, const json& j,
                                                                LoadContext& ctx) {
    // Everything is built in a local controller and moved out only after all the checks pass, so a
    // failed read leaves out as it was.
    AnimatorController c;
    if (auto e = readControllerJson(c, j)) return e;
    if (std::string why = controllerProblem(c); !why.empty()) return why;
    if (ctx.assets() == nullptr) return std::string("no art catalogue to find the animation's pictures in");
    if (std::string why = resolveSprites(c, *ctx.assets()); !why.empty()) return why;
    out = std::move(c);
    return std::nullopt;
}

// ---- Animator --------------------------------------------------------------------------------------------

int Animator::parameterIndex(std::string_view name) const {
    for (std::size_t i = 0; i < controller_.parameters.size(); ++i)
        if (controller_.parameters[i] == name) return static_cast<int>(i);
    return -1;
}

// The value is only stored here; transitions look at it in the next onFrame(), so setting a
// parameter on and off again between two frames has no effect.
void Animator::setBool(std::string_view parameter, bool value) {
    const int i = parameterIndex(parameter);
    if (i < 0) {
        logOnce("the animation controller of \"" + object().path() + "\" has no parameter \"" +
                std::string(parameter) + "\"");
        return;
    }
    // A parameter may be set before onCreate() has sized the list. Resizing keeps the values
    // already there, here and in onCreate(), so an early setting is not lost.
    values_.resize(controller_.parameters.size(), false);
    values_[static_cast<std::size_t>(i)] = value;
}

// An unknown parameter, or one read before the list is sized, counts as false; unlike setBool()
// this logs nothing.
bool Animator::getBool(std::string_view parameter) const {
    const int i = parameterIndex(parameter);
    return i >= 0 && static_cast<std::size_t>(i) < values_.size() && values_[static_cast<std::size_t>(i)];
}

const std::string& Animator::stateName() const {
    // Gives the returned reference something lasting to point at when there are no states.
    static const std::string none;
    return controller_.states.empty() ? none : controller_.states[static_cast<std::size_t>(state_)].name;
}

void Animator::onCreate() {
    values_.resize(controller_.parameters.size(), false);
    renderers_.clear();
    for (const auto& track : controller_.tracks) {
        SceneObject* o = findPath(object(), track.path);
        // A null is stored for a track without an object or renderer, so that renderers_ keeps the
        // same indices as the tracks and sprites.
        renderers_.push_back(o != nullptr ? o->getComponent<SpriteRenderer>() : nullptr);
    }
    for (std::size_t i = 0; i < controller_.states.size(); ++i) {
        if (controller_.states[i].name == controller_.entry) state_ = static_cast<int>(i);
    }
    enter(state_);
}

// State, time and frame are kept while disabled, so the animation goes on from where it stopped;
// this only puts its picture back on the renderers.
void Animator::onEnable() {
    show();
}

void Animator::enter(int state) {
    state_ = state;
    time_ = 0.0f;
    // Must be reset before show(): frame 5 of a long state would lie outside the list of a state
    // with two frames.
    frame_ = 0;
    show();
}

// Transitions are tried in declared order and the first that holds wins, so order is priority. At
// most one is taken per call, even if the new state could be left at once.
bool Animator::takeTransition() {
    const std::string& current = stateName();
    for (const auto& t : controller_.transitions) {
        // Skipping transitions into the current state keeps a "*" transition whose condition stays
        // true from restarting its state every frame.
        if (t.to == current || (t.from != "*" && t.from != current)) continue;
        // Starts true, so a transition without conditions holds as soon as its source state is
        // current.
        bool holds = true;
        for (const auto& w : t.when)
            holds = holds && getBool(w.parameter) == w.value;
        if (!holds) continue;
        for (std::size_t i = 0; i < controller_.states.size(); ++i) {
            if (controller_.states[i].name == t.to) enter(static_cast<int>(i));
        }
        return true;
    }
    return false;
}

void Animator::onFrame() {
    if (controller_.states.empty()) return;
    if (takeTransition()) return; // the new state's first frame shows for this frame
    const auto& s = controller_.states[static_cast<std::size_t>(state_)];
    // An object without a runtime has no clock, so its animation stands still.
    time_ += object().runtime() != nullptr ? object().runtime()->clock().deltaTime() : 0.0f;
    const int n = static_cast<int>(s.frames.size());
    // The frame comes from the whole time in the state, so a long game frame skips pictures
    // instead of slowing the animation. With two pictures at rate 8, 0.3 s gives floor(2.4) = 2: a
    // looping state shows 2 % 2 = 0, one that does not loop stays on min(2, 1) = 1.
    const int index = static_cast<int>(std::floor(time_ * s.frameRate));
    frame_ = s.loop ? index % n : std::min(index, n - 1);
    show();
}

void Animator::show() {
    if (controller_.sprites.empty()) return;
    // Before onCreate() the renderer list is empty and nothing is written. Only the sprite is
    // replaced; the renderer's other settings are left alone.
    for (std::size_t t = 0; t < renderers_.size() && t < controller_.sprites.size(); ++t) {
        if (renderers_[t] == nullptr) continue;
        const auto& frames = controller_.sprites[t][static_cast<std::size_t>(state_)];
        renderers_[t]->sprite = frames[static_cast<std::size_t>(frame_)];
    }
}

void Animator::describe(TypeBuilder<Animator>& type) {
    type.field("controller", &Animator::controller_).check([](const Animator& a, Validation& v) {
        // No states means that no "controller" was given, since read() refuses one without states.
        if (a.controller_.states.empty()) {
            v.fail("\"" + a.object().path() + "\": an Animator needs a \"controller\"");
            return;
        }
        for (const auto& track : a.controller_.tracks) {
            // Uses the same path lookup as onCreate(), so a track that would get a null renderer
            // there is reported here. The loop goes on after a failure, so every bad track is
            // named.
            SceneObject* o = findPath(a.object(), track.path);
            if (o == nullptr) {
                v.fail("\"" + a.object().path() + "\": the animation track \"" + track.path +
                       "\" names no child");
            } else {
                v.requireComponent<SpriteRenderer>(*o, "SpriteRenderer",
                                                   "an animation track shows its frames on it");
            }
        }
    });
}

} // namespace engine
