// SceneControl: one scene segment's own motion. Takes the world's velocity from the conveyor whenever it is
// enabled and moves the segment by it in every fixed step. The segment is a carrier (a kinematic body of its
// own, engine/physics/body.h): its coins' colliders are that body's shapes and its obstacles' bodies ride
// on it, so the physics world moves one body by velocity each step instead of teleporting every shape.
#pragma once

#include "engine/behaviour.h"

class SceneControl : public engine::Behaviour {
public:
    engine::Vec3 movement{}; // units per second, along the segment's own axes

    void ResetPosition();
    void Stop();

    static void describe(engine::TypeBuilder<SceneControl>& t);

protected:
    void onCreate() override;
    void onEnable() override;
    void onFirstFrame() override;
    void onFixedStep() override;

private:
    void takeMovement();
};
