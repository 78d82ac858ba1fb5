/*
 * Binds eight classes of the world to the name strings under which the type registry holds them;
 * each string repeats its class's spelling exactly, down to the lower-case first letter of
 * coinManager.
 */
#include "core/game_types.h"
#include "world/coin_control.h"
#include "world/coin_manager.h"
#include "world/mock_scrolling_bewegung.h"
#include "world/obstacle_spawn.h"
#include "world/scene_admin.h"
#include "world/scene_control.h"
#include "world/scrolling.h"
#include "world/scrolling_bewegung.h"

void registerWorldTypes(engine::TypeRegistry& registry) {
    registry.add<SceneAdmin>("SceneAdmin");
    registry.add<SceneControl>("SceneControl");
    registry.add<Scrolling>("Scrolling");
    registry.add<ScrollingBewegung>("ScrollingBewegung");
    registry.add<MockScrollingBewegung>("MockScrollingBewegung");
    registry.add<CoinControl>("CoinControl");
    registry.add<coinManager>("coinManager");
    registry.add<ObstacleSpawn>("ObstacleSpawn");
}
