// CoinControl: one coin; counts once when the swimmer touches it, and not at all after the swimmer died,
// until it is enabled again.
#pragma once

#include "engine/behaviour.h"

namespace engine {
class SpriteRenderer;
}

class CoinControl : public engine::Behaviour {
public:
    static inline engine::Event<CoinControl> CollectCoin{"CoinControl.CollectCoin"};

    void inactivate();

    static void describe(engine::TypeBuilder<CoinControl>& t);

protected:
    void onCreate() override;
    void onEnable() override;
    void onTriggerBegin(const engine::Contact& contact) override;

private:
    bool collected = false;
    engine::SpriteRenderer* picture_ = nullptr;
};
