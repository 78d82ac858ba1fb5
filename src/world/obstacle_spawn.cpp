#include "world/obstacle_spawn.h"

void ObstacleSpawn::onFirstFrame() {
    const std::size_t count = object().childCount();
    Obstacles.assign(count, nullptr);
    for (std::size_t i = 0; i < count; ++i)
        Obstacles[i] = object().child(i);
    obstaclesBuilt = true;
    setAll(true);
}

// The first enabling comes before the first frame, when there is nothing to switch yet.
void ObstacleSpawn::onEnable() {
    if (obstaclesBuilt) setAll(true);
}

void ObstacleSpawn::onDisable() {
    if (obstaclesBuilt) setAll(false);
}

void ObstacleSpawn::setAll(bool active) {
    for (auto it = Obstacles.rbegin(); it != Obstacles.rend(); ++it)
        (*it)->setActive(active);
}
