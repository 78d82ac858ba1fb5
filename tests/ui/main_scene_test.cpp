// What a player touches in the game's own main scene: every control on every screen takes a press
// somewhere and is big enough for a thumb, and every text is as big as a phone's body text, on each phone
// shape the game is played on; the shops' pictures take no presses meant for the buttons under them, a tap
// on an item's card does what its price button does, a price out of reach looks it, the end of a run
// shows the high score as the start screen does, and play again goes on from where the swimmer lies while
// a run from the title starts at its start place.
#include "engine/draw/collector.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "player/player_control.h"
#include "shop/buy_button_base.h"
#include "shop/obstacle_manager.h"
#include "shop/shop_card.h"
#include "shop/skin_manager.h"
#include "ui/main_scene_fixture.h"
#include "ui/menu_manager.h"

#include <algorithm>
#include <cmath>
#include <functional>

using main_scene::MainSceneTest;

namespace {
// Phones held sideways, by their CSS size and device pixel ratio: a small phone, a 6.1" one, a 6.5" one and
// a tablet. A CSS pixel is at least 0.15 mm on any of them.
struct Phone {
    const char* name;
    float width, height, ratio; // CSS pixels, device pixels per CSS pixel
};
constexpr Phone kPhones[] = {{"640x360@2", 640, 360, 2},
                             {"844x390@3", 844, 390, 3},
                             {"915x412@2.625", 915, 412, 2.625f},
                             {"1180x820@2", 1180, 820, 2}};
constexpr float kMmPerCssPixel = 0.15f;
constexpr float kThumbMm = 7.0f;      // a thumb's reach
constexpr float kBodyTextCss = 12.0f; // a phone's body text, in CSS pixels
} // namespace

class PhoneLayoutTest : public MainSceneTest {
protected:
    void holdAs(const Phone& p) {
        const int w = static_cast<int>(std::lround(p.width * p.ratio));
        const int h = static_cast<int>(std::lround(p.height * p.ratio));
        const engine::ViewRect view = engine::letterboxView(w, h);
        rt().setViewSize({static_cast<float>(view.width), static_cast<float>(view.height)});
        rt().setOutputSize({static_cast<float>(w), static_cast<float>(h)});
        ratio = p.ratio;
        frames(2);
    }
    float mm(float viewPixels) const { return viewPixels / ratio * kMmPerCssPixel; }

    // What a thumb can hit to do what the button does: a price button is inside its item's card, and a tap
    // anywhere on the card does the same.
    engine::ScreenRect reachOf(const engine::Button& b) {
        engine::ScreenRect reach = engine::layoutOf(b.object(), rt().viewSize()).rect;
        rt().forEachObject([&](engine::SceneObject& o) {
            const auto* card = o.getComponent<ShopCard>();
            if (card != nullptr && card->priceButton == &b.object() && o.activeInHierarchy())
                reach = engine::layoutOf(o, rt().viewSize()).rect;
        });
        return reach;
    }

    // Every control of the panel on top is pressable and within a thumb's reach, and every text shown
    // anywhere on the screen is at least body-text size.
    void checkScreen(const std::string& top) {
        SCOPED_TRACE(top);
        const engine::SceneObject& panel = named(top);
        ASSERT_TRUE(panel.activeInHierarchy());
        int seen = 0;
        for (engine::Button* b : visibleButtons()) {
            if (!b->object().isDescendantOf(panel)) continue;
            ++seen;
            EXPECT_TRUE(pressPoint(*b).has_value()) << b->object().path() << " is covered where it is shown";
            const engine::Vec2 size = reachOf(*b).size;
            EXPECT_GE(mm(std::min(size.x, size.y)), kThumbMm)
                << b->object().path() << " is too small for a thumb";
        }
        EXPECT_GE(seen, 1);
        rt().forEachObject([&](engine::SceneObject& o) {
            const auto* t = o.getComponent<engine::Text>();
            if (t == nullptr || !t->isActiveAndEnabled() || t->text.empty()) return;
            const float css = t->fontSize * engine::layoutOf(o, rt().viewSize()).scale.y / ratio;
            EXPECT_GE(css, kBodyTextCss) << o.path() << " (\"" << t->text << "\") is " << css << " CSS px";
        });
    }

    float ratio = 1.0f;
};

