/*
 * Adds Animator to the registry under its scene file "type" name.
 */
#include "engine/draw/animator.h"
#include "engine/engine_types.h"

namespace engine {

void registerAnimationTypes(TypeRegistry& registry) {
    registry.add<Animator>("Animator");
}

} // namespace engine
