#include "core/game_types.h"

void registerUiTypes(engine::TypeRegistry& registry) {
    (void)registry;
}
