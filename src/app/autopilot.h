// The autopilot: a simple, honest player. On the menus it presses play (and play again after a run);
// in a run it looks only at what a player sees: the swimmer's depth, the air bar and the obstacles
// ahead, and holds or releases the touch to steer between them and up to the surface for air.
#pragma once

#include <vector>

#include "engine/math.h"

namespace engine {
class Runtime;
class SceneObject;
class SpriteRenderer;
class Image;
} // namespace engine

class Autopilot {
public:
    // Sets the touches (and clicks menu buttons) for the coming frame.
    void beforeFrame(engine::Runtime& runtime);

    // How long a player waits on a menu before pressing, in frames.
    static constexpr int kMenuPause = 45;

private:
    void findParts(engine::Runtime& runtime);
    float chooseDepth(float y, float x, float air);

    bool found_ = false;
    engine::SceneObject* swimmer_ = nullptr;
    const engine::Image* airBar_ = nullptr;
    std::vector<const engine::SpriteRenderer*> obstacles_; // every look that kills, found once
    struct Seen {
        float minX, minY, maxX, maxY;
    };
    std::vector<Seen> ahead_; // this frame's obstacles in view ahead; reused
    std::vector<const engine::SpriteRenderer*> coins_; // every coin's picture, found once
    std::vector<float> coinHeights_;                    // this frame's coins just ahead; reused
    int menuFrames_ = 0;
    float target_ = 0.0f;
    bool holding_ = false;
};
