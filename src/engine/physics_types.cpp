#include "engine/engine_types.h"

namespace engine {

void registerPhysicsTypes(TypeRegistry& /*registry*/) {}

} // namespace engine
