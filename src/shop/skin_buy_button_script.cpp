/*
 * Connects the shared buy button to the skin catalogue, which it calls directly instead of raising
 * an event.
 */
#include "shop/skin_buy_button_script.h"

#include "engine/find.h"
#include "shop/skin_manager.h"

void SkinBuyButtonScript::onFirstFrame() {
    SkinManager = findObjectOfType<::SkinManager>();
    setUp(SkinManager != nullptr, "SkinManager");
}

bool SkinBuyButtonScript::owned() const {
    return SkinManager->GetPurchased(ArrayNumber);
}

int SkinBuyButtonScript::price() const {
    return SkinManager->getCost(ArrayNumber);
}

void SkinBuyButtonScript::Buy() {
    if (!ready() || !affordable()) return;
    purchaseSounds();
    // This also selects the skin, so OnSkinChanged is raised before takeCoins lowers the total.
    SkinManager->Buy(ArrayNumber);
    showOwnership(true);
    takeCoins();
}
