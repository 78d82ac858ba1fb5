// A small sea for the swimmer's tests: the manager object (game manager, audio with the air's sounds),
// the swimmer with its body, controller and Stars, the water surface it breathes at, and the air bar.
#pragma once

#include "core/game_manager.h"
#include "engine/draw/sprite_renderer.h"
#include "engine/physics/body.h"
#include "player/bubble_control.h"
#include "player/player_animation.h"
#include "player/player_control.h"
#include "support/game_fixture.h"
#include "support/trace_capture.h"

#include <string>

namespace swimmer_scene {

// The swimmer's pictures, as the art catalogue names them.
inline const char* const kFrames[] = {
    "skin-0-idle-0", "skin-0-idle-1", "skin-0-swim-0",      "skin-0-swim-1",      "skin-0-swim-2",
    "skin-0-swim-3", "skin-0-dead-0", "skin-0-suffocate-0", "skin-0-suffocate-1", "stars-0"};

// Each frame name is joined to the track's prefix to give a sprite name: "skin-0-" and "swim-2"
// make "skin-0-swim-2", which kFrames lists, so a frame added here needs its entry there too.
// Swim's four frames at 8 a second take half a second a round; Idle's two at 2 a second take a
// whole one. scene() pastes this text in unquoted, so it must stay one complete JSON object.
inline const char* const kController = R"({
    "parameters": ["Idle", "Swim", "Dead", "Suffocate"],
    "entry": "Idle",
    "tracks": [{"path": "", "prefix": "skin-0-"}],
    "states": [
        {"name": "Idle", "frames": ["idle-0", "idle-1"], "frameRate": 2},
        {"name": "Swim", "frames": ["swim-0", "swim-1", "swim-2", "swim-3"], "frameRate": 8},
        {"name": "Dead", "frames": ["dead-0"], "loop": false},
        {"name": "Suffocate", "frames": ["suffocate-0", "suffocate-1"], "frameRate": 2, "loop": false}],
    "transitions": [
        {"to": "Idle", "when": {"Idle": true}},
        {"to": "Swim", "when": {"Swim": true}},
        {"to": "Dead", "when": {"Dead": true}},
        {"to": "Suffocate", "when": {"Suffocate": true}}]})";

// Pasted in as the value of the AudioManager's "Sounds", so it must remain a complete JSON array.
// ScoreCounter and bubbleComplete leave "loop" out, unlike the music, the ambience, the breathing
// and the alarm.
inline const char* const kSounds = R"([
    {"name": "TitleMusic", "clip": "TitleMusic", "volume": 0.6, "loop": true},
    {"name": "Theme", "clip": "Theme", "volume": 0.3, "loop": true},
    {"name": "waterAmbience", "clip": "waterAmbience", "volume": 0.4, "loop": true},
    {"name": "ScoreCounter", "clip": "ScoreCounter", "volume": 0.5},
    {"name": "breathe", "clip": "breathe", "volume": 0.5, "loop": true},
    {"name": "bubbleComplete", "clip": "bubbleComplete", "volume": 0.5},
    {"name": "alarm", "clip": "alarm", "volume": 0.5, "loop": true}])";

// What a test may change in the scene; the defaults give the plain sea.
struct Options {
    // Written into the JSON by std::to_string, which keeps six decimals: 10.0f becomes 10.000000.
    float gravityScale = 10.0f;
    std::string extraObjects; // more objects, each followed by a comma
};

// Builds the scene as JSON text by plain joining, with no escaping or checking. extraObjects lands
// directly before the Manager, which is why each object in it must end in a comma, as in {"name":
// "Rock"}, while an empty string leaves the list valid. The order of children matters: load()
// finds Stars, Alarm and Bar by their index, so a child put in front of one of them shifts the
// lookup.
inline std::string scene(const Options& o = {}) {
    return std::string(R"({"objects": [)") + o.extraObjects +
           R"({"name": "Manager", "tag": "GameManager", "components": [
               {"type": "GameManager", "PlayerSpeed": 3},
               {"type": "AudioManager", "Sounds": )" +
           kSounds + R"(}]},
           {"name": "Swimmer", "tag": "Player", "position": [-4, 0], "components": [
               {"type": "SpriteRenderer"},
               {"type": "Animator", "controller": )" +
           kController + R"(},
               {"type": "RigidBody", "bodyType": "dynamic", "mass": 1, "freezePositionX": true},
               {"type": "BoxCollider", "size": [1.2, 0.8]},
               {"type": "PlayerControl", "GravityScale": )" +
           std::to_string(o.gravityScale) + R"(, "rotationSpeedLow": 99, "moveForce": 5},
               {"type": "PlayerAnimation"}],
            "children": [{"name": "Stars", "components": [{"type": "SpriteRenderer", "sprite": "stars-0"}]}]},
           {"name": "Surface", "tag": "background", "position": [0, 2.7], "components": [
               {"type": "BoxCollider", "size": [40, 1]}]},
           {"name": "Air", "components": [{"type": "Canvas"}, {"type": "BubbleControl"}], "children": [
               {"name": "Holder", "children": [
                   {"name": "Alarm"},
                   {"name": "Bar", "components": [{"type": "UiRect"}, {"type": "Image", "fillMethod": "Horizontal"}]}]}]}
           ]})";
}

// The fixture: the scene entered, its parts at hand.
class SwimmerTest : public GameTest {
protected:
    // Must run before a test touches any of the members below, which it fills from the scene just
    // entered.
    void load(const Options& o = {}) {
        // The sprites are registered before the scene is entered, because the Stars renderer and
        // the controller refer to them by name.
        for (const char* name : kFrames)
            rt().assets().addSprite({.name = name, .size = {1.2f, 0.8f}, .pivot = {0.5f, 0.5f}, .file = {}});
        enter(scene(o));
        swimmer = rt().findWithTag("Player");
        control = swimmer->getComponent<PlayerControl>();
        animation = swimmer->getComponent<PlayerAnimation>();
        body = swimmer->getComponent<engine::RigidBody>();
        // Found by type and the swimmer by tag, each lookup giving a single object, so
        // extraObjects should not bring a second BubbleControl or "Player".
        air = rt().findObjectOfType<BubbleControl>();
        // Child 0 of Air is Holder, whose child 1 is Bar and child 0 is Alarm.
        bar = air->object().child(0)->child(1)->getComponent<engine::Image>();
        alarm = air->object().child(0)->child(0);
        stars = swimmer->child(0);
    }
    // Call after load(), since the manager comes with the scene.
    void startRun() { GameManager::Instance->StartGame(); }
    float y() const { return swimmer->position().y; }

    // These pointers are null until load() and are only borrowed: the fixture never deletes what
    // they point to.
    engine::SceneObject* swimmer = nullptr;
    PlayerControl* control = nullptr;
    PlayerAnimation* animation = nullptr;
    engine::RigidBody* body = nullptr;
    BubbleControl* air = nullptr;
    engine::Image* bar = nullptr;
    engine::SceneObject* alarm = nullptr;
    engine::SceneObject* stars = nullptr;
};

} // namespace swimmer_scene
