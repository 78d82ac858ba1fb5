// The drawing buffer's pixels a CSS pixel gets in a phone's browser: min(devicePixelRatio, 2) to start,
// a forced ?dpr=N taken when it is a sane ratio, and a step down (1.5, then 1, never lower) when frames
// keep missing their budget for two seconds, never for stalls or single slow frames.
#include "platform/web/pixel_ratio_rule.h"

#include <gtest/gtest.h>

using platform::PixelRatioRule;

namespace {
// Shows frames `seconds` apart for that long; the ratios the rule dropped to on the way.
std::vector<double> run(PixelRatioRule& rule, double seconds, double spanSeconds) {
    std::vector<double> drops;
    for (double t = 0.0; t < spanSeconds; t += seconds) {
        if (rule.frameShown(seconds)) drops.push_back(rule.ratio());
    }
    return drops;
}
} // namespace

TEST(PixelRatioRule, StartsAtTheDeviceRatioCappedAtTwoOrAtASaneForcedOne) {
    struct Case {
        double device;
        std::optional<std::string> forced;
        double ratio;
        const char* reason;
        bool refused;
    };
    const Case cases[] = {
        {3.0, {}, 2.0, "cap", false},     {2.0, {}, 2.0, "device", false},
        {1.5, {}, 1.5, "device", false},  {1.0, {}, 1.0, "device", false},
        {0.0, {}, 1.0, "device", false},  {3.0, "1.5", 1.5, "forced", false},
        {1.0, "3", 3.0, "forced", false}, {3.0, "0.5", 0.5, "forced", false},
        {3.0, "abc", 2.0, "cap", true},   {3.0, "9", 2.0, "cap", true},
        {3.0, "", 2.0, "cap", true},      {3.0, "2x", 2.0, "cap", true},
        {3.0, "nan", 2.0, "cap", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.device) + " " + c.forced.value_or("(none)"));
        const PixelRatioRule rule(c.device, c.forced);
        EXPECT_EQ(rule.ratio(), c.ratio);
        EXPECT_EQ(rule.reason(), c.reason);
        EXPECT_EQ(rule.forced(), std::string(c.reason) == "forced");
        EXPECT_EQ(!rule.refused().empty(), c.refused) << rule.refused();
    }
}

TEST(PixelRatioRule, FramesThatKeepMissingTheirBudgetDropItAStepAtATimeNeverBelowOne) {
    PixelRatioRule rule(3.0, {});
    EXPECT_TRUE(run(rule, 1.0 / 60.0, 10.0).empty()) << "frames on time keep the ratio";
    EXPECT_EQ(run(rule, 1.0 / 30.0, 2.2), std::vector<double>{1.5}) << "two seconds of slow frames";
    EXPECT_EQ(rule.reason(), "slow frames");
    EXPECT_GE(rule.missedShare(), 0.5);
    EXPECT_EQ(run(rule, 1.0 / 30.0, 2.2), std::vector<double>{1.0});
    EXPECT_TRUE(run(rule, 1.0 / 10.0, 20.0).empty()) << "never below 1";
    EXPECT_EQ(rule.ratio(), 1.0);

    PixelRatioRule fromOneAndAHalf(1.5, {});
    EXPECT_EQ(run(fromOneAndAHalf, 1.0 / 30.0, 5.0), std::vector<double>{1.0});
    PixelRatioRule fromOne(1.0, {});
    EXPECT_TRUE(run(fromOne, 1.0 / 20.0, 10.0).empty());
    PixelRatioRule forced(3.0, "3");
    EXPECT_TRUE(run(forced, 1.0 / 20.0, 10.0).empty()) << "a forced ratio stays";
    EXPECT_EQ(forced.ratio(), 3.0);
}

TEST(PixelRatioRule, StallsSingleSlowFramesAndInterruptionsDoNotDropIt) {
    PixelRatioRule rule(2.0, {});
    // A slow frame in three, for long: under half the frames miss.
    for (int i = 0; i < 600; ++i) {
        EXPECT_FALSE(rule.frameShown(i % 3 == 0 ? 0.040 : 0.016));
    }
    // Stalls (a scene loading, the page hidden) are not slow frames, however many.
    for (int i = 0; i < 40; ++i) {
        EXPECT_FALSE(rule.frameShown(0.5));
    }
    // Slow frames cut into pieces under two seconds by interruptions never make a window.
    for (int piece = 0; piece < 10; ++piece) {
        rule.interrupt();
        for (int i = 0; i < 50; ++i)
            EXPECT_FALSE(rule.frameShown(0.035));
    }
    EXPECT_EQ(rule.ratio(), 2.0);
}
