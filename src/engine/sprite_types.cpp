#include "engine/engine_types.h"

namespace engine {

void registerSpriteTypes(TypeRegistry& /*registry*/) {}

} // namespace engine
