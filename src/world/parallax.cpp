/*
 * Reads the conveyor's velocity for background pieces and turns a velocity into one fixed step of
 * travel.
 */
#include "world/parallax.h"

#include "engine/find.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "world/scene_admin.h"

void readWorldVelocity(engine::Vec2& out, const engine::SceneObject& who) {
    if (const SceneAdmin* admin = engine::runtime().findObjectOfType<SceneAdmin>()) {
        out = admin->movement.xy();
    } else {
        engine::logOnce("\"" + who.path() +
                        "\": the scene has no SceneAdmin to take the world's velocity from; it stays put");
    }
}

void parallaxStep(engine::SceneObject& o, engine::Vec2 movement, float factor) {
    // With an x velocity of -5, a step of 0.02 s and a factor of 0.5 this moves -0.05; a factor of
    // 0 holds the object still.
    const engine::Vec2 step = movement * (engine::gameClock().fixedDeltaTime() * factor);
    o.translate({step.x, step.y, 0.0f});
}
