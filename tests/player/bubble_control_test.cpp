// The air supply: its step numbers under water and at the surface, the bar's colours and sounds, the
// fade, and how death and a new run stop and restart it.
#include "player/swimmer_scene.h"
#include "support/event_access.h"

#include <string>
#include <vector>

TEST_ALLOW_RAISE(engine::Event<PlayerControl>)

namespace {

using swimmer_scene::SwimmerTest;
using test_support::raise;

class AirTest : public SwimmerTest {
protected:
    void SetUp() override {
        load();
        trace = std::make_unique<TraceCapture>(rt());
    }
    std::size_t raised(const char* eventName) {
        std::size_t n = 0;
        for (const auto& r : trace->records("event"))
            n += r["name"] == eventName ? 1 : 0;
        return n;
    }
    std::size_t played(const std::string& what) {
        std::size_t n = 0;
        for (const auto& s : trace->sounds())
            n += s == what ? 1 : 0;
        return n;
    }
    // Under water from full air, without the swimmer in the way (it stays far from the surface).
    std::unique_ptr<TraceCapture> trace;
};

TEST_F(AirTest, UnderWaterTheBarTurnsRedAtStep51AndTheAirRunsOutAtStep73) {
    struct Row {
        int step;
        float air;
        bool red;
        const char* note;
    };
    const Row rows[] = {
        {1, 4930.0f, false, "drains 70 from the first step"},
        {50, 1500.0f, false, "a fill of exactly 0.3 is not red"},
        {51, 1430.0f, true, "below 0.3"},
        {71, 30.0f, true, "the least positive amount"},
        {72, 0.0f, true, "clamped"},
    };
    int at = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.note);
        steps(r.step - at);
        at = r.step;
        EXPECT_FLOAT_EQ(air->air(), r.air);
        EXPECT_FLOAT_EQ(bar->fillAmount, r.air / 5000.0f);
        EXPECT_EQ(air->red(), r.red);
        EXPECT_EQ(alarm->activeSelf(), r.red);
        EXPECT_EQ(bar->color, r.red ? BubbleControl::kRed : BubbleControl::kWhite);
        EXPECT_EQ(played("play alarm"), r.red ? 1u : 0u);
        EXPECT_EQ(raised("BubbleControl.OnSuffocate"), 0u);
    }
    steps(1);
    EXPECT_EQ(raised("BubbleControl.OnSuffocate"), 1u);
    EXPECT_GE(played("stop alarm"), 1u);
}

TEST_F(AirTest, AtTheSurfaceFrom30TheAirIsFullAfter14StepsAndCompletesOncePerStay) {
    steps(71);
    ASSERT_FLOAT_EQ(air->air(), 30.0f);
    raise(PlayerControl::EnterSurface);
    EXPECT_EQ(played("play breathe"), 1u);
    steps(3);
    EXPECT_TRUE(air->red()); // 30 + 3 x 380 = 1170: still below 30 %
    steps(1);
    EXPECT_FALSE(air->red()) << "1550 air units: white again";
    EXPECT_FALSE(alarm->activeSelf());
    EXPECT_EQ(bar->color, BubbleControl::kWhite);
    EXPECT_EQ(played("stop alarm"), 1u);
    steps(9);
    EXPECT_FLOAT_EQ(air->air(), 30.0f + 13 * 380.0f);
    EXPECT_EQ(played("play bubbleComplete"), 0u);
    steps(1);
    EXPECT_FLOAT_EQ(air->air(), 5000.0f);
    EXPECT_EQ(bar->color, BubbleControl::kGreen);
    EXPECT_EQ(played("play bubbleComplete"), 1u);
    EXPECT_EQ(played("stop breathe"), 1u);
    steps(50);
    EXPECT_EQ(played("play bubbleComplete"), 1u) << "once per stay";

    // Leaving fades green to white over about a hundred frames (short ones here, so the air lasts); back
    // again completes again.
    raise(PlayerControl::LeaveSurface);
    frames(2, 0.002);
    EXPECT_NE(bar->color, BubbleControl::kGreen);
    EXPECT_NE(bar->color, BubbleControl::kWhite);
    frames(110, 0.002);
    EXPECT_NEAR(bar->color.r, 1.0f, 1e-5);
    EXPECT_NEAR(bar->color.b, 1.0f, 1e-5);
    EXPECT_EQ(rt().routineCount(), 0u);
    raise(PlayerControl::EnterSurface);
    steps(10);
    EXPECT_EQ(played("play bubbleComplete"), 2u);
}

TEST_F(AirTest, LeavingBeforeTheAirIsFullStartsNoFadeAndAFadeStopsWhenTheAirIsFullAgain) {
    steps(10);
    raise(PlayerControl::EnterSurface);
    steps(1);
    raise(PlayerControl::LeaveSurface);
    EXPECT_EQ(rt().routineCount(), 0u);

    raise(PlayerControl::EnterSurface);
    steps(5);
    ASSERT_EQ(bar->color, BubbleControl::kGreen);
    raise(PlayerControl::LeaveSurface);
    frames(20, 0.002);
    raise(PlayerControl::EnterSurface); // back during the fade: the bar turns green when full and stays so
    steps(3);
    EXPECT_EQ(bar->color, BubbleControl::kGreen);
    frames(120, 0.002);
    EXPECT_EQ(bar->color, BubbleControl::kGreen);
}

TEST_F(AirTest, DeathFreezesTheBarAndANewRunStartsFull) {
    steps(60);
    const float fill = bar->fillAmount;
    const engine::Color colour = bar->color;
    air->Stop(); // what the swimmer's death reaches
    steps(100);
    EXPECT_FLOAT_EQ(bar->fillAmount, fill);
    EXPECT_EQ(bar->color, colour);
    EXPECT_EQ(raised("BubbleControl.OnSuffocate"), 0u);

    // The bar was red: the new run's first step under water brings it back in line.
    air->Reset();
    EXPECT_FLOAT_EQ(air->air(), 5000.0f);
    EXPECT_EQ(bar->color, BubbleControl::kWhite);
    EXPECT_TRUE(air->red());
    steps(1);
    EXPECT_FALSE(air->red());
    EXPECT_FALSE(alarm->activeSelf());
}

TEST_F(AirTest, ReachingTheSurfaceJustAfterTheAirRanOutDoesNotSaveTheSwimmer) {
    steps(72);
    ASSERT_FLOAT_EQ(air->air(), 0.0f);
    raise(PlayerControl::EnterSurface);
    steps(1);
    EXPECT_EQ(raised("BubbleControl.OnSuffocate"), 1u);
}

} // namespace
