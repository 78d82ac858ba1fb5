// The resume countdown in real time, the hue cycle and the opacity pulse.
#include "engine/ui/image.h"
#include "ui/ui_fixture.h"

#include <algorithm>
#include <set>

using ui_test::MenuTest;

namespace {
int countOf(const std::vector<std::string>& records, const std::string& what) {
    return static_cast<int>(std::count(records.begin(), records.end(), what));
}
} // namespace

TEST_F(MenuTest, TheCountdownShows321InRealTimeThenLetsTheRunGoOn) {
    load();
    game().StartGame();
    menu().LoadPauseMenu();
    auto& label = *find("Count").getComponent<engine::Text>();

    for (int resume = 0; resume < 2; ++resume) {
        SCOPED_TRACE(resume == 0 ? "first resume" : "second resume");
        trace.clear();
        menu().Resume();
        EXPECT_EQ(label.text, "3");
        std::set<std::string> seen{label.text};
        // Frames of 0.1 real seconds at time scale 0: the number changes every 0.8 s, and no fixed step runs.
        const auto stepsBefore = rt().fixedStepCount();
        for (int frame = 1; frame <= 23; ++frame) {
            rt().frame(0.1);
            EXPECT_EQ(label.text, frame < 8 ? "3" : frame < 16 ? "2" : "1") << "frame " << frame;
            seen.insert(label.text);
            EXPECT_EQ(rt().clock().timeScale(), 0.0f);
        }
        EXPECT_EQ(rt().fixedStepCount(), stepsBefore);
        rt().frame(0.1); // 2.4 real seconds after the resume
        EXPECT_EQ(rt().clock().timeScale(), 1.0f);
        EXPECT_FALSE(find("Countdown").activeSelf());
        EXPECT_FALSE(label.object().activeSelf());
        EXPECT_FLOAT_EQ(themeVolume(), 0.3f);
        EXPECT_EQ(seen, (std::set<std::string>{"3", "2", "1"}));
        EXPECT_EQ(countOf(ui_test::flow(trace), "play Beep"), 3);
        menu().LoadPauseMenu();
    }

    // With the sound toggle off the beeps are silent; the count and the music level still change.
    audio().SetSound(false);
    trace.clear();
    menu().Resume();
    frames(24, 0.1);
    EXPECT_EQ(countOf(ui_test::flow(trace), "play Beep"), 0);
    EXPECT_EQ(rt().clock().timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(themeVolume(), 0.3f);
}

TEST_F(MenuTest, APauseDuringTheCountdownHoldsUntilTheNextResumeCountsAFull321) {
    load();
    click("LoadPlayMenu");
    click("LoadPauseMenu");
    click("Resume");
    auto& label = *find("Count").getComponent<engine::Text>();
    frames(10, 0.1);
    ASSERT_EQ(label.text, "2");

    click("LoadPauseMenu"); // the pause button, under the count
    EXPECT_EQ(shown(), (std::vector<std::string>{"PauseMenu", "PlayMenu"}));
    EXPECT_FALSE(label.object().activeSelf());
    const auto stepsBefore = rt().fixedStepCount();
    frames(40, 0.1); // long past the end of the count that was cut off
    EXPECT_EQ(rt().clock().timeScale(), 0.0f);
    EXPECT_EQ(rt().fixedStepCount(), stepsBefore) << "nothing moves behind the pause panel";

    trace.clear();
    click("Resume");
    EXPECT_EQ(label.text, "3");
    frames(23, 0.1);
    EXPECT_EQ(rt().clock().timeScale(), 0.0f);
    EXPECT_EQ(rt().fixedStepCount(), stepsBefore);
    frames(1, 0.1);
    EXPECT_EQ(rt().clock().timeScale(), 1.0f);
    EXPECT_EQ(countOf(ui_test::flow(trace), "play Beep"), 3);
}

TEST_F(MenuTest, TheHueCyclesInRealTimeAndGoesOnFromWhereItWas) {
    load(
        R"({"name": "Ring", "components": [{"type": "UiRect"}, {"type": "Image"}, {"type": "ChangeColor"}]})");
    auto& image = *find("Ring").getComponent<engine::Image>();
    const engine::Color start = engine::hsvToRgb(0.0f, 0.5f, 1.0f);
    rt().clock().setTimeScale(0.0f); // real-time waits go on at time scale 0

    // The cycle has 201 hues, 0.1 real seconds each; half way round is cyan.
    std::vector<engine::Color> colours;
    for (int i = 0; i < 202; ++i) {
        colours.push_back(image.color);
        rt().frame(0.1);
    }
    EXPECT_EQ(colours[0], start);
    EXPECT_NEAR(colours[100].r, 0.5f, 1e-3);
    EXPECT_NEAR(colours[100].g, 1.0f, 1e-3);
    EXPECT_NEAR(colours[100].b, 1.0f, 1e-3);
    for (int i = 1; i < 201; ++i)
        EXPECT_NE(colours[i], colours[i - 1]) << "step " << i;
    EXPECT_NE(colours[200], start);
    EXPECT_EQ(colours[201], start);

    // Hidden and shown again, it goes on from the hue it had reached instead of starting over.
    frames(50, 0.1);
    const engine::Color reached = image.color;
    find("StartMenu").setActive(false);
    frames(10, 0.1);
    EXPECT_EQ(image.color, reached);
    find("StartMenu").setActive(true);
    EXPECT_NE(image.color, start);
    EXPECT_NE(image.color, reached);
}

TEST_F(MenuTest, ThePulseClimbsTo07AndDipsJustBelowZeroEvery30Steps) {
    load(
        R"({"name": "Glow", "components": [{"type": "UiRect"}, {"type": "Image"}, {"type": "transparencyShift"}]})");
    auto& image = *find("Glow").getComponent<engine::Image>();
    std::vector<float> alpha;
    for (int i = 0; i < 120; ++i) {
        steps(1);
        alpha.push_back(image.color.a);
        EXPECT_EQ(image.color.r, 1.0f);
    }
    // The first step shows 0 (the step that loaded the scene showed 0 too), the 15th about 0.7.
    EXPECT_NEAR(alpha[0], 0.05f, 1e-6);
    EXPECT_NEAR(alpha[13], 0.7f, 1e-6);
    EXPECT_LE(*std::max_element(alpha.begin(), alpha.end()), 0.7000001f);
    const float lowest = *std::min_element(alpha.begin(), alpha.end());
    EXPECT_NEAR(lowest, -0.05f, 1e-5);
    for (int i = 30; i < 120; ++i)
        EXPECT_NEAR(alpha[i], alpha[i - 30], 1e-6) << "step " << i;
    // A negative opacity draws as transparent.
    engine::DrawList list;
    image.color.a = lowest;
    image.collectDraw(list);
    EXPECT_EQ(list.commands().back().color.a, 0.0f);

    // At time scale 0 there are no fixed steps, so the pulse stands still.
    const float now = image.color.a;
    rt().clock().setTimeScale(0.0f);
    frames(20);
    EXPECT_EQ(image.color.a, now);
}
