// The game manager: runs, the score clock, banking coins, the high score, the end-of-run screens, reset.
#include "core/game_manager.h"
#include "engine/trace.h"
#include "player/player_control.h"
#include "support/game_fixture.h"

#include <limits>
#include <string>
#include <vector>

namespace {

// Stands in for the menus on the manager object: records which end-of-run screen was asked for.
class MenuProbe : public engine::Behaviour {
public:
    static inline std::vector<std::string> asked;
    void LoadGameOverMenu() { asked.push_back("GameOver"); }
    void LoadHighScoreMenu() { asked.push_back("HighScore"); }
    static void describe(engine::TypeBuilder<MenuProbe>& t) {
        t.op("LoadGameOverMenu", &MenuProbe::LoadGameOverMenu)
            .op("LoadHighScoreMenu", &MenuProbe::LoadHighScoreMenu);
    }
};

class GameManagerTest : public GameTest {
protected:
    GameManagerTest() {
        MenuProbe::asked.clear();
        if (rt().types().find("MenuProbe") == nullptr) rt().types().add<MenuProbe>("MenuProbe");
    }
    GameManager& load(int storedCoins, int storedHigh) {
        rt().store().setInt("CoinsTotal", storedCoins);
        rt().store().setInt("HighScore", storedHigh);
        enter(R"({"scene": "Test", "objects": [{"name": "Manager", "tag": "GameManager",
                  "components": [{"type": "GameManager", "restartDelay": 1}, {"type": "MenuProbe"}]}]})");
        steps(1);
        return *GameManager::Instance;
    }
};

} // namespace

TEST_F(GameManagerTest, EndOfRunBanksCoinsAndPicksTheScreenByTheHighScore) {
    struct Case {
        int high;
        int score;
        int coins;
        int storedHigh;
        const char* screen;
    };
    const Case cases[] = {
        {5, 5, 0, 5,
         "GameOver"}, // equal to the high score: not a new one; the key is written even with no coin
        {5, 6, 3, 6, "HighScore"}, // one above it
        {5, 2, 2, 5, "GameOver"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "score " << c.score << " high " << c.high);
        GameManager& gm = load(10, c.high);
        gm.StartGame();
        for (int i = 0; i < c.coins; ++i)
            gm.CoinCollected();
        gm.Score = c.score;
        gm.EndGame();
        gm.EndGame(); // death and suffocation in one step end the run once
        EXPECT_EQ(rt().store().getInt("CoinsTotal"), 10 + c.coins);
        EXPECT_EQ(rt().store().getInt("HighScore"), c.storedHigh);
        EXPECT_FALSE(gm.GamePlaying);
        steps(49); // 0.98 s: the screen waits for the restart delay
        EXPECT_TRUE(MenuProbe::asked.empty());
        steps(2);
        EXPECT_EQ(MenuProbe::asked, std::vector<std::string>{c.screen});
        MenuProbe::asked.clear();
        // The next case starts from a fresh process: a new runtime without the surviving manager.
        runtime_.reset();
        engine::EventRegistry::clearAll();
        runtime_ = std::make_unique<engine::Runtime>(config());
    }
}

TEST_F(GameManagerTest, TheScoreClockKeepsCountingBetweenRuns) {
    GameManager& gm = load(0, 0);
    steps(20); // no run: the count goes on, no points
    EXPECT_EQ(gm.Score, 0);
    gm.StartGame();
    steps(1); // the count is past ten already: the first step of the run scores
    EXPECT_EQ(gm.Score, 1);
    steps(9);
    EXPECT_EQ(gm.Score, 1);
    steps(1);
    EXPECT_EQ(gm.Score, 2);
}

TEST_F(GameManagerTest, TheStoreIsTheTruthForTheShopsAndResetClearsProgress) {
    GameManager& gm = load(40, 12);
    EXPECT_EQ(gm.CoinsTotal, 40);
    EXPECT_EQ(gm.HighScore, 12);
    gm.CoinsTotal = 999; // changed in memory only
    EXPECT_EQ(gm.getCoinsTotal(), 40);

    std::vector<std::pair<int, int>> changes;
    struct Listener : engine::Behaviour {
        std::vector<std::pair<int, int>>* out = nullptr;
        void heard(int a, int b) { out->push_back({a, b}); }
    };
    auto& l = rt().createRoot("listener").addComponent<Listener>();
    l.out = &changes;
    GameManager::OnCoinsChanged.subscribe(&l, &Listener::heard);
    gm.setCoinsTotal(25);
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{40, 25}}));
    EXPECT_EQ(rt().store().getInt("CoinsTotal"), 25);

    gm.Reset();
    EXPECT_EQ(rt().store().getInt("CoinsTotal", -1), 0);
    EXPECT_EQ(rt().store().getInt("HighScore", -1), 0);
    EXPECT_EQ(changes.size(), 1u); // reset does not report a coin change
    gm.StartGame();
    gm.CoinCollected();
    gm.EndGame();
    EXPECT_EQ(rt().store().getInt("CoinsTotal"), 1);
}

TEST_F(GameManagerTest, ASecondManagerRemovesItselfAndSubscribesNothing) {
    GameManager& first = load(0, 0);
    const std::size_t handlers =
        GameManager::OnGameStart.handlerCount() + PlayerControl::OnPlayerDead.handlerCount();
    auto result = engine::loadSceneText(
        R"({"scene": "Second", "objects": [{"name": "Manager2", "components": [{"type": "GameManager"}]}]})",
        "second.json", rt().types(), &rt().assets());
    ASSERT_FALSE(result.error);
    for (auto& root : result.scene->roots)
        rt().addRoot(std::move(root));
    steps(1);
    EXPECT_EQ(GameManager::Instance, &first);
    EXPECT_EQ(GameManager::OnGameStart.handlerCount() + PlayerControl::OnPlayerDead.handlerCount(), handlers);
    bool secondLeft = true;
    for (const auto& r : rt().roots())
        secondLeft = secondLeft && r->name() != "Manager2";
    EXPECT_TRUE(secondLeft);
}

TEST_F(GameManagerTest, PausingTheApplicationSavesTheStore) {
    load(0, 0);
    int saves = 0;
    engine::Trace trace(nullptr);
    trace.setWatcher([&](std::string_view type, std::string_view) { saves += type == "save"; });
    engine::Trace::setActive(&trace);
    rt().store().setInt("X", 1);
    rt().applicationPause(true);
    rt().store().setInt("X", 2);
    rt().applicationPause(false);
    engine::Trace::setActive(nullptr);
    EXPECT_EQ(saves, 1);
}

// The grant saturates at the largest int, so a total can sit there: a run's coins must not wrap it.
TEST_F(GameManagerTest, CountsThatReachTheLargestIntStayThere) {
    GameManager& gm = load(std::numeric_limits<int>::max() - 2, 0);
    gm.StartGame();
    for (int i = 0; i < 5; ++i)
        gm.CoinCollected();
    gm.CoinsCollected = std::numeric_limits<int>::max();
    gm.CoinCollected();
    EXPECT_EQ(gm.CoinsCollected, std::numeric_limits<int>::max());
    gm.Score = std::numeric_limits<int>::max();
    steps(10);
    EXPECT_EQ(gm.Score, std::numeric_limits<int>::max());
    gm.EndGame();
    EXPECT_EQ(gm.CoinsTotal, std::numeric_limits<int>::max());
    EXPECT_EQ(rt().store().getInt("CoinsTotal"), std::numeric_limits<int>::max());
    EXPECT_EQ(rt().store().getInt("HighScore"), std::numeric_limits<int>::max());
}
