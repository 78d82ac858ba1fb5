// The animation controller: named boolean parameters, states that show a sequence of sprite frames at a
// frame rate, and transitions between states on those parameters. Declared in scene files:
//   {"type": "Animator", "controller": {
//      "parameters": ["Idle", "Swim"],
//      "entry": "Idle",
//      "states": [{"name": "Idle", "frames": ["idle-0", "idle-1"], "frameRate": 2},
//                 {"name": "Swim", "frames": ["swim-0", "swim-1"], "frameRate": 8, "loop": true}],
//      "transitions": [{"from": "*", "to": "Swim", "when": {"Swim": true}}],
//      "tracks": [{"path": "", "prefix": "skin-0-"}]}}
// Each track is a SpriteRenderer on the object ("") or on a descendant ("Skins/Skin3") whose sprite is
// the track's prefix followed by the frame's name; all tracks show the same frame, and an inactive one
// simply is not drawn. Every picture is looked up in the art catalogue when the scene loads.
// The controller runs each frame on scaled time: it stands still while the game is paused.
#pragma once

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/type_registry.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SpriteRenderer;

struct AnimatorController {
    struct State {
        std::string name;
        std::vector<std::string> frames;
        float frameRate = 10.0f; // frames per second
        bool loop = true;        // false: stays on the last frame
    };
    struct Condition {
        std::string parameter;
        bool value = true;
    };
    struct Transition {
        std::string from; // a state's name, or "*" for any state
        std::string to;
        std::vector<Condition> when; // all must hold
    };
    struct Track {
        std::string path;   // child names from the animator's object, "/"-separated; "" is the object itself
        std::string prefix; // put before every frame name
    };

    std::vector<std::string> parameters;
    std::string entry;
    std::vector<State> states;
    std::vector<Transition> transitions;
    std::vector<Track> tracks{Track{}};

    // The pictures, per track, state and frame, as the catalogue had them at load.
    std::vector<std::vector<std::vector<Sprite>>> sprites;
};

class Animator final : public Component {
public:
    // An unknown parameter name is reported once in the log and otherwise ignored.
    void setBool(std::string_view parameter, bool value);
    bool getBool(std::string_view parameter) const;
    const std::string& stateName() const;
    const AnimatorController& controller() const { return controller_; }

    static void describe(TypeBuilder<Animator>& type);

protected:
    void onCreate() override;
    void onEnable() override;
    void onFrame() override;

private:
    int parameterIndex(std::string_view name) const;
    void enter(int state);
    bool takeTransition();
    void show();

    AnimatorController controller_;
    std::vector<bool> values_;
    std::vector<SpriteRenderer*> renderers_; // per track
    int state_ = 0;
    int frame_ = 0;
    float time_ = 0.0f;
};

template <>
struct FieldCodec<AnimatorController> {
    static std::optional<std::string> read(AnimatorController& out, const nlohmann::json& j,
                                           LoadContext& ctx);
};

// Why the controller cannot run (empty when it can): unknown states or parameters, no frames, ...
std::string controllerProblem(const AnimatorController& controller);
// Looks every track's pictures up in the catalogue; the first that is missing is the problem.
std::string resolveSprites(AnimatorController& controller, const Assets& assets);

} // namespace engine
