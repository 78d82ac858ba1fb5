// ObstacleJellyfish: drifts mostly up or down, neither mirrored nor tilted; at the water surface it
// reverses its vertical motion.
#pragma once

#include "obstacles/obstacle_control.h"

class ObstacleJellyfish : public ObstacleControl {
public:
    static void describe(engine::TypeBuilder<ObstacleJellyfish>& t);

protected:
    void StartMovement() override;
    void SurfaceBehaviour() override;
    void enable() override;
    void start() override;
    void WaveBehaviour(engine::SceneObject* obj) override;

private:
    float movementMAX = 0.0f; // speed scale
};
