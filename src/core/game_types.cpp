/*
 * Registers the game's types for scene files: the engine's first, then each folder's.
 * "GameManager" doubles as the mark of an earlier call, so registerCoreTypes must keep adding it
 * under that name.
 */
#include "core/game_types.h"

#include "core/game_manager.h"
#include "engine/engine_types.h"

void registerGameTypes(engine::TypeRegistry& registry) {
    if (registry.find("GameManager") != nullptr) return; // once per process
    engine::registerEngineTypes(registry);
    registerCoreTypes(registry);
    registerPlayerTypes(registry);
    registerWorldTypes(registry);
    registerObstacleTypes(registry);
    registerUiTypes(registry);
    registerAudioTypes(registry);
    registerShopTypes(registry);
}

void registerCoreTypes(engine::TypeRegistry& registry) {
    registry.add<GameManager>("GameManager");
}
