/*
 * Fits the camera at the first frame, then compares aspect ratios each frame and refits only on a
 * change.
 */
#include "ui/camera_position.h"

void CameraPosition::describe(engine::TypeBuilder<CameraPosition>& t) {
    t.check([](const CameraPosition& c, engine::Validation& v) {
        v.requireComponent<engine::Camera>(c.object(), "Camera", "the camera it moves");
    });
}

float CameraPosition::xFor(float aspect) {
    // An aspect of 1.5 gives 0.3 * -8 - 0.5 = -2.9; just below 1.8 gives about -0.5, so x jumps
    // there.
    return aspect < kWideAspect ? (kWideAspect - aspect) * -8.0f - 0.5f : 0.0f;
}

void CameraPosition::onFirstFrame() {
    Cam = object().getComponent<engine::Camera>();
    fit();
}

void CameraPosition::onFrame() {
    if (Cam != nullptr && Cam->aspect() != fittedAspect_) fit();
}

void CameraPosition::fit() {
    fittedAspect_ = Cam->aspect();
    engine::Vec3 p = object().position();
    p.x = 0.0f;
    object().setPosition(p);
    p.x = xFor(fittedAspect_);
    object().setPosition(p);
}
