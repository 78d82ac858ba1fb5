// The swimmer's animation states: one parameter true at a time, the Stars only when dead, the frames the
// controller shows.
#include "player/swimmer_scene.h"
#include "support/event_access.h"
#include "ui/menu_manager.h"

// Checks that the animation state, the animator's parameters, the Stars and the shown sprite
// agree. One test calls the operations directly and steps the game after each; the other starts a
// run, sends the swimmer dead and raises the start menu, and looks at the state straight after
// each call. Both need load() first, since it fills the pointers they use.
TEST_ALLOW_RAISE(engine::Event<MenuManager>)

namespace {

using swimmer_scene::SwimmerTest;

TEST_F(SwimmerTest, EachOperationLeavesOneParameterTrueAndShowsTheStarsOnlyWhenDead) {
    load();
    steps(1);
    auto* animator = swimmer->getComponent<engine::Animator>();
    struct Row {
        void (*op)(PlayerAnimation&);
        const char* state;
        bool stars;
        const char* sprite; // what the controller shows in the next frame
    };
    // The rows share one swimmer and run in order, so each starts from the state the row before
    // left. The second Die and the second Idle therefore test repeating an operation.
    const Row rows[] = {
        {[](PlayerAnimation& a) { a.Swim(); }, "Swim", false, "skin-0-swim-0"},
        {[](PlayerAnimation& a) { a.Die(); }, "Dead", true, "skin-0-dead-0"},
        {[](PlayerAnimation& a) { a.Die(); }, "Dead", true, "skin-0-dead-0"}, // twice: the same state
        {[](PlayerAnimation& a) { a.Swim(); }, "Swim", false, "skin-0-swim-0"},
        {[](PlayerAnimation& a) { a.Suffocate(); }, "Suffocate", false, "skin-0-suffocate-0"},
        {[](PlayerAnimation& a) { a.Idle(); }, "Idle", false, "skin-0-idle-0"},
        {[](PlayerAnimation& a) { a.Idle(); }, "Idle", false, "skin-0-idle-0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.state);
        r.op(*animation);
        EXPECT_EQ(animation->state(), r.state);
        // For the state "Dead" the four expected values are false, false, true, false, so a
        // parameter left over from the row before fails here.
        for (const char* p : {"Idle", "Swim", "Dead", "Suffocate"})
            EXPECT_EQ(animator->getBool(p), p == std::string(r.state)) << p;
        EXPECT_EQ(stars->activeSelf(), r.stars);
        // The state, the parameters and the Stars are checked before this step; the animator's own
        // state and the sprite need it to catch up.
        steps(1);
        EXPECT_EQ(animator->stateName(), r.state);
        EXPECT_EQ(swimmer->getComponent<engine::SpriteRenderer>()->sprite, rt().assets().sprite(r.sprite));
    }
}

TEST_F(SwimmerTest, TheStartMenuAndARunReachTheAnimationThroughTheEvents) {
    load();
    steps(1);
    EXPECT_EQ(animation->state(), "Idle");
    EXPECT_FALSE(stars->activeSelf());
    // No step runs from here on, so each change must be done by the time the call that causes it
    // returns.
    GameManager::Instance->StartGame();
    EXPECT_EQ(animation->state(), "Swim");
    swimmer->getComponent<PlayerControl>()->SendDead(); // the named message "Die"
    EXPECT_EQ(animation->state(), "Dead");
    EXPECT_TRUE(stars->activeSelf());
    test_support::raise(MenuManager::OnStartMenu);
    EXPECT_EQ(animation->state(), "Idle");
    EXPECT_FALSE(stars->activeSelf());
}

} // namespace
