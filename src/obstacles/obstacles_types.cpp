#include "core/game_types.h"

void registerObstacleTypes(engine::TypeRegistry& registry) {
    (void)registry;
}
