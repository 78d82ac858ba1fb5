#include "shop/shop_card.h"

#include "engine/scene_file.h"

void ShopCard::describe(engine::TypeBuilder<ShopCard>& t) {
    t.field("priceButton", &ShopCard::priceButton).check([](const ShopCard& c, engine::Validation& v) {
        v.requireComponent<engine::Button>(c.object(), "Button",
                                           "a tap on the card is a click of its button");
        if (c.priceButton == nullptr)
            v.fail("priceButton must name the item's purchase button");
        else
            v.requireComponent<engine::Button>(*c.priceButton, "Button", "the card presses the item's price");
    });
}

void ShopCard::onFirstFrame() {
    // Added after the card button's own listeners (a skin's select button selects first: nothing while the
    // skin is not owned, and once it is owned the price button is hidden and the tap only selects).
    action = object().getComponent<engine::Button>()->addListener(*this, [this] { Tap(); });
}

void ShopCard::Tap() {
    auto* price = priceButton->getComponent<engine::Button>();
    if (price->clickable()) price->click();
}
