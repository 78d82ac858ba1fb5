// ScrollingBewegung: one tile of a parallax strip. Moves at the world's velocity times its strip's factor
// while a run plays; a wave tile halves its speed at each stop instead of stopping.
#pragma once

#include "engine/behaviour.h"

class ScrollingBewegung : public engine::Behaviour {
public:
    bool isWave = false;

    void StartMoving();
    void StopMoving();

    static void describe(engine::TypeBuilder<ScrollingBewegung>& t);

protected:
    void onFirstFrame() override;
    void onFixedStep() override;

private:
    engine::Vec2 movement{};     // units per second, before the strip's factor
    float parallaxFactor = 0.0f; // copied from the parent strip
};
