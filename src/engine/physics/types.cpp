/*
 * Registers the three physics components under the type names that scene files use for them.
 */
#include "engine/engine_types.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"

namespace engine {

void registerPhysicsTypes(TypeRegistry& registry) {
    registry.add<RigidBody>("RigidBody");
    registry.add<BoxCollider>("BoxCollider");
    registry.add<PolygonCollider>("PolygonCollider");
}

} // namespace engine
