#include "shop/buy_button_script.h"

#include "engine/find.h"
#include "shop/obstacle_manager.h"

void BuyButtonScript::onFirstFrame() {
    ObstacleManager = findObjectOfType<::ObstacleManager>();
    setUp(ObstacleManager != nullptr, "ObstacleManager");
}

bool BuyButtonScript::owned() const {
    return ObstacleManager->GetPurchased(ArrayNumber);
}

int BuyButtonScript::price() const {
    return ObstacleManager->getCost(ArrayNumber);
}

void BuyButtonScript::Buy() {
    if (!ready() || !affordable()) return;
    purchaseSounds();
    showOwnership(true);
    takeCoins();
    // Last, once the coins are taken: the catalogue records the item before the coral looks at the count.
    OnBuy.raise(ArrayNumber);
}
