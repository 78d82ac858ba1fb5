// The autopilot: a simple, honest player. On the menus it presses play (and play again after a run);
// in a run it looks only at what a player sees: the swimmer's depth, the air bar and the obstacles
// ahead, and holds or releases the touch to steer between them and up to the surface for air.
// Its clumsy style is a new player's first tries: it pays no heed to what comes, holds only once the air
// bar turns red and until it is full again, and does both a beat (0.3 s) late.
#pragma once

#include "engine/math.h"

#include <vector>

namespace engine {
class Runtime;
class SceneObject;
class SpriteRenderer;
class Image;
} // namespace engine

// The clumsy style's hand: up once the air bar is red, until it is full again, each change a beat after the
// bar said so.
class ClumsyHand {
public:
    static constexpr double kDelay = 0.3; // seconds between seeing and doing

    // Whether it holds the touch now, given the bar's share of air and the real time in seconds.
    bool hold(float air, double now);

private:
    bool holding_ = false;
    double changeSeen_ = -1.0; // when it saw that it should change its hold (-1: it need not)
};

class Autopilot {
public:
    enum class Style { Skilled, Clumsy };
    explicit Autopilot(Style style = Style::Skilled) : style_(style) {}

    // Sets the touches (and clicks menu buttons) for the coming frame.
    void beforeFrame(engine::Runtime& runtime);

    // How long a player waits on a menu before pressing, in frames.
    static constexpr int kMenuPause = 45;

private:
    void findParts(engine::Runtime& runtime);
    float chooseDepth(float y, float x, float air);

    Style style_ = Style::Skilled;
    ClumsyHand clumsy_;

    bool found_ = false;
    engine::SceneObject* swimmer_ = nullptr;
    const engine::Image* airBar_ = nullptr;
    std::vector<const engine::SpriteRenderer*> obstacles_; // every look that kills, found once
    struct Seen {
        float minX, minY, maxX, maxY;
    };
    std::vector<Seen> ahead_;                          // this frame's obstacles in view ahead; reused
    std::vector<const engine::SpriteRenderer*> coins_; // every coin's picture, found once
    std::vector<float> coinHeights_;                   // this frame's coins just ahead; reused
    int menuFrames_ = 0;                               // frames the menu shown now has been up
    const engine::SceneObject* screen_ = nullptr;      // that menu's panel
    float target_ = 0.0f;
    bool holding_ = false;
};
