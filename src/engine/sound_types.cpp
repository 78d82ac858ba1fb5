#include "engine/engine_types.h"

namespace engine {

void registerSoundTypes(TypeRegistry& /*registry*/) {}

} // namespace engine
