// Touches as the game's fixed steps see them.
#include "engine/behaviour.h"
#include "engine/runtime.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

class TouchWatcher : public engine::Behaviour {
public:
    std::vector<int> seen;

protected:
    void onFixedStep() override { seen.push_back(input().touchCount()); }
};

TEST(InputTest, EveryHeldSourceCountsAndATapBetweenStepsIsSeenByOneStep) {
    engine::Runtime rt;
    auto& watcher = rt.createRoot("w").addComponent<TouchWatcher>();
    engine::Input& in = rt.input();
    using engine::TouchSource;

    in.touchDown(TouchSource::Finger, 7);
    in.touchDown(TouchSource::Finger, 8);
    in.touchDown(TouchSource::Mouse);
    in.touchDown(TouchSource::Key);
    in.touchDown(TouchSource::Key); // key repeat
    rt.frame(0.02);
    in.touchUp(TouchSource::Finger, 7);
    in.touchUp(TouchSource::Mouse);
    in.touchUp(TouchSource::Key);
    rt.frame(0.02);
    in.touchUp(TouchSource::Finger, 8);
    in.touchUp(TouchSource::Finger, 8); // a release of a source not held
    rt.frame(0.02);

    // A tap that starts and ends between two frames still pushes in the next fixed step, once; a frame
    // too short for a step keeps it for the step of the following frame.
    in.touchDown(TouchSource::Mouse);
    in.touchUp(TouchSource::Mouse);
    rt.frame(0.01);
    rt.frame(0.01);
    rt.frame(0.02);
    // The script's count works the same way.
    in.setTouchCount(2);
    rt.frame(0.02);
    in.setTouchCount(0);
    rt.frame(0.02);
    in.setTouchCount(1);
    in.setTouchCount(0);
    rt.frame(0.02);
    EXPECT_EQ(watcher.seen, (std::vector<int>{4, 1, 0, 1, 0, 2, 0, 1}));
}

} // namespace
