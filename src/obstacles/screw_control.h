// screwControl: a ship's screw that spins at a constant rate whenever its segment is in play.
#pragma once

#include "engine/behaviour.h"
#include "engine/physics/body.h"

class screwControl : public engine::Behaviour {
public:
    float turnSpeed = 0.0f; // degrees per second (set in the scene)

    static void describe(engine::TypeBuilder<screwControl>& t);

protected:
    void onFirstFrame() override;
    void onEnable() override;

private:
    engine::RigidBody* rigidbodyComponent = nullptr; // its own body, taken before the first frame
};
