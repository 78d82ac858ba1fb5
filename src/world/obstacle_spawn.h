// ObstacleSpawn: a spawn point. Switches all of its obstacles (its children) on each time it is enabled and
// off each time it is disabled, so every obstacle re-arms when its segment comes back into play.
#pragma once

#include "engine/behaviour.h"

#include <vector>

class ObstacleSpawn : public engine::Behaviour {
protected:
    void onEnable() override;
    void onDisable() override;
    void onFirstFrame() override;

private:
    void setAll(bool active);

    std::vector<engine::SceneObject*> Obstacles;
    bool obstaclesBuilt = false;
};
