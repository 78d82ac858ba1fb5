// The score and coin labels: what they show and when, the shrinking fonts with their floor, the smooth
// count of the coin total, the high score text and the end-of-run count-up with its ticks.
#include "support/event_access.h"
#include "ui/text_labels.h"
#include "ui/text_rise_number.h"
#include "ui/ui_fixture.h"
#include "world/coin_control.h"

#include <algorithm>

TEST_ALLOW_RAISE(engine::Event<CoinControl>)

using ui_test::MenuTest;

namespace {

std::string label(const std::string& name, const std::string& behaviour, const std::string& fields = "") {
    return R"({"name": ")" + name + R"(", "components": [{"type": "UiRect"}, {"type": "Text", "text": "-"},
        {"type": ")" +
           behaviour + "\"" + fields + "}]}";
}

class DisplayTest : public MenuTest {
protected:
    engine::Text& text(const std::string& name) { return *find(name).getComponent<engine::Text>(); }
    // The "play ScoreCounter" records since the last clear, with their frame and pitch.
    std::vector<std::pair<long long, double>> ticks() {
        std::vector<std::pair<long long, double>> out;
        for (const auto& r : trace.records("sound")) {
            if (r["op"] == "play" && r["name"] == "ScoreCounter")
                out.emplace_back(r["f"].get<long long>(), r["pitch"].get<double>());
        }
        return out;
    }
};

} // namespace

TEST_F(DisplayTest, ScoreAndRunCoinLabels) {
    load(label("Score", "TextScore") + "," + label("Coins", "TextCoins"));
    EXPECT_EQ(text("Score").text, "0");
    EXPECT_EQ(text("Coins").text, "0");
    game().StartGame();
    find("StartMenu").setActive(true); // the labels sit on the start panel here
    steps(100);
    // Read in its own fixed step, which may come before the game manager's count of that step.
    EXPECT_GE(game().Score, 9);
    EXPECT_GE(std::stoi(text("Score").text), game().Score - 1);
    EXPECT_LE(std::stoi(text("Score").text), game().Score);
    // Frozen while the time scale is 0: the label follows the score only in fixed steps.
    const std::string shownScore = text("Score").text;
    game().Score += 5;
    rt().clock().setTimeScale(0.0f);
    frames(10);
    EXPECT_EQ(text("Score").text, shownScore);
    rt().clock().setTimeScale(1.0f);

    // The coin label follows each collected coin (the game manager counts first) and shrinks.
    test_support::raise(CoinControl::CollectCoin);
    EXPECT_EQ(text("Coins").text, "1");
    struct Case {
        int coins;
        float size;
    };
    for (const Case c : {Case{0, 20.0f}, Case{100, 19.5f}, Case{1000, 15.0f}, Case{1600, 12.0f},
                         Case{5000, 12.0f}, Case{1000000, 12.0f}}) {
        game().CoinsCollected = c.coins - 1;
        test_support::raise(CoinControl::CollectCoin);
        EXPECT_EQ(text("Coins").text, std::to_string(c.coins));
        EXPECT_FLOAT_EQ(text("Coins").fontSize, c.size) << c.coins;
    }
    // A new run clears the label and its size.
    game().StartGame();
    EXPECT_EQ(text("Coins").text, "0");
    EXPECT_FLOAT_EQ(text("Coins").fontSize, 20.0f);
}

TEST_F(DisplayTest, TheCoinTotalCountsToANewTotalAndSubscribesOnce) {
    rt().store().setInt("CoinsTotal", 1000);
    load(label("Total", "TextCoins2"));
    engine::Text& total = text("Total");
    EXPECT_EQ(total.text, "1000");
    EXPECT_FLOAT_EQ(total.fontSize, 19.2f);

    // A purchase counts down over 2 scaled seconds, one value a frame, and ends exactly on the total.
    game().setCoinsTotal(400);
    EXPECT_EQ(total.text, "1000");
    std::vector<int> shownValues;
    for (int i = 0; i < 99; ++i) {
        rt().frame(0.02);
        shownValues.push_back(std::stoi(total.text));
    }
    EXPECT_TRUE(std::is_sorted(shownValues.rbegin(), shownValues.rend()));
    EXPECT_GT(shownValues.back(), 400); // inside the count the target is never reached
    frames(3, 0.02);
    EXPECT_EQ(total.text, "400");
    EXPECT_FLOAT_EQ(total.fontSize, 19.2f); // the size follows only on the next showing

    // A change while hidden is shown at once, without a count, on the next showing; showing the label
    // again and again does not add subscriptions.
    const std::size_t handlers = GameManager::OnCoinsChanged.handlerCount();
    engine::SceneObject& start = find("StartMenu");
    start.setActive(false);
    game().setCoinsTotal(30000);
    for (int i = 0; i < 10; ++i) {
        start.setActive(true);
        start.setActive(false);
    }
    start.setActive(true);
    EXPECT_EQ(total.text, "30000");
    EXPECT_FLOAT_EQ(total.fontSize, ui_labels::kMinFontSize); // 20 - 0.0008 x 30000 would be -4
    EXPECT_EQ(GameManager::OnCoinsChanged.handlerCount(), handlers);

    // A second change during a count steers the running count to the newer total.
    steps(20);
    game().setCoinsTotal(100);
    steps(150);
    EXPECT_EQ(total.text, "100");
}

TEST_F(DisplayTest, TheHighScoreText) {
    rt().store().setInt("HighScore", 42);
    load(label("High", "TextHighScore"));
    EXPECT_EQ(text("High").text, "HIGHSCORE: 42");
    game().HighScore = 7;
    find("StartMenu").setActive(false);
    find("StartMenu").setActive(true);
    EXPECT_EQ(text("High").text, "HIGHSCORE: 7");
}

TEST_F(DisplayTest, TheEndOfRunNumbersCountUpWithRisingTicks) {
    rt().store().setInt("HighScore", 100000); // the runs end on the game-over panel
    load("", label("RunScore", "TextRiseNumber", R"(, "coin": false)") + "," +
                 label("RunCoins", "TextRiseNumber", R"(, "coin": true)"));
    game().StartGame();
    steps(300);
    game().CoinsCollected = 40;
    const int score = game().Score;
    ASSERT_GT(score, 0);
    game().EndGame();
    trace.clear();
    steps(50); // the game-over panel comes restartDelay later
    ASSERT_TRUE(find("GameOverMenu").activeSelf());
    EXPECT_EQ(text("RunScore").text, "0");

    // One real second of "0", then a pass a frame; ticks on the 5th pass and every 5th after it.
    steps(49);
    EXPECT_EQ(text("RunScore").text, "0");
    EXPECT_TRUE(ticks().empty());
    std::vector<int> values;
    while (values.size() < 200 && (values.empty() || values.back() != score)) {
        steps(1);
        values.push_back(std::stoi(text("RunScore").text));
    }
    // 2 seconds of 0.02 s steps, summed in float, make 101 passes; the exact number comes after them.
    ASSERT_EQ(values.size(), 102u);
    EXPECT_LT(values[100], score);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_EQ(text("RunCoins").text, "40");
    const auto t = ticks();
    // Both labels tick on the same passes, 20 times each, higher each time.
    ASSERT_EQ(t.size(), 40u);
    for (std::size_t i = 2; i < t.size(); i += 2) {
        EXPECT_EQ(t[i].first - t[i - 2].first, 5);
        EXPECT_GT(t[i].second, t[i - 2].second);
    }
    EXPECT_NEAR(t[0].second, 0.8 + 0.9 * 0.04, 1e-4); // the 5th pass: 4 steps of 0.02 s into 2 s
    EXPECT_FALSE(audio().playScoreCounter);           // the finish silenced the ticks
    const auto events = ui_test::flow(trace);
    EXPECT_EQ(std::count(events.begin(), events.end(), "event TextRiseNumber.OnTextFinished"), 2);

    // A count-up to 0 shows "0" throughout and still ticks.
    game().StartGame();
    game().EndGame();
    steps(50 + 50);
    trace.clear();
    for (int i = 0; i < 30; ++i) {
        steps(1);
        EXPECT_EQ(text("RunCoins").text, "0");
    }
    EXPECT_FALSE(ticks().empty());
}

TEST_F(DisplayTest, AHiddenCountUpEndsWithoutItsFinishEvent) {
    rt().store().setInt("HighScore", 100000);
    load("", label("RunScore", "TextRiseNumber"));
    game().StartGame();
    steps(100);
    game().EndGame();
    steps(50 + 60);
    ASSERT_TRUE(find("GameOverMenu").activeSelf());
    trace.clear();
    game().StartGame(); // hides the game-over panel in the middle of the count
    steps(200);
    const auto events = ui_test::flow(trace);
    EXPECT_EQ(std::count(events.begin(), events.end(), "event TextRiseNumber.OnTextFinished"), 0);
    // The ticks stay allowed as they were; the next start panel clears them.
    EXPECT_TRUE(audio().playScoreCounter);
    menu().LoadStartMenu();
    EXPECT_FALSE(audio().playScoreCounter);
}
