/*
 * Translates a segment by its own copy of the conveyor's velocity in every fixed step. The copy is
 * refreshed on enabling and on the first frame. Zeroing it, as Stop and SceneAdmin::StopMovement
 * do, halts the segment until the next refresh.
 */
#include "world/scene_control.h"

#include "engine/clock.h"
#include "engine/physics/body.h"
#include "world/scene_admin.h"

#include <memory>

void SceneControl::describe(engine::TypeBuilder<SceneControl>& t) {
    t.op("ResetPosition", &SceneControl::ResetPosition)
        .op("Stop", &SceneControl::Stop)
        .check([](const SceneControl& c, engine::Validation& v) {
            if (c.object().getComponentInParent<SceneAdmin>() == nullptr) {
                v.fail("\"" + c.object().path() +
                       "\" needs a SceneAdmin on itself or an ancestor (a segment takes the world's velocity "
                       "from its conveyor)");
            }
        });
}

void SceneControl::takeMovement() {
    if (const SceneAdmin* admin = object().getComponentInParent<SceneAdmin>()) {
        movement = admin->movement;
    } else {
        engine::logOnce("SceneControl on \"" + object().path() +
                        "\": no SceneAdmin above it; the segment stays put");
    }
}

void SceneControl::onCreate() {
    auto* body = object().getComponent<engine::RigidBody>();
    if (body == nullptr) {
        auto own = std::make_unique<engine::RigidBody>();
        own->setBodyType(engine::BodyType::Kinematic);
        own->setGravityScale(0.0f);
        own->setCarrier(true);
        object().addComponent(std::move(own));
    } else if (body->bodyType() == engine::BodyType::Kinematic) {
        // An existing body becomes a carrier only when it is kinematic; one of another type is
        // left as it is.
        body->setCarrier(true);
    }
}

void SceneControl::onEnable() {
    takeMovement();
}

void SceneControl::onFirstFrame() {
    // Read a second time, so a velocity the conveyor set after the enabling still reaches this
    // segment.
    takeMovement();
}

void SceneControl::onFixedStep() {
    object().translate(movement * time().fixedDeltaTime());
}

void SceneControl::ResetPosition() {
    const engine::Vec3 p = object().position();
    // x and z return to 0, while the segment keeps its height.
    object().setPosition({0.0f, p.y, 0.0f});
}

void SceneControl::Stop() {
    movement = {};
}
