// SceneControl: one scene segment's own motion. Takes the world's velocity from the conveyor whenever it is
// enabled and moves the segment by it in every fixed step.
#pragma once

#include "engine/behaviour.h"

class SceneControl : public engine::Behaviour {
public:
    engine::Vec3 movement{}; // units per second, along the segment's own axes

    void ResetPosition();
    void Stop();

    static void describe(engine::TypeBuilder<SceneControl>& t);

protected:
    void onEnable() override;
    void onFirstFrame() override;
    void onFixedStep() override;

private:
    void takeMovement();
};
