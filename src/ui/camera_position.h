// CameraPosition: shifts the main camera sideways once, by the screen's aspect ratio, so narrower
// screens still show the swimmer with room ahead of it.
#pragma once

#include "engine/behaviour.h"
#include "engine/draw/camera.h"

class CameraPosition : public engine::Behaviour {
public:
    static constexpr float kWideAspect = 1.8f; // at this width over height and wider the camera stays at 0

    // The x position for a camera of that aspect ratio.
    static float xFor(float aspect);

    static void describe(engine::TypeBuilder<CameraPosition>& t);

protected:
    void onFirstFrame() override;

private:
    engine::Camera* Cam = nullptr;
};
