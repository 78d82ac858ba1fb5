// CoinControl: one coin; counts once when the swimmer touches it.
#pragma once

#include "engine/behaviour.h"

class CoinControl : public engine::Behaviour {
public:
    static inline engine::Event<CoinControl> CollectCoin{"CoinControl.CollectCoin"};
};
