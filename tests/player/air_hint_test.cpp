// The first-run hint about air: shown in runs until the swimmer has once reached the surface in a run.
#include "player/swimmer_scene.h"
#include "ui/air_hint.h"

namespace {

using swimmer_scene::SwimmerTest;

const char* const kHint = R"({"name": "Hint", "components": [{"type": "AirHint"}],
                              "children": [{"name": "Text"}]},)";

TEST_F(SwimmerTest, TheAirHintShowsInRunsUntilTheSwimmerFirstReachesTheSurfaceInOne) {
    load({.extraObjects = kHint});
    engine::SceneObject& holder = *rt().roots().front();
    const engine::SceneObject& hint = *holder.child(0);
    steps(1);
    EXPECT_TRUE(hint.activeSelf());

    // Resting against the surface before a run is no breath taken in a run.
    swimmer->setPosition({-4.0f, 1.85f, 0.0f});
    steps(3);
    EXPECT_TRUE(hint.activeSelf());
    EXPECT_FALSE(rt().store().hasKey(AirHint::kKey));

    // In a run: down, then up to the surface.
    swimmer->setPosition({-4.0f, 0.0f, 0.0f});
    steps(2);
    startRun();
    rt().input().setTouchCount(1);
    steps(100);
    EXPECT_FALSE(hint.activeSelf());
    EXPECT_EQ(rt().store().getInt(AirHint::kKey, 0), 1);
    // Never again, in this run or the next ones.
    holder.setActive(false);
    holder.setActive(true);
    EXPECT_FALSE(hint.activeSelf());
}

TEST_F(SwimmerTest, APlayerWhoHasSurfacedBeforeSeesNoAirHint) {
    rt().store().setInt(AirHint::kKey, 1);
    load({.extraObjects = kHint});
    steps(1);
    EXPECT_FALSE(rt().roots().front()->child(0)->activeSelf());
}

} // namespace
