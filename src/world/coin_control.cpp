#include "world/coin_control.h"

#include "engine/sprite_renderer.h"
#include "player/player_control.h"

void CoinControl::describe(engine::TypeBuilder<CoinControl>& t) {
    t.op("inactivate", &CoinControl::inactivate).check([](const CoinControl& c, engine::Validation& v) {
        v.requireComponent<engine::SpriteRenderer>(c.object(), "SpriteRenderer",
                                                   "a collected coin hides its picture");
    });
}

void CoinControl::onCreate() {
    picture_ = object().getComponent<engine::SpriteRenderer>();
    PlayerControl::OnPlayerDead.subscribe(this, &CoinControl::inactivate);
}

void CoinControl::onEnable() {
    collected = false;
    if (picture_ != nullptr) picture_->setEnabled(true);
}

void CoinControl::onTriggerBegin(const engine::Contact& contact) {
    if (contact.otherTag != "Player" || collected) return;
    collected = true;
    CollectCoin.raise();
    if (picture_ != nullptr) picture_->setEnabled(false);
}

// After the swimmer died the coins in play stay visible but no longer count.
void CoinControl::inactivate() {
    collected = true;
}
