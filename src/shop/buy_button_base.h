// What the buy buttons of both shops share: the purchase button (child 0, with a button and an image) shown
// while the item is not owned and the done marker (child 1) shown once it is, the coin test with its
// refusal flash, and the sounds of a purchase. Each shop's button adds its catalogue and its purchase steps.
#pragma once

#include "engine/behaviour.h"
#include "engine/scene_file.h"
#include "engine/ui/button.h"
#include "shop/shop_checks.h"

#include <string>
#include <string_view>

class AudioManager;
class GameManager;

class BuyButtonBase : public engine::Behaviour {
public:
    static constexpr engine::Color kRefusal{0.9528302f, 0.5842827f, 0.6697106f, 1.0f};
    static constexpr float kRefusalSeconds = 0.2f; // scaled
    static constexpr float kCoinSoundDelay = 0.3f; // scaled seconds after "Purchase"

    int ArrayNumber = 0; // the catalogue entry this button buys, 0 to 8

    int getCost() const { return cost; }
    // The click handler of the purchase button.
    virtual void Buy() = 0;
    // The refusal flash on the purchase button's picture.
    engine::Routine TurnRed();
    void CoinSound();

protected:
    // Called by each shop's button before its first frame with whether its catalogue was found: finds the
    // other managers, takes the price, the two children and the purchase button, shows the ownership and
    // listens to clicks. Without a catalogue or a game manager it says so in one log line and the button
    // stays inert.
    void setUp(bool catalogueFound, std::string_view catalogueName);
    bool ready() const { return pButton != nullptr; }
    // The catalogue's answers for this button's entry.
    virtual bool owned() const = 0;
    virtual int price() const = 0;
    // Brings the ownership up to date each time the button is shown again (the first enabling comes before
    // the first frame, so before the set-up).
    void onEnable() override;
    // Dims the price while the stored coin total is below it (a tap on it still refuses).
    void onFrame() override;
    // Dimmed while the total is short of the price, except during a refusal flash: the flash's colour is
    // seen at full strength.
    void updateDim();
    void showOwnership(bool owned);
    // The coin test: with fewer coins than the price, plays the refusal and returns false.
    bool affordable();
    // "Purchase" now and "CoinCounter" a moment later.
    void purchaseSounds();
    void takeCoins();
    void play(std::string_view sound);

    template <class T>
    static void describeButton(engine::TypeBuilder<T>& t) {
        t.field("ArrayNumber", static_cast<int T::*>(&T::ArrayNumber), shop::kIndexRange)
            .op("Buy", static_cast<void (T::*)()>(&T::Buy))
            .op("CoinSound", static_cast<void (T::*)()>(&T::CoinSound))
            .check([](const T& b, engine::Validation& v) { checkButtons(b.object(), v); });
    }

    int cost = 0;
    engine::SceneObject* purchaseButton = nullptr;
    engine::SceneObject* doneButton = nullptr;
    engine::Button* pButton = nullptr;
    engine::Button::ListenerId action = 0;
    int flashes_ = 0; // refusal flashes running now
    ::GameManager* GameManager = nullptr;
    ::AudioManager* Audio = nullptr;

private:
    static void checkButtons(const engine::SceneObject& o, engine::Validation& v);
};
