// ObstacleFloating: junk that drifts and spins at random. One that may surface rises through the water
// surface and, once a wave catches it, bobs: its velocity flips every 0.2 real seconds until its segment is
// retired. One that may not is held below: at the surface its rise is damped and turned back.
#pragma once

#include "obstacles/obstacle_control.h"

class ObstacleFloating : public ObstacleControl {
public:
    bool SurfacePossible = false; // may rise to the surface and ride waves (set in the scene)
    float surfacespeed = 0.0f;    // units per second: copy of the conveyor's, taken before the first frame

    static constexpr float kSwingSeconds = 0.2f; // real seconds between two reversals of the bobbing

    static void describe(engine::TypeBuilder<ObstacleFloating>& t);

protected:
    void StartMovement() override;
    void SurfaceBehaviour() override;
    void enable() override;
    void start() override;
    void WaveBehaviour(engine::SceneObject* obj) override;

private:
    engine::Routine WaveMovement();

    bool isSurface = false; // a wave has caught it during the current enabling
};
