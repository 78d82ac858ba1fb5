/*
 * Keeps the leaf shop's bought flags in memory and in the settings store, loading them on creation
 * and writing both together on each purchase and reset. Purchases arrive through
 * BuyButtonScript::OnBuy and resets through GameManager::OnReset, while buttons, labels and the
 * leaf ring read the results by direct calls. While one live instance holds Instance, a further
 * one neither loads nor subscribes.
 */
#include "shop/obstacle_manager.h"

#include "core/game_manager.h"
#include "engine/settings_store.h"
#include "shop/buy_button_script.h"

std::string ObstacleManager::boughtKey(int index) {
    return "o" + std::to_string(index);
}

void ObstacleManager::describe(engine::TypeBuilder<ObstacleManager>& t) {
    t.op("ResetPurchases", &ObstacleManager::ResetPurchases);
}

void ObstacleManager::onCreate() {
    if (Instance != nullptr && Instance != this && !Instance->destroyed()) {
        // A second catalogue (a scene loaded again) removes its object before it subscribes anything.
        destroyObject();
        return;
    }
    Instance = this;
    for (int i = 0; i < kItemCount; ++i)
        purchased[static_cast<std::size_t>(i)] = store().getInt(boughtKey(i), 0) != 0;
    // Subscribed when created, before any coral chooser (before its first frame), so a purchase is counted
    // before the coral stage is chosen from it.
    BuyButtonScript::OnBuy.subscribe(this, &ObstacleManager::Buy);
    GameManager::OnReset.subscribe(this, &ObstacleManager::ResetPurchases);
    for (int i = 0; i < kItemCount; ++i)
        cost[static_cast<std::size_t>(i)] = kCost[i];
}

void ObstacleManager::onDestroy() {
    // A duplicate being destroyed must leave the pointer to the catalogue in use alone.
    if (Instance == this) Instance = nullptr;
}

void ObstacleManager::Buy(int arrayNumber) {
    if (!isItem(arrayNumber)) {
        engine::logOnce("ObstacleManager: no leaf-shop item " + std::to_string(arrayNumber) + " to record");
        return;
    }
    purchased[static_cast<std::size_t>(arrayNumber)] = true;
    store().setInt(boughtKey(arrayNumber), 1);
}

bool ObstacleManager::GetPurchased(int i) const {
    return isItem(i) && purchased[static_cast<std::size_t>(i)];
}

int ObstacleManager::getCost(int pos) const {
    return isItem(pos) ? cost[static_cast<std::size_t>(pos)] : 0;
}

void ObstacleManager::ResetPurchases() {
    for (int i = 0; i < kItemCount; ++i) {
        purchased[static_cast<std::size_t>(i)] = false;
        store().setInt(boughtKey(i), 0);
    }
}

float ObstacleManager::CalculateGreenPercent() const {
    float bought = 0.0f;
    for (bool b : purchased) {
        if (b) bought += 1.0f;
    }
    // Three bought items give 3/9, about 0.333; nine give 9/9, exactly 1.0f, which LeafCircleFill
    // relies on when it compares with ==.
    return bought / static_cast<float>(purchased.size());
}
