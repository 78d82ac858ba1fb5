/*
 * Moves a tile by a velocity sampled at StartMoving: onFirstFrame takes the factor from the
 * parent's Scrolling, and onFixedStep hands it with the stored movement to parallaxStep. Without
 * such a parent the factor keeps its 0.
 */
#include "world/scrolling_bewegung.h"

#include "engine/scene_file.h"
#include "world/parallax.h"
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
    parallaxStep(object(), movement, parallaxFactor);
}

void ScrollingBewegung::StartMoving() {
    readWorldVelocity(movement, object());
}

void ScrollingBewegung::StopMoving() {
    // A wave moving at (-4, 0) goes on at (-2, 0), and a second stop with no StartMoving between
    // leaves (-1, 0).
    movement = isWave ? movement * 0.5f : engine::Vec2{};
}
