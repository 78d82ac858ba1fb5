#include "ui/air_hint.h"

#include "core/game_manager.h"
#include "engine/settings_store.h"
#include "player/player_control.h"

void AirHint::describe(engine::TypeBuilder<AirHint>& t) {
    t.check([](const AirHint& h, engine::Validation& v) {
        v.requireChildren(h.object(), 1, "its first child is the hint it shows");
    });
}

void AirHint::onCreate() {
    PlayerControl::EnterSurface.subscribe(this, &AirHint::Surfaced);
}

void AirHint::onEnable() {
    // The hint's panel shows with every run: the hint with it until the lesson is learnt.
    object().child(0)->setActive(store().getInt(kKey, 0) == 0);
}

void AirHint::Surfaced() {
    // Only a breath taken in a run counts (the title screen's swimmer rests under the surface anyway).
    if (GameManager::Instance == nullptr || !GameManager::Instance->GamePlaying) return;
    if (store().getInt(kKey, 0) == 0) store().setInt(kKey, 1);
    object().child(0)->setActive(false);
}
