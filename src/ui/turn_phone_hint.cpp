#include "ui/turn_phone_hint.h"

#include "engine/runtime.h"
#include "engine/ui/image.h"
#include "ui/menu_manager.h"

void TurnPhoneHint::describe(engine::TypeBuilder<TurnPhoneHint>& t) {
    t.check([](const TurnPhoneHint& h, engine::Validation& v) {
        v.requireChildren(h.object(), 1, "its first child is the picture shown while the phone is upright");
    });
}

void TurnPhoneHint::onFirstFrame() {
    picture = object().child(0);
    // The card's shade is the picture's first image: its colour fills the bars around the view too.
    if (picture->childCount() > 0) shade = picture->child(0)->getComponent<engine::Image>();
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
    // Upright, the view is a band across the middle of the screen: the card fills the screen, bars and all.
    engine::Color bars{0.0f, 0.0f, 0.0f, 1.0f};
    if (upright && shade != nullptr) bars = {shade->color.r, shade->color.g, shade->color.b, 1.0f};
    rt().setLetterboxColor(bars);
    // Every frame while it shows: a back key's resume (or a countdown) must not let the run go on unseen.
    if (upright && MenuManager::Instance != nullptr) MenuManager::Instance->PauseRun();
}
