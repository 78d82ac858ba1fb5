#include "world/mock_scrolling_bewegung.h"

#include "core/game_manager.h"
#include "world/scene_admin.h"

void MockScrollingBewegung::describe(engine::TypeBuilder<MockScrollingBewegung>& t) {
    t.field("parallaxFactor", &MockScrollingBewegung::parallaxFactor)
        .op("StartMovement", &MockScrollingBewegung::StartMovement);
}

void MockScrollingBewegung::onFirstFrame() {
    GameManager::OnGameStart.subscribe(this, &MockScrollingBewegung::StartMovement);
}

void MockScrollingBewegung::StartMovement() {
    if (const SceneAdmin* admin = findObjectOfType<SceneAdmin>()) {
        movement = admin->movement.xy();
    } else {
        engine::logOnce("MockScrollingBewegung on \"" + object().path() +
                        "\": the scene has no SceneAdmin; the scenery stays put");
    }
}

void MockScrollingBewegung::onFixedStep() {
    const engine::Vec2 step = movement * (time().fixedDeltaTime() * parallaxFactor);
    object().translate({step.x, step.y, 0.0f});
    // Nothing switches it on again: the scenery is gone until the application restarts.
    if (object().position().x < kGoneBelowX) object().setActive(false);
}
