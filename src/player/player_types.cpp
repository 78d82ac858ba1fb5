/*
 * Enters the swimmer's three component types and the two obstacle triggers into the given
 * registry, each under a string equal to its class name.
 */
#include "core/game_types.h"
#include "player/bubble_control.h"
#include "player/player_animation.h"
#include "player/player_control.h"
#include "player/water_collider.h"
#include "player/wave_collider.h"

void registerPlayerTypes(engine::TypeRegistry& registry) {
    registry.add<PlayerControl>("PlayerControl");
    registry.add<BubbleControl>("BubbleControl");
    registry.add<PlayerAnimation>("PlayerAnimation");
    registry.add<WaterCollider>("WaterCollider");
    registry.add<WaveCollider>("WaveCollider");
}
