// Coins, coin holders and spawn points: counting once and only for the swimmer, disarming at the swimmer's
// death, re-arming at each enabling, one coin set per enabling, and obstacles switched with their spawn
// point.
#include "core/game_manager.h"
#include "engine/draw/sprite_renderer.h"
#include "world/coin_control.h"
#include "world/coin_manager.h"
#include "world/obstacle_spawn.h"
#include "world_fixture.h"

#include <map>
#include <string>
#include <vector>

using engine::SceneObject;

namespace {

// A coin whose trigger contacts the test delivers by hand.
class TouchCoin : public CoinControl {
public:
    void touch(std::string_view tag) { onTriggerBegin({.other = nullptr, .otherTag = tag}); }
};

class CoinTest : public WorldTest {
protected:
    CoinTest() {
        SceneObject& manager = rt().createRoot("GameManager");
        manager.setTag("GameManager");
        manager.addComponent<GameManager>();
    }
    int counted() const { return GameManager::Instance->CoinsCollected; }

    // A coin as a child of `parent` (a root when null), its picture first so the coin finds it when created.
    TouchCoin& makeCoin(SceneObject* parent, const std::string& name = "Coin") {
        auto o = std::make_unique<SceneObject>(name);
        o->addComponent<engine::SpriteRenderer>();
        TouchCoin& coin = o->addComponent<TouchCoin>();
        if (parent != nullptr)
            parent->addChild(std::move(o));
        else
            rt().addRoot(std::move(o));
        return coin;
    }
    static bool visible(const CoinControl& c) {
        return c.object().getComponent<engine::SpriteRenderer>()->enabled();
    }
};

TEST_F(CoinTest, CountsOnceAndOnlyForTheExactPlayerTag) {
    TouchCoin& coin = makeCoin(nullptr);
    for (const char* other : {"Obstacle", "player", "PLAYER", "Player ", ""}) {
        coin.touch(other);
        EXPECT_EQ(counted(), 0) << other;
        EXPECT_TRUE(visible(coin)) << other;
    }
    coin.touch("Player");
    EXPECT_EQ(counted(), 1);
    EXPECT_FALSE(visible(coin));
    EXPECT_TRUE(coin.object().activeSelf()) << "only the picture goes";
    coin.touch("Player");
    EXPECT_EQ(counted(), 1);

    // The next enabling re-arms it.
    coin.object().setActive(false);
    coin.object().setActive(true);
    EXPECT_TRUE(visible(coin));
    coin.touch("Player");
    EXPECT_EQ(counted(), 2);
}

TEST_F(CoinTest, AfterTheSwimmerDiedCoinsStayVisibleAndDoNotCountUntilShownAgain) {
    engine::EventBase& dead = *engine::EventRegistry::find("PlayerControl.OnPlayerDead");
    const std::size_t before = dead.handlerCount();
    TouchCoin& coin = makeCoin(nullptr);
    EXPECT_EQ(dead.handlerCount(), before + 1) << "every coin listens for the death when created";

    coin.inactivate();
    coin.touch("Player");
    EXPECT_EQ(counted(), 0);
    EXPECT_TRUE(visible(coin));

    coin.object().setActive(false);
    coin.object().setActive(true);
    coin.touch("Player");
    EXPECT_EQ(counted(), 1);
}

TEST_F(CoinTest, ACoinInASegmentReArmsWhenTheSegmentComesBackIntoPlay) {
    // segment > holder > one coin set > coin: retiring the segment hides the set from the holder's disabling
    // step while the segment is already going inactive; the coin must still be re-armed on the way back.
    SceneObject& segment = rt().createRoot("Segment");
    segment.setActive(false);
    SceneObject& holder = segment.createChild("Holder");
    SceneObject& set = holder.createChild("Set");
    TouchCoin& coin = makeCoin(&set);
    holder.addComponent<coinManager>();
    segment.setActive(true);
    ASSERT_TRUE(set.activeSelf());
    coin.touch("Player");
    ASSERT_EQ(counted(), 1);
    ASSERT_FALSE(visible(coin));

    segment.setActive(false);
    EXPECT_FALSE(set.activeSelf());
    segment.setActive(true);
    EXPECT_TRUE(visible(coin));
    coin.touch("Player");
    EXPECT_EQ(counted(), 2);
}

TEST_F(CoinTest, TheSwimmersBodyCollectsACoinThroughItsTriggerOnceAndAnObstacleNever) {
    rt().assets().addSprite({.name = "coin", .size = {0.5f, 0.5f}, .pivot = {0.5f, 0.5f}, .file = {}});
    enter(R"({"objects": [
        {"name": "Coin", "position": [0, 0], "components": [
            {"type": "SpriteRenderer", "sprite": "coin"},
            {"type": "BoxCollider", "size": [0.5, 0.5], "isTrigger": true},
            {"type": "CoinControl"}]},
        {"name": "Swimmer", "tag": "Player", "position": [0, 5], "components": [
            {"type": "BoxCollider", "size": [1, 1]},
            {"type": "RigidBody", "gravityScale": 0}]},
        {"name": "Fish", "tag": "Obstacle", "position": [0, 0], "components": [
            {"type": "BoxCollider", "size": [1, 1]},
            {"type": "RigidBody", "gravityScale": 0}]}]})");
    const CoinControl& coin = *rt().findObjectOfType<CoinControl>();
    SceneObject& swimmer = *rt().findWithTag("Player");
    steps(2);
    EXPECT_EQ(counted(), 0) << "the obstacle lies on the coin";
    EXPECT_TRUE(visible(coin));
    swimmer.setPosition({0.0f, 0.2f, 0.0f});
    steps(2);
    EXPECT_EQ(counted(), 1);
    EXPECT_FALSE(visible(coin));
    swimmer.setPosition({0.0f, 5.0f, 0.0f}); // away and back: a second contact
    steps(2);
    swimmer.setPosition({0.0f, -0.2f, 0.0f});
    steps(2);
    EXPECT_EQ(counted(), 1);
}

