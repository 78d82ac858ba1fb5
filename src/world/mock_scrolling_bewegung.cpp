/*
 * Moves its object by parallaxStep in every fixed step, with a velocity that stays zero until the
 * game-start event makes StartMovement read it from the scene.
 */
#include "world/mock_scrolling_bewegung.h"

#include "core/game_manager.h"
#include "engine/scene_file.h"
#include "world/parallax.h"

void MockScrollingBewegung::describe(engine::TypeBuilder<MockScrollingBewegung>& t) {
    t.field("parallaxFactor", &MockScrollingBewegung::parallaxFactor)
        .op("StartMovement", &MockScrollingBewegung::StartMovement);
}

void MockScrollingBewegung::onFirstFrame() {
    GameManager::OnGameStart.subscribe(this, &MockScrollingBewegung::StartMovement);
}

void MockScrollingBewegung::StartMovement() {
    // The velocity is copied at the start, so a later change to the conveyor's movement is not
    // followed.
    readWorldVelocity(movement, object());
}

void MockScrollingBewegung::onFixedStep() {
    parallaxStep(object(), movement, parallaxFactor);
    // Nothing switches it on again: the scenery is gone until the application restarts.
    if (object().position().x < kGoneBelowX) object().setActive(false);
}
