// SkinBuyButtonScript: a skin shop buy button. Buys its skin when the stored coin total covers the price
// (the catalogue then selects it) and refuses with a flash otherwise.
#pragma once

#include "shop/buy_button_base.h"

class SkinManager;

class SkinBuyButtonScript : public BuyButtonBase {
public:
    void Buy() override;

    static void describe(engine::TypeBuilder<SkinBuyButtonScript>& t) { describeButton(t); }

protected:
    void onFirstFrame() override;
    bool owned() const override;
    int price() const override;

private:
    ::SkinManager* SkinManager = nullptr;
};
