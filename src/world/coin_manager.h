// coinManager: a coin holder. Shows one of its coin sets (its children), drawn at random, each time it is
// enabled, and hides them all when it is disabled.
#pragma once

#include "engine/behaviour.h"

#include <vector>

class coinManager : public engine::Behaviour {
protected:
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;

private:
    std::vector<engine::SceneObject*> CoinSets;
};
