// ObstacleBoat: a motor boat crossing the surface towards -x at the boat speed. Each variant carries the
// collider and the obstacle's body; its first child is the boat's picture, with a body of its own, shown
// mirrored 3.25 units left of the variant's body.
#pragma once

#include "obstacles/obstacle_control.h"

class ObstacleBoat : public ObstacleControl {
public:
    static constexpr float kPictureShift = 3.25f; // world units left of the variant's body

    static void describe(engine::TypeBuilder<ObstacleBoat>& t);

protected:
    void StartMovement() override;
    void SurfaceBehaviour() override;
    void enable() override;
    void start() override;
    void WaveBehaviour(engine::SceneObject* obj) override;

private:
    engine::RigidBody& pictureBody() const;

    float BoatSpeed = 0.0f; // units per second
};
