#include "engine/engine_types.h"

namespace engine {

void registerAnimationTypes(TypeRegistry& /*registry*/) {}

} // namespace engine
