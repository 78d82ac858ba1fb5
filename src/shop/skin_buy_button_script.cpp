#include "shop/skin_buy_button_script.h"

#include "shop/skin_manager.h"

void SkinBuyButtonScript::onFirstFrame() {
    SkinManager = findObjectOfType<::SkinManager>();
    if (!findManagers(SkinManager != nullptr, "SkinManager")) {
        SkinManager = nullptr;
        return;
    }
    cost = SkinManager->getCost(ArrayNumber);
    setUpButtons(SkinManager->GetPurchased(ArrayNumber));
}

void SkinBuyButtonScript::onEnable() {
    // The first enabling comes before the first frame; later ones catch up with purchases and resets.
    if (SkinManager != nullptr) showOwnership(SkinManager->GetPurchased(ArrayNumber));
}

void SkinBuyButtonScript::Buy() {
    if (SkinManager == nullptr) return; // inert: reported when set up
    if (!affordable()) return;
    purchaseSounds();
    SkinManager->Buy(ArrayNumber);
    showOwnership(true);
    takeCoins();
}
