// What the background's moving pieces share: the world's velocity as read from the scene's conveyor, and a
// step of motion scaled by a parallax factor.
#pragma once

#include "engine/scene_object.h"

// (x, y) of the scene's SceneAdmin.movement; logs once, naming `who`, and leaves `out` as it is when the
// scene has none.
void readWorldVelocity(engine::Vec2& out, const engine::SceneObject& who);

// Moves by movement x fixed step x factor along the object's own axes, not in z.
void parallaxStep(engine::SceneObject& o, engine::Vec2 movement, float factor);
