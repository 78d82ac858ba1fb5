#include "engine/engine_types.h"

namespace engine {

void registerWidgetTypes(TypeRegistry& /*registry*/) {}

} // namespace engine
