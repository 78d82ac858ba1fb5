// The autopilot's clumsy style, a new player's first tries: it holds only once the air bar is red and until
// it is full again, and each change comes a beat (0.3 s) after the bar showed it.
#include "app/autopilot.h"

#include <gtest/gtest.h>

TEST(ClumsyHand, GoesUpOnlyOnceTheBarIsRedAndLetsGoOnceItIsFullEachABeatLate) {
    struct Moment {
        double t;   // real seconds
        float air;  // the bar's share
        bool holds; // what the hand does then
    };
    const Moment moments[] = {
        {0.0, 1.0f, false},
        {1.0, 0.5f, false},
        {2.0, 0.31f, false},
        {2.1, 0.29f, false}, // red: seen now, done a beat later
        {2.3, 0.28f, false},
        {2.4, 0.27f, true}, // 0.3 s after it turned red
        {3.0, 0.6f, true},
        {3.5, 0.998f, true}, // rising and breathing, not yet full
        {3.6, 1.0f, true},
        {3.85, 1.0f, true}, // full: it lets go a beat later
        {3.9, 1.0f, false},
        {5.0, 0.5f, false},
        // A change it takes back within the beat is never done.
        {6.0, 0.29f, false},
        {6.2, 0.31f, false},
        {6.4, 0.31f, false},
        {6.6, 0.29f, false},
        {6.8, 0.28f, false},
        {6.9, 0.28f, true},
    };
    ClumsyHand hand;
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.t);
        EXPECT_EQ(hand.hold(m.air, m.t), m.holds);
    }
}
