#include "shop/buy_button_script.h"

#include "shop/obstacle_manager.h"

void BuyButtonScript::onFirstFrame() {
    ObstacleManager = findObjectOfType<::ObstacleManager>();
    if (!findManagers(ObstacleManager != nullptr, "ObstacleManager")) {
        ObstacleManager = nullptr;
        return;
    }
    cost = ObstacleManager->getCost(ArrayNumber);
    setUpButtons(ObstacleManager->GetPurchased(ArrayNumber));
}

void BuyButtonScript::onEnable() {
    // The first enabling comes before the first frame; later ones catch up with purchases and resets.
    if (ObstacleManager != nullptr) showOwnership(ObstacleManager->GetPurchased(ArrayNumber));
}

void BuyButtonScript::Buy() {
    if (ObstacleManager == nullptr) return; // inert: reported when set up
    if (!affordable()) return;
    purchaseSounds();
    showOwnership(true);
    takeCoins();
    // Last, once the coins are taken: the catalogue records the item before the coral looks at the count.
    OnBuy.raise(ArrayNumber);
}
