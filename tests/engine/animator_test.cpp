// The animation controller: parameters drive transitions, states step through their frames on scaled
// time, every track shows the same frame, and scene files that cannot work are refused at load.
#include "engine/draw/animator.h"
#include "engine/draw/sprite_renderer.h"
#include "engine/engine_types.h"
#include "engine/runtime.h"
#include "engine/scene_file.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using engine::Animator;
using engine::SpriteRenderer;

// Runs a small scene with one animated Hero and reads back the sprite names its renderers hold
// after each frame. The fixture fills the runtime's type and asset registries, load() wraps a
// controller's JSON in a scene and enters it, and the tests then set parameters and advance time
// through rt.frame(). Controllers are parsed as part of the scene, so a bad one surfaces as a
// SceneError and not as a later failure. The sprites must be registered before load(), because the
// frame names are checked against them there.
class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() {
        engine::registerEngineTypes(rt.types());
        for (const char* n : {"a-walk-0", "a-walk-1", "a-walk-2", "a-fall-0", "a-fall-1", "b-walk-0",
                              "b-walk-1", "b-walk-2", "b-fall-0", "b-fall-1"})
            rt.assets().addSprite({.name = n, .size = {1, 1}, .pivot = {0.5f, 0.5f}, .file = {}});
    }
    // Gives back nullopt on success, so ASSERT_FALSE(load(...)) reads as "no error". A refused
    // scene returns before enterScene and leaves the runtime untouched, which lets one test try
    // many bad controllers in a row.
    std::optional<engine::SceneError> load(const std::string& controller,
                                           const std::string& children = "[]") {
        // The Animator is the second component of the first object, hence the
        // "/objects/0/components/1" path the refusal test expects.
        const std::string text = R"({"scene": "s", "objects": [{"name": "Hero", "components": [
            {"type": "SpriteRenderer"}, {"type": "Animator", "controller": )" +
                                 controller + "}], \"children\": " + children + "}]}";
        auto r = engine::loadSceneText(text, "s.json", rt.types(), &rt.assets());
        if (r.error) return r.error;
        rt.enterScene(std::move(*r.scene));
        return std::nullopt;
    }
    // The object must have a SpriteRenderer with a sprite already set; neither pointer is checked.
    const std::string& shown(engine::SceneObject& o) const {
        return o.getComponent<SpriteRenderer>()->sprite->name;
    }

    engine::Runtime rt;
};

// The second transition has no "from", so it also leads out of Fall. Each track puts its prefix
// before the state's frame name: "walk-1" becomes "a-walk-1" on the Hero itself (empty path) and
// "b-walk-1" on Body/Skin.
const char* const kHero = R"({
    "parameters": ["Fall", "Hurry"],
    "states": [{"name": "Walk", "frames": ["walk-0", "walk-1", "walk-2"], "frameRate": 10},
               {"name": "Fall", "frames": ["fall-0", "fall-1"], "frameRate": 10, "loop": false}],
    "transitions": [{"from": "Walk", "to": "Fall", "when": {"Fall": true, "Hurry": false}},
                    {"to": "Walk", "when": {"Fall": false}}],
    "tracks": [{"path": "", "prefix": "a-"}, {"path": "Body/Skin", "prefix": "b-"}]})";
// Body has no renderer of its own; it is there so that the track path has to go down two levels.
const char* const kHeroChildren =
    R"([{"name": "Body", "children": [{"name": "Skin", "components": [{"type": "SpriteRenderer"}]}]}])";