TEST_F(CoinTest, AHolderShowsOneSetPerEnablingWithEvenChance) {
    for (const int sets : {3, 1, 0}) {
        SCOPED_TRACE(testing::Message() << sets << " sets");
        SceneObject& holder = rt().createRoot("Holder" + std::to_string(sets));
        holder.setActive(false);
        for (int i = 0; i < sets; ++i)
            holder.createChild("Set" + std::to_string(i));
        holder.addComponent<coinManager>();
        std::map<int, int> shown;
        const int enablings = 3000;
        for (int n = 0; n < enablings; ++n) {
            holder.setActive(true);
            int active = 0;
            for (int i = 0; i < sets; ++i) {
                if (holder.child(static_cast<std::size_t>(i))->activeSelf()) {
                    ++active;
                    ++shown[i];
                }
            }
            ASSERT_EQ(active, sets == 0 ? 0 : 1) << "enabling " << n;
            holder.setActive(false);
            for (int i = 0; i < sets; ++i)
                ASSERT_FALSE(holder.child(static_cast<std::size_t>(i))->activeSelf());
        }
        // Each set about a third of the time (five standard deviations of 3000 draws is about 130).
        for (int i = 0; i < sets; ++i)
            EXPECT_NEAR(shown[i], enablings / sets, sets == 1 ? 0 : 130) << "set " << i;
    }
}

// Records each obstacle's enabling and disabling, as an obstacle re-arms in its enabling step.
std::vector<std::string> g_calls;

class ObstacleProbe : public engine::Behaviour {
protected:
    void onEnable() override { g_calls.push_back("+" + object().name()); }
    void onDisable() override { g_calls.push_back("-" + object().name()); }
};

TEST_F(CoinTest, ASpawnPointSwitchesAllItsObstaclesFromTheLastToTheFirst) {
    g_calls.clear();
    SceneObject& segment = rt().createRoot("Segment");
    segment.setActive(false);
    SceneObject& spawn = segment.createChild("Spawn");
    for (int i = 0; i < 4; ++i) {
        SceneObject& o = spawn.createChild("O" + std::to_string(i));
        o.addComponent<ObstacleProbe>();
        o.setActive(i % 2 == 0); // two start switched off in the scene
    }
    spawn.addComponent<ObstacleSpawn>();
    segment.setActive(true);
    // The enabling before the first frame switches nothing; the first frame switches every obstacle on.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"+O0", "+O2"}));
    g_calls.clear();
    run(1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"+O3", "+O1"}));

    g_calls.clear();
    segment.setActive(false);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(spawn.child(static_cast<std::size_t>(i))->activeSelf());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"-O3", "-O2", "-O1", "-O0"}));
    g_calls.clear();
    segment.setActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"+O3", "+O2", "+O1", "+O0"}));
}

} // namespace
