#include "core/game_types.h"

void registerWorldTypes(engine::TypeRegistry& registry) {
    (void)registry;
}
