// ObstacleGround: lies on the sea floor and does not move of its own accord; the base still shows one
// variant per enabling and gives it a zero velocity when its motion would start.
#pragma once

#include "obstacles/obstacle_control.h"

class ObstacleGround : public ObstacleControl {
public:
    static void describe(engine::TypeBuilder<ObstacleGround>& t);

protected:
    void StartMovement() override {}
    void SurfaceBehaviour() override {}
    void enable() override {}
    void start() override {}
    void WaveBehaviour(engine::SceneObject*) override {}
};
