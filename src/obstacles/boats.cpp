// The two boats share their heading and their trigger collider; only the motor boat has a picture of its own.
#include "engine/draw/sprite_renderer.h"
#include "engine/find.h"
#include "engine/physics/collider.h"
#include "obstacles/obstacle_boat.h"
#include "obstacles/obstacle_sailing_boat.h"
#include "world/scene_admin.h"

namespace {

// The conveyor's boat speed, looked up by the boat itself.
float conveyorBoatSpeed(const engine::SceneObject& boat) {
    if (const auto* admin = engine::runtime().findObjectOfType<SceneAdmin>()) return admin->BoatSpeed;
    engine::logLine("boat \"" + boat.path() +
                    "\": no active SceneAdmin in the scene; its boat speed stays 0");
    return 0.0f;
}

void checkPolygonColliders(const engine::SceneObject& boat, engine::Validation& v) {
    for (const auto& variant : boat.children())
        v.requireComponent<engine::PolygonCollider>(*variant, "PolygonCollider",
                                                    "a boat's variant becomes a trigger with its polygon");
}

// Triggers touch without pushing: a boat crosses the surface trigger and the swimmer without a collision.
void makeTrigger(engine::SceneObject& variant) {
    variant.getComponent<engine::PolygonCollider>()->setTrigger(true);
}

} // namespace

// ---- motor boat ------------------------------------------------------------------------------------------

void ObstacleBoat::describe(engine::TypeBuilder<ObstacleBoat>& t) {
    t.check([](const ObstacleBoat& b, engine::Validation& v) {
        checkVariants(b, v);
        checkPolygonColliders(b.object(), v);
        for (const auto& variant : b.object().children()) {
            if (!v.requireChildren(*variant, 1, "its first child is the boat's picture")) continue;
            const engine::SceneObject& picture = *variant->child(0);
            v.requireComponent<engine::SpriteRenderer>(picture, "SpriteRenderer",
                                                       "the boat's picture is mirrored");
            v.requireComponent<engine::RigidBody>(picture, "RigidBody",
                                                  "the boat's picture moves with the boat");
        }
    });
}

void ObstacleBoat::start() {
    BoatSpeed = conveyorBoatSpeed(object());
}

void ObstacleBoat::enable() {
    makeTrigger(*ActiveChild);
    engine::SceneObject& picture = *ActiveChild->child(0);
    picture.getComponent<engine::SpriteRenderer>()->flipX = true;
    // Placed at once rather than by a move in the next fixed step: the conveyor puts a segment at its
    // place right after enabling it, and a move aimed at a world point taken before that would carry the
    // picture back to where the segment was retired. As the variant's child it then travels with it.
    engine::RigidBody& body = pictureBody();
    body.setPosition({ACRigidbody->position().x - kPictureShift, object().position().y});
    body.setVelocity({0.0f, 0.0f}); // it waits with the variant
    spmovement.x = -BoatSpeed;
}

void ObstacleBoat::StartMovement() {
    setVelocityFrom(*ACRigidbody, spmovement);
    setVelocityFrom(pictureBody(), spmovement);
}

void ObstacleBoat::SurfaceBehaviour() {
}

void ObstacleBoat::WaveBehaviour(engine::SceneObject*) {
}

engine::RigidBody& ObstacleBoat::pictureBody() const {
    return *ActiveChild->child(0)->getComponent<engine::RigidBody>();
}

// ---- sailing boat ----------------------------------------------------------------------------------------

void ObstacleSailingBoat::describe(engine::TypeBuilder<ObstacleSailingBoat>& t) {
    t.check([](const ObstacleSailingBoat& b, engine::Validation& v) {
        checkVariants(b, v);
        checkPolygonColliders(b.object(), v);
    });
}

void ObstacleSailingBoat::start() {
    BoatSpeed = conveyorBoatSpeed(object());
}

void ObstacleSailingBoat::enable() {
    makeTrigger(*ActiveChild);
    spmovement.x = -BoatSpeed;
}

void ObstacleSailingBoat::StartMovement() {
    setVelocityFrom(*ACRigidbody, spmovement);
}

void ObstacleSailingBoat::SurfaceBehaviour() {
}

void ObstacleSailingBoat::WaveBehaviour(engine::SceneObject*) {
}
