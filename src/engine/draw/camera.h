// The orthographic camera: where the view is centred and how much of the world it shows.
#pragma once

#include "engine/component.h"
#include "engine/draw/list.h"
#include "engine/type_registry.h"

namespace engine {

class Camera : public Component {
public:
    float orthographicSize = 5.0f; // half the view height, world units
    Color background{0.33f, 0.72f, 0.86f, 1.0f};

    // Width over height of the view the game is shown in (from the runtime's view size).
    float aspect() const;
    CameraView view() const;

    static void describe(TypeBuilder<Camera>& type);
};

} // namespace engine
