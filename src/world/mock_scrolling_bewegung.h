// MockScrollingBewegung: a one-off piece of scenery that leaves with the first run and switches itself off
// for good once it is past x = -50.
#pragma once

#include "engine/behaviour.h"

class MockScrollingBewegung : public engine::Behaviour {
public:
    static constexpr float kGoneBelowX = -50.0f;

    float parallaxFactor = 0.0f;

    void StartMovement();

    static void describe(engine::TypeBuilder<MockScrollingBewegung>& t);

protected:
    void onFirstFrame() override;
    void onFixedStep() override;

private:
    engine::Vec2 movement{}; // units per second, before the factor
};
