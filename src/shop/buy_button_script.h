// BuyButtonScript: a leaf shop item's buy button.
#pragma once

#include "engine/behaviour.h"

class BuyButtonScript : public engine::Behaviour {
public:
    using OnBuyDelegate = engine::Event<BuyButtonScript, int>; // (arrayNumber)
    static inline OnBuyDelegate OnBuy{"BuyButtonScript.OnBuy"};
};
