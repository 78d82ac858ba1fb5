// BuyButtonScript: a leaf shop buy button. Buys its item when the stored coin total covers the price and
// announces the purchase through OnBuy, which the catalogue and the coral choosers hear; refuses with a
// flash otherwise.
#pragma once

#include "shop/buy_button_base.h"

class ObstacleManager;

class BuyButtonScript : public BuyButtonBase {
public:
    using OnBuyDelegate = engine::Event<BuyButtonScript, int>; // (arrayNumber)
    static inline OnBuyDelegate OnBuy{"BuyButtonScript.OnBuy"};

    void Buy() override;

    static void describe(engine::TypeBuilder<BuyButtonScript>& t) { describeButton(t); }

protected:
    void onFirstFrame() override;
    bool owned() const override;
    int price() const override;

private:
    ::ObstacleManager* ObstacleManager = nullptr;
};
