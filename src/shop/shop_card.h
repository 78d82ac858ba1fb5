// ShopCard: a tap anywhere on an item's card does what the item's price button does while the item is not
// owned, so the whole card is a thumb's target and not only its price. It sits on the card's button: the
// leaf card itself, or a skin card's select button, which covers the card and selects a skin once owned.
#pragma once

#include "engine/behaviour.h"
#include "engine/ui/button.h"

class ShopCard : public engine::Behaviour {
public:
    engine::SceneObject* priceButton = nullptr; // the item's purchase button, pressed while it is shown

    static void describe(engine::TypeBuilder<ShopCard>& t);

protected:
    void onFirstFrame() override;

private:
    void Tap();

    engine::Button::ListenerId action = 0;
};
