// CameraPosition: shifts the main camera sideways by the screen's aspect ratio, so narrower screens still
// show the swimmer with room ahead of it. Set before the first frame, and again whenever the aspect ratio
// changes (a phone's browser may start upright and be turned; a window may be resized): a fit kept from
// another shape leaves the world's edge in view.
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
    void onFrame() override;

private:
    void fit();

    engine::Camera* Cam = nullptr;
    float fittedAspect_ = 0.0f;
};
