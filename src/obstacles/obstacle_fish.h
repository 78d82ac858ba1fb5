// ObstacleFish: swims in a random direction with its picture mirrored and tilted along its path; at the
// water surface it bounces down and turns its tilt over 100 steps of real time.
#pragma once

#include "obstacles/obstacle_control.h"

class ObstacleFish : public ObstacleControl {
public:
    static void describe(engine::TypeBuilder<ObstacleFish>& t);

protected:
    void StartMovement() override;
    void SurfaceBehaviour() override;
    void enable() override;
    void start() override;
    void WaveBehaviour(engine::SceneObject* obj) override;

private:
    engine::Routine Rotate(float angleNew);
    void setTilt(float degrees);

    float movementMAX = 0.0f; // upper speed scale
    float movementMIN = 0.0f; // lower speed scale
    float angleOld = 0.0f;    // degrees about z: the shown variant's current tilt
    int angleStep = 0;        // steps in which a turn is made
};
