// Registers the engine's own scene-file components (bodies, colliders, sprites, widgets, sources, ...).
#pragma once

#include "engine/type_registry.h"

namespace engine {

void registerEngineTypes(TypeRegistry& registry);

// One per subsystem, each defined in that subsystem's own source.
void registerCameraTypes(TypeRegistry& registry);
void registerPhysicsTypes(TypeRegistry& registry);
void registerAnimationTypes(TypeRegistry& registry);
void registerSpriteTypes(TypeRegistry& registry);
void registerWidgetTypes(TypeRegistry& registry);
void registerSoundTypes(TypeRegistry& registry);

} // namespace engine
