// ObstacleSailingBoat: a sailing boat crossing the surface towards -x at the boat speed; its picture
// faces -x already and is never mirrored.
#pragma once

#include "obstacles/obstacle_control.h"

class ObstacleSailingBoat : public ObstacleControl {
public:
    static void describe(engine::TypeBuilder<ObstacleSailingBoat>& t);

protected:
    void StartMovement() override;
    void SurfaceBehaviour() override;
    void enable() override;
    void start() override;
    void WaveBehaviour(engine::SceneObject* obj) override;

private:
    float BoatSpeed = 0.0f; // units per second
};