TEST_F(PhoneLayoutTest, EveryControlIsWithinAThumbsReachAndEveryTextReadableOnEachPhone) {
    rt().store().setInt("Skin3", 1); // an owned skin shows its check-mark over its card
    ASSERT_NO_FATAL_FAILURE(load());
    for (const Phone& phone : kPhones) {
        SCOPED_TRACE(phone.name);
        holdAs(phone);
        struct Screen {
            const char* top;             // the panel over the others: its buttons are the ones a player sees
            std::function<void()> reach; // from the screen before
        };
        const Screen screens[] = {
            {"StartMenu", [] {}},
            {"SettingsMenu", [&] { press("SettingsButton"); }},
            {"ResetQuestion", [&] { press("ResetButton"); }},
            {"ShopMenu", [&] { press("ResetNo"), press("SettingsBack"), press("ShopButton"); }},
            {"SkinShop", [&] { press("SkinTab"); }},
            {"PlayMenu", [&] { press("ShopBack"), press("PlayButton"); }},
            {"PauseMenu", [&] { press("PauseButton"); }},
            {"SettingsMenu", [&] { press("PauseSettingsButton"); }},
            // Back to the run, which ends once the air runs out (nothing touched), and its end panel.
            {"GameOverMenu",
             [&] {
                 press("SettingsBack"), press("ResumeButton");
                 for (int i = 0; i < 60 * 40 && !named("GameOverMenu").activeInHierarchy() &&
                                 !named("HighScoreMenu").activeInHierarchy();
                      ++i)
                     frames(1);
                 frames(60 * 4); // the count-up is over
             }},
        };
        for (const Screen& s : screens) {
            s.reach();
            // A first run always beats the stored high score of 0; the panel shown is the new-high-score one.
            const std::string top =
                std::string(s.top) == "GameOverMenu" && named("HighScoreMenu").activeInHierarchy()
                    ? "HighScoreMenu"
                    : s.top;
            checkScreen(top);
        }
        press(named("HighScoreMenu").activeInHierarchy() ? "HighScoreMenuHome" : "GameOverMenuHome");
        rt().store().setInt("HighScore", 0);
    }
}

TEST_F(MainSceneTest, TheCheckMarkOfAnOwnedSkinPassesThePressToItsSelectButton) {
    rt().store().setInt("Skin3", 1);
    ASSERT_NO_FATAL_FAILURE(load());
    press("ShopButton");
    press("SkinTab");
    ASSERT_TRUE(named("Skin3Done").activeInHierarchy());
    pressAt(rectOf("Skin3Done").center());
    EXPECT_EQ(rt().store().getInt("SkinSelected", 0), 3);
}

TEST_F(MainSceneTest, ResetAsksOnceMoreAndOnlyItsYesResets) {
    rt().store().setInt("CoinsTotal", 500);
    rt().store().setInt("Skin2", 1);
    ASSERT_NO_FATAL_FAILURE(load());
    const engine::SceneObject& question = named("ResetQuestion");
    press("SettingsButton");
    EXPECT_FALSE(question.activeInHierarchy());

    // The reset button only asks; no, and the back key, close the question with nothing lost. The safe
    // answer looks like the default (the orange of play), the one that wipes everything like a warning.
    press("ResetButton");
    EXPECT_TRUE(question.activeInHierarchy());
    EXPECT_EQ(named("ResetNo").getComponent<engine::Image>()->sprite->name, "button-wide");
    EXPECT_EQ(named("ResetYes").getComponent<engine::Image>()->sprite->name, "button-wide-warn");
    press("ResetNo");
    EXPECT_FALSE(question.activeInHierarchy());
    press("ResetButton");
    rt().input().pressBack();
    frames(3);
    EXPECT_FALSE(question.activeInHierarchy());
    EXPECT_EQ(coins(), 500);
    EXPECT_EQ(rt().store().getInt("Skin2", 0), 1);

    // Yes resets everything and closes the question; the settings panel stays.
    press("ResetButton");
    press("ResetYes");
    EXPECT_EQ(coins(), 0);
    EXPECT_EQ(rt().store().getInt("Skin2", 0), 0);
    EXPECT_FALSE(question.activeInHierarchy());
    EXPECT_TRUE(named("SettingsMenu").activeInHierarchy());

    // A question left open when the settings close is gone the next time they open.
    press("ResetButton");
    MenuManager::Instance->UnloadSettingsMenu();
    press("SettingsButton");
    EXPECT_FALSE(question.activeInHierarchy());
}

