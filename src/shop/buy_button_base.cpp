#include "shop/buy_button_base.h"

#include "audio/audio_manager.h"
#include "core/game_manager.h"
#include "engine/find.h"
#include "engine/ui/image.h"

void BuyButtonBase::checkButtons(const engine::SceneObject& o, engine::Validation& v) {
    if (!v.requireChildren(o, 2, "child 0 the purchase button, child 1 the done marker")) return;
    const engine::SceneObject& purchase = *o.child(0);
    v.requireComponent<engine::Button>(purchase, "Button", "the purchase button is clicked to buy");
    v.requireComponent<engine::Image>(purchase, "Image", "the purchase button flashes on a refusal");
}

void BuyButtonBase::setUp(bool catalogueFound, std::string_view catalogueName) {
    GameManager = findObjectOfType<::GameManager>();
    Audio = findObjectOfType<::AudioManager>();
    if (!catalogueFound || GameManager == nullptr) {
        const std::string missing = !catalogueFound ? std::string(catalogueName) : std::string("GameManager");
        engine::logLine("\"" + object().path() + "\": no active " + missing +
                        " in the scene; this buy button does nothing");
        return;
    }
    // Read once: the dimming, the coin test and the payment all use this copy, so a later change
    // of price() goes unseen.
    cost = price();
    purchaseButton = object().child(0);
    doneButton = object().child(1);
    pButton = purchaseButton->getComponent<engine::Button>();
    showOwnership(owned());
    action = pButton->addListener(*this, [this] { Buy(); });
}

void BuyButtonBase::onEnable() {
    if (!ready()) return;
    showOwnership(owned());
    // A flash cut short when the shop closed (its routine ended with the panel) leaves no red price.
    if (flashes_ > 0) {
        flashes_ = 0;
        purchaseButton->getComponent<engine::Image>()->color = engine::kWhite;
    }
}

void BuyButtonBase::onFrame() {
    // Read each frame the shop is shown: runs, the developer grant and the other shop change the total.
    updateDim();
}

void BuyButtonBase::updateDim() {
    if (ready()) pButton->dimmed = flashes_ == 0 && GameManager->getCoinsTotal() < cost;
}

void BuyButtonBase::showOwnership(bool owned) {
    purchaseButton->setActive(!owned);
    doneButton->setActive(owned);
}

void BuyButtonBase::play(std::string_view sound) {
    if (Audio != nullptr) Audio->Play(sound);
}

bool BuyButtonBase::affordable() {
    // A total equal to the price is enough.
    if (GameManager->getCoinsTotal() >= cost) return true;
    play("cantBuy");
    startRoutine("TurnRed", TurnRed());
    return false;
}

void BuyButtonBase::purchaseSounds() {
    play("Purchase");
    invoke("CoinSound", kCoinSoundDelay);
}

void BuyButtonBase::takeCoins() {
    // Nothing is tested here: with 30 coins and a cost of 50 this would ask for a total of -20, so
    // affordable must have returned true first.
    GameManager->setCoinsTotal(GameManager->getCoinsTotal() - cost);
}

void BuyButtonBase::CoinSound() {
    play("CoinCounter");
}

engine::Routine BuyButtonBase::TurnRed() {
    // Each refusal runs its own flash; overlapping ones all end on white.
    engine::Image* picture = purchaseButton->getComponent<engine::Image>();
    picture->color = kRefusal;
    ++flashes_;
    updateDim();
    co_await engine::WaitSeconds{kRefusalSeconds};
    picture->color = engine::kWhite;
    --flashes_;
    updateDim(); // dimmed again in the frame the flash ends, not one frame later
}
