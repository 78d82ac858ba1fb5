#include "world/coin_manager.h"

#include "engine/random.h"

void coinManager::onCreate() {
    const std::size_t count = object().childCount();
    CoinSets.assign(count, nullptr);
    for (std::size_t i = 0; i < count; ++i) {
        CoinSets[i] = object().child(i);
        CoinSets[i]->setActive(false);
    }
}

void coinManager::onEnable() {
    if (CoinSets.empty()) return; // a holder without sets shows nothing
    // The full count as the exclusive bound: every set can be drawn, the last one too.
    const int a = random().range(0, static_cast<int>(CoinSets.size()));
    CoinSets[static_cast<std::size_t>(a)]->setActive(true);
}

void coinManager::onDisable() {
    for (engine::SceneObject* set : CoinSets)
        set->setActive(false);
}
