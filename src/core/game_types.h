// Registers every behaviour of the game with the scene-file type registry.
#pragma once

#include "engine/type_registry.h"

void registerGameTypes(engine::TypeRegistry& registry);

// One per folder; each registers its own behaviours.
void registerCoreTypes(engine::TypeRegistry& registry);
void registerPlayerTypes(engine::TypeRegistry& registry);
void registerWorldTypes(engine::TypeRegistry& registry);
void registerObstacleTypes(engine::TypeRegistry& registry);
void registerUiTypes(engine::TypeRegistry& registry);
void registerAudioTypes(engine::TypeRegistry& registry);
void registerShopTypes(engine::TypeRegistry& registry);
