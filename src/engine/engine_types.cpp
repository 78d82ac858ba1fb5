/*
 * Adds every subsystem's component types to one registry, taking an already known "Camera" as
 * proof that all were added.
 */
#include "engine/engine_types.h"

namespace engine {

void registerEngineTypes(TypeRegistry& registry) {
    if (registry.find("Camera") != nullptr) return; // once per process
    registerCameraTypes(registry);
    registerPhysicsTypes(registry);
    registerAnimationTypes(registry);
    registerSpriteTypes(registry);
    registerWidgetTypes(registry);
    registerSoundTypes(registry);
}

} // namespace engine
