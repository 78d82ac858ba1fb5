#include "world/scrolling_bewegung.h"

#include "world/scene_admin.h"
#include "world/scrolling.h"

void ScrollingBewegung::describe(engine::TypeBuilder<ScrollingBewegung>& t) {
    t.field("isWave", &ScrollingBewegung::isWave)
        .op("StartMoving", &ScrollingBewegung::StartMoving)
        .op("StopMoving", &ScrollingBewegung::StopMoving)
        .check([](const ScrollingBewegung& b, engine::Validation& v) {
            const engine::SceneObject* parent = b.object().parent();
            if (parent == nullptr || parent->getComponent<Scrolling>() == nullptr) {
                v.fail("\"" + b.object().path() +
                       "\" needs a parent with a Scrolling (a tile takes its strip's factor)");
            }
        });
}

void ScrollingBewegung::onFirstFrame() {
    if (const engine::SceneObject* parent = object().parent()) {
        if (const Scrolling* strip = parent->getComponent<Scrolling>())
            parallaxFactor = strip->parallaxFactor;
    }
}

void ScrollingBewegung::onFixedStep() {
    const engine::Vec2 step = movement * (time().fixedDeltaTime() * parallaxFactor);
    object().translate({step.x, step.y, 0.0f});
}

void ScrollingBewegung::StartMoving() {
    if (const SceneAdmin* admin = findObjectOfType<SceneAdmin>()) {
        movement = admin->movement.xy();
    } else {
        engine::logOnce("ScrollingBewegung on \"" + object().path() +
                        "\": the scene has no SceneAdmin; the tile stays put");
    }
}

void ScrollingBewegung::StopMoving() {
    movement = isWave ? movement * 0.5f : engine::Vec2{};
}