TEST_F(MainSceneTest, ATapOnAnItemsCardDoesWhatItsPriceButtonDoes) {
    rt().store().setInt("CoinsTotal", 5000);
    ASSERT_NO_FATAL_FAILURE(load());
    press("ShopButton");
    const int leafCost = ObstacleManager::Instance->getCost(3);
    // On the card's picture of the item, away from the price: the item is bought.
    pressAt(rectOf("Leaf3Icon").center());
    EXPECT_EQ(rt().store().getInt("o3", 0), 1);
    EXPECT_EQ(coins(), 5000 - leafCost);
    pressAt(rectOf("Leaf3Icon").center()); // owned: nothing more to do
    EXPECT_EQ(coins(), 5000 - leafCost);

    press("SkinTab");
    pressAt(rectOf("SkinIcon4").center()); // not owned: bought, and so selected
    EXPECT_EQ(rt().store().getInt("Skin4", 0), 1);
    EXPECT_EQ(rt().store().getInt("SkinSelected", 0), 4);
    EXPECT_EQ(coins(), 5000 - leafCost - SkinManager::Instance->getCost(4));
    pressAt(rectOf("SkinIcon0").center()); // owned: selected
    EXPECT_EQ(rt().store().getInt("SkinSelected", 4), 0);

    // Without the coins the card refuses as the price does.
    rt().store().setInt("CoinsTotal", 0);
    TraceCapture trace(rt());
    pressAt(rectOf("SkinIcon8").center());
    EXPECT_EQ(rt().store().getInt("Skin8", 0), 0);
    const auto sounds = trace.sounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "play cantBuy"), sounds.end());
}

TEST_F(MainSceneTest, APriceThePlayerCannotAffordLooksDimmedAndStillRefuses) {
    const int cost = 200; // skin 1
    rt().store().setInt("CoinsTotal", cost - 1);
    ASSERT_NO_FATAL_FAILURE(load());
    press("ShopButton");
    press("SkinTab");
    ASSERT_EQ(SkinManager::Instance->getCost(1), cost);
    engine::Button& price = button("Skin1Price");
    EXPECT_TRUE(price.dimmed);
    EXPECT_NE(price.tint(), engine::kWhite);
    TraceCapture trace(rt());
    const engine::Image& picture = *named("Skin1Price").getComponent<engine::Image>();
    press("Skin1Price");
    EXPECT_EQ(trace.sounds(), std::vector<std::string>({"play cantBuy"}));
    // The refusal flash is drawn at full strength: the dim is lifted while it lasts, and comes back with
    // the white at its end.
    EXPECT_EQ(picture.color, BuyButtonBase::kRefusal);
    EXPECT_FALSE(price.dimmed);
    EXPECT_EQ(price.tint(), engine::kWhite);
    frames(11); // just over 0.2 s after the tap, with the 3 frames of the press
    EXPECT_EQ(picture.color, engine::kWhite);
    EXPECT_TRUE(price.dimmed);
    // A flash cut short by leaving the shop leaves no red price for the next visit.
    press("Skin1Price");
    ASSERT_EQ(picture.color, BuyButtonBase::kRefusal);
    press("ShopBack");
    press("ShopButton");
    press("SkinTab");
    EXPECT_EQ(picture.color, engine::kWhite);
    frames(1);
    EXPECT_TRUE(price.dimmed);
    // The total reaching the price (a run's coins, the developer grant) brightens it the next frame.
    rt().store().setInt("CoinsTotal", cost);
    frames(1);
    EXPECT_FALSE(price.dimmed);
    EXPECT_EQ(price.tint(), engine::kWhite);
    EXPECT_TRUE(button("Skin3Price").dimmed) << "skin 3 costs more";
}

TEST_F(MainSceneTest, PlayAgainGoesOnFromTheSandWhileARunFromTheTitleStartsAtTheStartPlace) {
    ASSERT_NO_FATAL_FAILURE(load());
    engine::SceneObject& swimmer = *rt().findWithTag("Player");
    const PlayerControl& control = *swimmer.getComponent<PlayerControl>();
    const engine::Vec2 start = swimmer.position().xy();
    // A run without a touch: the swimmer sinks to the sand and dies there (an obstacle or its air).
    press("PlayButton");
    ASSERT_TRUE(control.isAlive());
    const std::string panel = endOfRunPanel();
    ASSERT_FALSE(panel.empty());
    ASSERT_FALSE(control.isAlive());
    const float sand = swimmer.position().y;
    ASSERT_LT(sand, start.y - 3.0f) << "it lies on the sea floor, far below its start place";

    // Play again: the next run starts on the sand, where the swimmer lies.
    press(panel + "Replay");
    ASSERT_TRUE(GameManager::Instance->GamePlaying);
    EXPECT_TRUE(control.isAlive());
    // (The press runs a few frames, in which a swimmer sinks some hundredths of a unit.)
    EXPECT_NEAR(swimmer.position().y, sand, 0.2f);
    EXPECT_EQ(swimmer.position().x, start.x);

    // Home from the end of that run, then play: from the title the run starts at the start place.
    const std::string again = endOfRunPanel();
    ASSERT_FALSE(again.empty());
    press(again + "Home");
    ASSERT_TRUE(named("StartMenu").activeInHierarchy());
    EXPECT_NEAR(swimmer.position().y, start.y, 0.01f) << "back at the start place on the title";
    press("PlayButton");
    EXPECT_TRUE(control.isAlive());
    EXPECT_NEAR(swimmer.position().y, start.y, 0.2f);
}

