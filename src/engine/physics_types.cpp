/*
 * Enters the body and the two collider shapes in the type registry under their class names.
 */
#include "engine/engine_types.h"
#include "engine/physics_body.h"
#include "engine/physics_collider.h"

namespace engine {

void registerPhysicsTypes(TypeRegistry& registry) {
    registry.add<RigidBody>("RigidBody");
    registry.add<BoxCollider>("BoxCollider");
    registry.add<PolygonCollider>("PolygonCollider");
}

} // namespace engine