TEST_F(AnimatorTest, ParametersDriveTheStatesAndEveryTrackShowsTheSameFrame) {
    ASSERT_FALSE(load(kHero, kHeroChildren));
    engine::SceneObject& hero = *rt.roots()[0];
    engine::SceneObject& skin = *hero.child(0)->child(0);
    auto& anim = *hero.getComponent<Animator>();
    EXPECT_EQ(anim.stateName(), "Walk"); // the first state is the entry when none is named
    EXPECT_EQ(shown(hero), "a-walk-0");
    EXPECT_EQ(shown(skin), "b-walk-0");

    rt.frame(0.1); // one frame of the 10 a second
    EXPECT_EQ(shown(hero), "a-walk-1");
    // 0.1 + 0.2 = 0.3 s at 10 a second is frame 3 of a three-frame state, which wraps to 0. Fall
    // is false all this time, yet the transition to Walk does not restart Walk.
    rt.frame(0.2);
    EXPECT_EQ(shown(hero), "a-walk-0") << "looped";
    EXPECT_EQ(shown(skin), "b-walk-0");

    anim.setBool("Fall", true);
    anim.setBool("Hurry", true); // a condition that fails: no transition
    rt.frame(0.1);
    EXPECT_EQ(anim.stateName(), "Walk");
    anim.setBool("Hurry", false);
    // The frame that takes the transition shows the new state's first picture, not one already
    // advanced by 0.1 s.
    rt.frame(0.1);
    EXPECT_EQ(anim.stateName(), "Fall");
    EXPECT_EQ(shown(skin), "b-fall-0");
    // 0.3 s would be frame 3, but Fall has two frames and does not loop, so it holds index 1.
    rt.frame(0.3);
    EXPECT_EQ(shown(hero), "a-fall-1") << "no loop: stays on the last frame";

    rt.clock().setTimeScale(0.0f);
    anim.setBool("Fall", false);
    // Transitions are still taken at time scale 0; what stops is the stepping through frames.
    rt.frame(0.1);
    EXPECT_EQ(anim.stateName(), "Walk");
    rt.frame(0.5);
    EXPECT_EQ(shown(hero), "a-walk-0") << "paused: the frames stand still";

    anim.setBool("Jump", true); // not a parameter: ignored
    EXPECT_FALSE(anim.getBool("Jump"));
}

TEST_F(AnimatorTest, ControllersThatCannotWorkAreRefusedAtLoad) {
    struct Case {
        std::string controller;
        std::string reason;
    };
    // Each controller has one thing wrong. Apart from the first two, they name the registered
    // "a-walk-0", so a missing picture cannot be the cause of the refusal.
    const Case cases[] = {
        {R"({"states": [{"name": "Walk", "frames": ["walk-9"]}], "tracks": [{"prefix": "a-"}]})",
         "no picture \"a-walk-9\""},
        {R"({"states": [{"name": "Walk", "frames": []}]})", "has no frames"},
        {R"({"states": [{"name": "Walk", "frames": ["a-walk-0"], "frameRate": 0}]})",
         "frame rate must be above 0"},
        {R"({"states": [{"name": "Walk", "frames": ["a-walk-0"]}], "transitions": [{"to": "Run"}]})",
         "\"Run\", which is not a state"},
        {R"({"states": [{"name": "Walk", "frames": ["a-walk-0"]}], "transitions": [{"to": "Walk", "when": {"Go": true}}]})",
         "\"Go\", which is not a parameter"},
        {R"({"states": [{"name": "Walk", "frames": ["a-walk-0"]}], "entry": "Swim"})",
         "entry state \"Swim\""},
        {R"({"states": [{"name": "Walk", "frames": ["a-walk-0"], "speed": 2}]})",
         "states/0: unknown key \"speed\""},
        {R"({"states": [{"name": "Walk", "frames": ["a-walk-0"]}], "tracks": [{"path": "Nobody"}]})",
         "track \"Nobody\" names no child"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.controller);
        auto err = load(c.controller);
        ASSERT_TRUE(err);
        EXPECT_NE(err->reason.find(c.reason), std::string::npos) << err->reason;
        // rfind with position 0 can match only at the start, so this is a prefix test: the path
        // may go deeper into the controller.
        EXPECT_EQ(err->path.rfind("/objects/0/components/1", 0), 0u) << err->path;
    }
}

} // namespace
