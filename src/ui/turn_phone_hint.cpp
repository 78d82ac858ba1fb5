#include "ui/turn_phone_hint.h"

#include "ui/menu_manager.h"

void TurnPhoneHint::describe(engine::TypeBuilder<TurnPhoneHint>& t) {
    t.check([](const TurnPhoneHint& h, engine::Validation& v) {
        v.requireChildren(h.object(), 1, "its first child is the picture shown while the phone is upright");
    });
}

void TurnPhoneHint::onFirstFrame() {
    picture = object().child(0);
    // Traced as a panel: a browser's tests wait for the picture to show and to go.
    picture->setTracedPanel(true);
    follow();
}

void TurnPhoneHint::onFrame() {
    follow();
}

void TurnPhoneHint::follow() {
    const engine::Vec2 out = rt().outputSize();
    const bool upright = out.y > out.x;
    if (picture->activeSelf() != upright) picture->setActive(upright);
    // Every frame while it shows: a back key's resume (or a countdown) must not let the run go on unseen.
    if (upright && MenuManager::Instance != nullptr) MenuManager::Instance->PauseRun();
}
