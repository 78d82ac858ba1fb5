/*
 * Lets a coin count once per enabling through a single flag, collected. Enabling clears it and
 * shows the picture; a touch by the player sets it, raises CollectCoin and hides the picture; the
 * player's death sets it without raising the event.
 */
#include "world/coin_control.h"

#include "engine/draw/sprite_renderer.h"
#include "engine/physics/collider.h"
#include "player/player_control.h"

void CoinControl::describe(engine::TypeBuilder<CoinControl>& t) {
    t.op("inactivate", &CoinControl::inactivate).check([](const CoinControl& c, engine::Validation& v) {
        const engine::SceneObject& o = c.object();
        v.requireComponent<engine::SpriteRenderer>(o, "SpriteRenderer", "a collected coin hides its picture");
        bool trigger = false;
        for (const auto& component : o.components()) {
            const auto* collider = dynamic_cast<const engine::Collider*>(component.get());
            // One trigger among the object's own colliders is enough; solid ones beside it are
            // accepted.
            trigger = trigger || (collider != nullptr && collider->isTrigger());
        }
        if (!trigger)
            v.fail("\"" + o.path() + "\" needs a trigger collider (the swimmer collects a coin by touch)");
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
    // Set before the event goes out, so a second player contact, even one arriving while listeners
    // run, does not count again.
    collected = true;
    CollectCoin.raise();
    if (picture_ != nullptr) picture_->setEnabled(false);
}

// After the swimmer died the coins in play stay visible but no longer count.
void CoinControl::inactivate() {
    collected = true;
}
