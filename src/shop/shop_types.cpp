#include "core/game_types.h"

void registerShopTypes(engine::TypeRegistry& registry) {
    (void)registry;
}
