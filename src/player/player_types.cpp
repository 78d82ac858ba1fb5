#include "core/game_types.h"

void registerPlayerTypes(engine::TypeRegistry& registry) {
    (void)registry;
}
