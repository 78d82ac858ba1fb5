/*
 * Builds the view a camera shows from its object's position and its own fields, taking the aspect
 * from the runtime's view size on each call.
 */
#include "engine/draw/camera.h"

#include "engine/engine_types.h"
#include "engine/runtime.h"

namespace engine {

float Camera::aspect() const {
    const Vec2 size = Runtime::current().viewSize();
    // A view without height would divide by zero, so 16:9 is used until it has one.
    return size.y > 0.0f ? size.x / size.y : 16.0f / 9.0f;
}

CameraView Camera::view() const {
    const Vec3 p = object().position();
    return CameraView{.center = {p.x, p.y},
                      .orthographicSize = orthographicSize,
                      .aspect = aspect(),
                      .background = background};
}

void Camera::describe(TypeBuilder<Camera>& type) {
    type.field("orthographicSize", &Camera::orthographicSize, {.min = 0.01})
        .field("background", &Camera::background);
}

void registerCameraTypes(TypeRegistry& registry) {
    registry.add<Camera>("Camera");
}

} // namespace engine