TEST_F(MainSceneTest, ASecondFingerPlaysAgainWhateverTheFirstDoes) {
    ASSERT_NO_FATAL_FAILURE(load());
    press("PlayButton");
    auto finger = [&](engine::PointerEvent::Kind kind, std::int64_t id, engine::Vec2 at) {
        if (kind == engine::PointerEvent::Kind::Down)
            rt().input().touchDown(engine::TouchSource::Finger, id);
        else
            rt().input().touchUp(engine::TouchSource::Finger, id);
        rt().input().pushPointer({kind, at, engine::TouchSource::Finger, id});
        frames(2);
    };
    using K = engine::PointerEvent::Kind;
    // The first finger holds the swimmer up through its death: the boats and junk at the surface end it.
    const engine::Vec2 water{960.0f, 800.0f};
    finger(K::Down, 1, water);
    struct Case {
        const char* what;
        bool firstLiftsMeanwhile;
    };
    for (const Case& k : {Case{"the first finger rests on the screen", false},
                          Case{"the first finger lifts while the second is on play again", true}}) {
        SCOPED_TRACE(k.what);
        const std::string panel = endOfRunPanel();
        ASSERT_FALSE(panel.empty());
        ASSERT_FALSE(GameManager::Instance->GamePlaying);
        const auto again = pressPoint(button(panel + "Replay"));
        ASSERT_TRUE(again.has_value());
        finger(K::Down, 2, *again);
        if (k.firstLiftsMeanwhile) finger(K::Up, 1, water);
        finger(K::Up, 2, *again);
        EXPECT_TRUE(GameManager::Instance->GamePlaying);
        EXPECT_TRUE(named("PlayMenu").activeInHierarchy());
    }
}

TEST_F(MainSceneTest, BothEndOfRunPanelsShowTheHighScoreAsTheStartScreenDoes) {
    rt().store().setInt("HighScore", 5000);
    ASSERT_NO_FATAL_FAILURE(load());
    const engine::SceneObject& startPlate = named("HighScorePlate");
    const engine::Text& startLabel = *named("HighScore").getComponent<engine::Text>();
    EXPECT_EQ(startLabel.text, "HIGHSCORE: 5000");
    // A run that ends with nothing touched: the air runs out, or something is in the way.
    auto playARun = [&] {
        press("PlayButton");
        for (int i = 0; i < 60 * 40 && !named("GameOverMenu").activeInHierarchy() &&
                        !named("HighScoreMenu").activeInHierarchy();
             ++i)
            frames(1);
    };
    struct End {
        const char* panel;
        int highScoreBefore;
    };
    for (const End& end : {End{"GameOverMenu", 5000}, End{"HighScoreMenu", 0}}) {
        SCOPED_TRACE(end.panel);
        rt().store().setInt("HighScore", end.highScoreBefore);
        GameManager::Instance->HighScore = end.highScoreBefore;
        playARun();
        ASSERT_TRUE(named(end.panel).activeInHierarchy());
        const int best = rt().store().getInt("HighScore", -1);
        EXPECT_EQ(best, std::max(end.highScoreBefore, GameManager::Instance->Score));
        const std::string name = std::string(end.panel) + "HighScore";
        const engine::Text& label = *named(name).getComponent<engine::Text>();
        EXPECT_EQ(label.text, "HIGHSCORE: " + std::to_string(best));
        // In the start screen's look: the same plate picture at the same size, the same text style.
        const engine::SceneObject& plate = named(name + "Plate");
        EXPECT_EQ(plate.getComponent<engine::Image>()->sprite,
                  startPlate.getComponent<engine::Image>()->sprite);
        EXPECT_EQ(rectOf(name + "Plate").size, rectOf("HighScorePlate").size);
        EXPECT_EQ(label.fontSize, startLabel.fontSize);
        EXPECT_EQ(label.color, startLabel.color);
        press(std::string(end.panel) + "Home");
    }
}
