// ObstacleManager: the leaf shop's catalogue. Nine items with fixed prices and bought flags kept in the
// settings store; it records the purchases the buy buttons announce, takes them all back on the game
// reset, and turns them into the green percent that drives the leaf ring and the coral.
#pragma once

#include "engine/behaviour.h"

#include <array>
#include <string>

class ObstacleManager : public engine::Behaviour {
public:
    static inline ObstacleManager* Instance = nullptr;

    static constexpr int kItemCount = 9;
    static constexpr int kCost[kItemCount] = {500, 300, 100, 50, 200, 150, 500, 300, 200}; // coins
    // The bought key of an item ("o4"); any value other than 0 counts as bought.
    static std::string boughtKey(int index);

    // Records a bought item; the buy button has taken the coins.
    void Buy(int arrayNumber);
    // False for an index that names no item.
    bool GetPurchased(int i) const;
    // 0 for an index that names no item.
    int getCost(int pos) const;
    void ResetPurchases();
    // The share of items bought, k/9 in single precision; exactly 1 with all nine.
    float CalculateGreenPercent() const;

    static void describe(engine::TypeBuilder<ObstacleManager>& t);

protected:
    void onCreate() override;
    void onDestroy() override;

private:
    static bool isItem(int index) { return index >= 0 && index < kItemCount; }

    std::array<bool, kItemCount> purchased{};
    std::array<int, kItemCount> cost{};
};
