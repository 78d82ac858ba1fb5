/*
 * Enters the obstacle kinds and the pollution props in the engine's type registry, each class
 * under a string of its own.
 */
#include "core/game_types.h"
#include "obstacles/obstacle_boat.h"
#include "obstacles/obstacle_fish.h"
#include "obstacles/obstacle_floating.h"
#include "obstacles/obstacle_ground.h"
#include "obstacles/obstacle_jellyfish.h"
#include "obstacles/obstacle_sailing_boat.h"
#include "obstacles/oil_transform.h"
#include "obstacles/screw_control.h"
#include "obstacles/steine_color.h"

// ObstacleControl itself is abstract: scenes name one of its kinds.
void registerObstacleTypes(engine::TypeRegistry& registry) {
    // Scenes refer to the string, not the C++ class: renaming a class leaves them working, while
    // changing a string breaks every scene that uses it.
    registry.add<ObstacleFish>("ObstacleFish");
    registry.add<ObstacleJellyfish>("ObstacleJellyfish");
    registry.add<ObstacleBoat>("ObstacleBoat");
    registry.add<ObstacleSailingBoat>("ObstacleSailingBoat");
    registry.add<ObstacleFloating>("ObstacleFloating");
    registry.add<ObstacleGround>("ObstacleGround");
    registry.add<screwControl>("screwControl");
    registry.add<oilTransform>("oilTransform");
    registry.add<SteineColor>("SteineColor");
}
